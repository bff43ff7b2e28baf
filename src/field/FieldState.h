#pragma once
// field/ owns the map scenes (read from the Tiled maps under assets/Maps),
// the hero with its camera and touch marker, the exits and the transition
// between maps, and what stands on the maps: people, the shopkeeper, area
// bosses, chests and avatar pickups.
//
// What the field holds for one running game: its single instances and the
// entry point for the next map scene. The game session owns one; the field's
// familiar statics (Hero::s_hero, GameMaster::s_StartPointNumber, ...) are
// StateRefs into it.
#include <memory>

#include "platform/Math.h"
#include "platform/SessionState.h"

namespace qv {

class BossObject;
class Hero;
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
};

}  // namespace qv
