#pragma once
// battle/ owns the battle screen and its rules: the root that survives scene
// changes, growth, skills, opponents and bosses, taps, defeats and rewards
// (BattleRules), the header, the floating numbers and pools, and the typed
// events (BattleEvents) through which it tells the layers above.
//
// What the battle holds for one running game: the single instances that the
// other components find it by, the battle panel's flags, the skills'
// background time and the pools' holders. The game
// session owns one; the battle's familiar statics (MainPanel::isTapEnable,
// Header::s_header, CommonCanvas::s_CommonCanvas, ...) are StateRefs into it.
#include <array>

#include "platform/SessionState.h"

namespace qv {

class CommonCanvas;
class Header;
class Node;

struct BattleState : SessionSlice<BattleState> {
    CommonCanvas* commonCanvas = nullptr;
    Header* header = nullptr;

    bool isTapEnable = false;
    bool isBossBattle = false;
    bool isAreaBossBattle = false;
    int isRareEnemyBoolInt = 0;  // 0 ordinary, 1 rare, 2 super rare, 3 ultra rare
    // A PvP fight runs, from its start until its result card closes
    // (TaisenPanel::isTaisenNow): the normal battle's clocks stand still.
    bool isTaisenNow = false;

    // Start of the current background stay, then its length (SkillMaster).
    float backGroundTime = 0;

    // The holder object of each pool class's generic pools (see PoolClass).
    enum PoolKind : int { kPool, kEffectPool, kDamageTextPool, kPoolKinds };
    std::array<Node*, kPoolKinds> poolHolders{};
};

}  // namespace qv
