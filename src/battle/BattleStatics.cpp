/*
 * Writes the start values back into the battle's statics, many of which are references into the
 * session's BattleState. Pointers are only cleared and nothing they point to is destroyed here.
 */
#include "battle/BattleStatics.h"

#include "battle/Characters.h"
#include "battle/CommonCanvas.h"
#include "battle/Header.h"
#include "battle/MainPanel.h"
#include "battle/Pools.h"
#include "battle/SkillMaster.h"

namespace qv {

void ResetBattleStatics() {
    CommonCanvas::s_CommonCanvas = nullptr;
    // An empty BattleHooks replaces the whole set, so no handler of the previous game stays
    // connected.
    CommonCanvas::Hooks() = BattleHooks{};
    Header::s_header = nullptr;
    MainPanel::isTapEnable = false;
    MainPanel::isBossBattle = false;
    MainPanel::isAreaBossBattle = false;
    MainPanel::isRareEnemyBoolInt = 0;
    SkillMaster::backGroundTime = 0;
    Characters::BAISU_DAMAGE = 8.0f;
    Characters::BAISU_GOLD = 3.0f;
    Pool::poolAttachedObject = nullptr;
    EffectPool::poolAttachedObject = nullptr;
    DamageTextPool::poolAttachedObject = nullptr;
}

}  // namespace qv
