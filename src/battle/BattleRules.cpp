/*
 * Works out the numbers of a fight: how strong the opponent is, what a hit does to its HP and what
 * a defeat pays. The functions keep no state of their own; the save record, the HP, the next
 * opponent's strength and the random source come in by reference and are changed in place. A map's
 * strength starts at MapStart and grows step by step, bosses are scaled from it or read from their
 * own row, and taps and friend hits both end in Hit. Defeat then pays the gold and moves the stage
 * on. The order of the random draws decides what a seeded run yields.
 */
#include "battle/BattleRules.h"

#include <algorithm>

#include "platform/Log.h"

namespace qv::rules {

using DC = DamageCalcMaster;

namespace {
// The same growing reads as the battle kit's At and Item: a table with more
// rows than the record has entries grows the record instead of reading past it.
int& IntAt(std::vector<int>& list, int i) {
    // A negative index falls back to entry 0. The returned reference lasts only until the list
    // grows again.
    const auto n = static_cast<size_t>(i < 0 ? 0 : i);
    if (n >= list.size()) list.resize(n + 1, 0);
    return list[n];
}
// Besides growing the list, this fills an empty slot with a default record, so the caller can
// always write through the result.
template <class R> R& Entry(ItemList<R>& list, int i) {
    const auto n = static_cast<size_t>(i < 0 ? 0 : i);
    if (n >= list.size()) list.resize(n + 1);
    if (!list[n]) list[n].emplace();
    return *list[n];
}
}  // namespace

// ---- the opponent ----

Strength MapStart(const EnemyMaster& map) {
    return {DamageSet(map.HpRate, map.HpAmount), DamageSet(map.GoldRate, map.GoldAmount)};
}

void Grow(const EnemyMaster& map, Strength& s) {
    s.hp = DC::CalcBairitu(s.hp, map.HpUpRate);
    s.gold = DC::CalcBairitu(s.gold, map.GoldUpRate);
}

// Rebuilds the strength from the map's start, one growth step per ordinary stage below s. Boss
// stages add none, and s = 0 gives the start itself.
Strength OrdinaryAt(const EnemyMaster& map, int s) {
    Strength r = MapStart(map);
    for (int i = 0; i < s; ++i)
        if (!IsBossStage(i)) Grow(map, r);
    return r;
}

Strength StageBoss(const EnemyMaster& map, const Strength& ordinary, const Totals& totals) {
    Strength b;
    b.hp = DC::CalcBairitu(ordinary.hp, map.BossRate);
    // CalcBairitu multiplies by 1 + rate, so a cut of 0.3 leaves 70% of the HP. The floor of -0.99
    // keeps 1% however large the cuts add up; the gold is not cut.
    b.hp = DC::CalcBairitu(b.hp, std::max(-0.99f, -Total(totals, kAbilityBossHpCut)));
    b.gold = DC::CalcBairitu(ordinary.gold, map.BossRate);
    return b;
}

AreaBossFight AreaBoss(const BossMaster& row, const Totals& totals) {
    AreaBossFight f;
    f.strength.hp = DC::CalcBairitu(row.damageSet, std::max(-0.99f, -Total(totals, kAbilityAreaBossHpCut)));
    f.strength.gold = row.goldSet;
    f.seconds = row.LimitTime + Total(totals, kAbilityAreaBossTime);
    f.zokusei = row.ZokuseiList;
    return f;
}

// One roll passes nested thresholds, lowest grade first. With all totals 0, a roll of 5 gives
// grade 0, 0.5 gives 1 and 0.05 gives 2; grade 3 needs a positive ultra-rare total.
int GradeOf(float r, const Totals& totals) {
    if (!(r < Total(totals, kAbilityRare) + 1.0f)) return 0;
    if (!(r < Total(totals, kAbilitySuperRare) + 0.1f)) return 1;
    return r < Total(totals, kAbilityUltraRare) + 0.0f ? 3 : 2;
}

int DrawGrade(const Totals& totals, Random& rnd) { return GradeOf(rnd.Range(0.0f, 100.0f), totals); }

// ---- hits ----

bool Heals(const std::array<int, 6>& flags, bool areaBossBattle, const SkillsInUse& skills, int zokusei) {
    if (zokusei < 0 || zokusei >= static_cast<int>(flags.size())) return false;
    return areaBossBattle && flags[static_cast<size_t>(zokusei)] == 1 && !skills.Using(5);
}

void Hit(DamageSet& hp, const DamageSet& maxHp, const DamageSet& amount, bool heals) {
    if (!heals) {
        hp = DC::CalcMainasu(hp, amount);
        return;
    }
    hp = DC::CalcPlus(hp, amount);
    // Healing stops at the maximum.
    if (!DC::CalcBool(maxHp, hp)) DC::CalcInput(hp, maxHp);
}

TapOutcome Tap(SaveData& sd, const TapIn& in, const Totals& totals, DamageSet& hp, const DamageSet& maxHp,
               Random& rnd) {
    TapOutcome out;
    sd.tapCount = SaturatingAdd(sd.tapCount, 1);
    sd.totalTapCount = SaturatingAdd(sd.totalTapCount, 1);
    // The count must exceed the target: with a target of 1000 the gift comes on tap 1001, and a
    // new target is drawn.
    if (sd.tapCount > sd.crystalGetCount) {
        sd.tapCount = 0;
        sd.crystalGetCount = rnd.Range(1000, 4000);
        sd.crystal = SaturatingAdd(sd.crystal, 5);
        out.crystalGift = true;
    }
    // The gold skill pays on every tap, also while taps do not act.
    if (in.skills.Using(1)) {
        // A rate of -0.9 leaves a tenth; a power of 0.5 then makes it 0.15 of the opponent's gold.
        // It is already added to the record here, and skillGold only reports it.
        DamageSet g = DC::CalcBairitu(in.opponentGold, -0.9f);
        g = DC::CalcBairitu(g, in.skills.Power(1));
        sd.goldSet = DC::CalcPlus(sd.goldSet, g);
        out.goldSkill = true;
        out.skillGold = g;
    }
    // A tap that does not act has still been counted and paid, but draws no critical roll and does
    // not use up skill 2.
    if (!in.tapEnabled) return out;
    out.acted = true;
    DamageSet dmg = in.heroDamage;
    if (in.skills.Using(0)) dmg = DC::CalcBairitu(dmg, in.skills.Power(0));
    if (in.skills.Using(2)) {
        dmg = DC::CalcBairitu(dmg, in.skills.Power(2));
        out.usedSkill2 = true;
    }
    const float r = rnd.Range(0.0f, 100.0f);
    // Percentage points: a total of 5 with a skill 4 power of 20 gives 25.1. A critical hit
    // multiplies by 11, and on a healing attribute it heals that much more.
    float threshold = Total(totals, kAbilityCritical) + 0.1f;
    if (in.skills.Using(4)) threshold += in.skills.Power(4);
    out.critical = r <= threshold;
    if (out.critical) dmg = DC::CalcBairitu(dmg, 10.0f);
    out.damage = dmg;
    out.healed = in.heals;
    Hit(hp, maxHp, dmg, in.heals);
    return out;
}

// Friend hits have no critical roll; the returned damage is the amount applied, also when it
// healed.
FriendHit FriendHitOn(const DamageSet& friendDamage, const SkillsInUse& skills, bool heals, DamageSet& hp,
                      const DamageSet& maxHp) {
    FriendHit out{friendDamage, heals};
    if (skills.Using(3)) out.damage = DC::CalcBairitu(out.damage, skills.Power(3));
    Hit(hp, maxHp, out.damage, heals);
    return out;
}

// ---- defeats ----

int DrawSoubi(const EnemyMaster& row, int mapNumber, const SoubiRanks& ranks, Random& rnd) {
    const float r = rnd.Range(0.0f, 100.0f);
    // The limits are expected to fall from SoubiDrop0 to SoubiDrop2. With 30, 10 and 2, a roll of
    // 50 gives rank 0, 20 gives 1, 5 gives 2 and 1 gives 3.
    const int rank = r > row.SoubiDrop0 ? 0 : r > row.SoubiDrop1 ? 1 : r > row.SoubiDrop2 ? 2 : 3;
    const auto& list = ranks[static_cast<size_t>(rank)];
    if (list.empty()) {
        Log::Warn("no equipment of rank {} to drop on map {}", rank, mapNumber);
        return -1;
    }
    return list[static_cast<size_t>(rnd.Range(0, static_cast<int>(list.size())))];
}

DefeatOut Defeat(SaveData& sd, const DefeatIn& in, Strength& next, const Totals& totals, Random& rnd) {
    DefeatOut out;
    DamageSet reward = in.gold;
    const float all = Total(totals, kAbilityGoldAll);
    if (in.foe == Foe::AreaBoss) {
        reward = DC::CalcBairitu(reward, all + Total(totals, kAbilityGoldAreaBoss));
        sd.areaBossGekihaCount = SaturatingAdd(sd.areaBossGekihaCount, 1);
        if (in.areaBoss) IntAt(sd.bossWinList, in.areaBoss->BossNumber) = 1;
    } else {
        if (rnd.Range(0.0f, 100.0f) < Total(totals, kAbilitySoubiDrop) + 0.1f) {
            // Set by the roll alone; soubi can still be -1 when the drawn rank has no equipment.
            out.soubiDrop = true;
            if (in.map && in.soubiRanks) out.soubi = DrawSoubi(*in.map, in.mapNumber, *in.soubiRanks, rnd);
        }
        if (in.foe == Foe::StageBoss) {
            sd.bossGekihaCount = SaturatingAdd(sd.bossGekihaCount, 1);
            reward = DC::CalcBairitu(reward, all + Total(totals, kAbilityGoldBoss));
            // The entry is created even if the roll below fails. The drop ability counts only once
            // a fragment is owned.
            KakeraData& kakera = Entry(sd.bossKakeraList, in.mapNumber);
            // The first fragment of map 0 is certain, of any other map one in ten.
            const float chance =
                kakera.kakera > 0 ? Total(totals, kAbilityKakeraDrop) + 1.0f : (in.mapNumber == 0 ? 100.0f : 10.0f);
            if (rnd.Range(0.0f, 100.0f) < chance) {
                kakera.kakera = SaturatingAdd(kakera.kakera, 1);
                out.kakera = true;
            }
        } else {
            // Bonuses are summed before one multiplication: grade 2 with a gold-all total of 0.5
            // pays 101.5 times the gold.
            float bonus = all;
            switch (in.grade) {
                case 1: sd.rareGekihaCount = SaturatingAdd(sd.rareGekihaCount, 1); bonus += 10.0f + Total(totals, kAbilityGoldRare); break;
                case 2: sd.superRareGekihaCount = SaturatingAdd(sd.superRareGekihaCount, 1); bonus += 100.0f + Total(totals, kAbilityGoldRare); break;
                case 3: sd.ultraRareGekihaCount = SaturatingAdd(sd.ultraRareGekihaCount, 1); bonus += 1000.0f + Total(totals, kAbilityGoldRare); break;
                default: sd.zakoGekihaCount = SaturatingAdd(sd.zakoGekihaCount, 1); bonus += Total(totals, kAbilityGoldZako); break;
            }
            reward = DC::CalcBairitu(reward, bonus);
        }
    }
    int& stage = IntAt(sd.stageNumberList, in.mapNumber);
    // At MaxStage, without a map or while a boss try is pending, both the stage and next stay as
    // they are. Moving onto a boss stage also leaves next alone, since it holds the ordinary
    // strength.
    if (!in.waitingForBossTry && in.map && stage < in.map->MaxStage) {
        stage = std::min(stage + 1, in.map->MaxStage);
        out.advanced = true;
        if (!IsBossStage(stage)) Grow(*in.map, next);
    }
    out.stage = stage;
    // The reward is paid here; out.reward only reports the amount.
    sd.goldSet = DC::CalcPlus(sd.goldSet, reward);
    out.reward = reward;
    return out;
}

}  // namespace qv::rules
