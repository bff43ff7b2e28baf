#pragma once
// Ability totals: every passive bonus (friends' passives, worn equipment,
// stage-boss and area-boss fragments, treasures) raises one numbered ability;
// the totals of all 50 are rebuilt from scratch by SetTotalAbility.
//
// Index meanings: 0-4 damage of friends of attribute 0-4, 5 tap damage,
// 6 gold from every enemy, 7 damage of every friend, 8 critical chance,
// 9 equipment drop chance, 10 fragment drop chance, 11 skill duration,
// 12 stage-boss hit-point cut, 13 area-boss hit-point cut, 14-17 gold from
// ordinary enemies / stage bosses / rare enemies / area bosses, 18 skill wait
// cut, 19 area-boss time, 20-22 rare / super-rare / ultra-rare chance,
// 23 tap damage by friends, 24 tap damage by fragments, 25 reincarnation gold.
#include <array>

#include "model/Masters.h"
#include "model/ModelState.h"
#include "model/SaveData.h"

namespace qv {

enum AbilityIndex : int {
    kAbilityFriendDamage0 = 0,  // ..4: friends of attribute 0..4
    kAbilityTapDamage = 5,
    kAbilityGoldAll = 6,
    kAbilityFriendDamageAll = 7,
    kAbilityCritical = 8,
    kAbilitySoubiDrop = 9,
    kAbilityKakeraDrop = 10,
    kAbilitySkillTime = 11,
    kAbilityBossHpCut = 12,
    kAbilityAreaBossHpCut = 13,
    kAbilityGoldZako = 14,
    kAbilityGoldBoss = 15,
    kAbilityGoldRare = 16,
    kAbilityGoldAreaBoss = 17,
    kAbilitySkillWaitCut = 18,
    kAbilityAreaBossTime = 19,
    kAbilityRare = 20,
    kAbilitySuperRare = 21,
    kAbilityUltraRare = 22,
    kAbilityTapByFriends = 23,
    kAbilityTapByKakera = 24,
    kAbilityTenseiGold = 25,
};

class Ability {
public:
    static constexpr int kCount = MasterTables::kAbilityCount;

    static_assert(kCount == ModelState::kAbilityCount);

    // The running game's totals by ability number; all 0 until the first
    // rebuild. Readers read it when they need a value and never keep a copy.
    static constexpr StateRef<&ModelState::totalAbilityList> totalAbilityList{};

    // Rebuilds totalAbilityList from the saved record and the tables, in
    // 32-bit floats and this order: hired friends' skillPower (counting the
    // hired friends h); worn equipment; stage-boss fragments and area-boss
    // fragments (counting the kinds k); owned treasures (their HihouBonus
    // summed into t = 1 + ...); then entry 23 x (h / 10 + 1), entry 24 x
    // (k / 30 + 1), and entries 0-7, 14-17, 23 and 24 x t.
    // Changes nothing but totalAbilityList. Entries that the record or a
    // table cannot back (an empty per-item entry, a worn number that is no
    // equipment row, an ability number past 49) add nothing.
    static void SetTotalAbility(const MasterTables& tables, const SaveData& save);
    // The same with the shared record.
    static void SetTotalAbility(const MasterTables& tables) { SetTotalAbility(tables, SaveData::Instance()); }
};

}  // namespace qv
