#pragma once
// field/ owns the map scenes (read from the Tiled maps under assets/Maps),
// the hero with its camera and touch marker, the exits and the transition
// between maps, and what stands on the maps: people, the shopkeeper, area
// bosses, chests and avatar pickups, and the PvP field's opponents.
//
// What the field holds for one running game: its single instances and the
// entry point for the next map scene. The game session owns one; the field's
// familiar statics (Hero::s_hero, GameMaster::s_StartPointNumber, ...) are
// StateRefs into it.
#include <memory>

#include "online/SeverUserData.h"
#include "platform/Math.h"
#include "platform/SessionState.h"
#include "platform/Signal.h"

namespace qv {

class BossObject;
class Hero;
class TaisenMaster;
namespace field {
struct FieldMapCache;
}

struct FieldState : SessionSlice<FieldState> {
    Hero* hero = nullptr;
    BossObject* nowBattleBossObject = nullptr;
    int startPointNumber = 0;   // GameMaster::s_StartPointNumber: 0 when the app starts, not saved
    bool isHeroMoveEnable = true;
    // The current map scene's size in world units (its GameMaster sets it);
    // the camera keeps the field band inside it. Zero: no map, no limit.
    Vec2 mapSize{};
    // The maps parsed so far (field/MapScene.cpp), kept for the game.
    std::shared_ptr<field::FieldMapCache> maps;
    // The PvP field while it is loaded (TaisenMaster::s_taisenMaster).
    TaisenMaster* taisenMaster = nullptr;
    // The opponent whose boss card was opened last (PlayerSet::s_TaisenData):
    // the PvP fight reads it. Kept after the field goes.
    SeverUserData taisenData;
    // Emitted when the PvP field starts, for the shop to refresh its goods
    // (TaisenMaster::shopRefresh); nothing listens while there is no shop.
    Signal<> pvpShopRefresh;
};

}  // namespace qv
