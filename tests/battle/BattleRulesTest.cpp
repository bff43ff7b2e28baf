// The battle's rule functions on their own: a table row, a record, totals and
// a seeded random source in, what happened out. No engine, no scene.
#include <gtest/gtest.h>

#include "battle/BattleRules.h"

namespace qv::rules {
namespace {

using DC = DamageCalcMaster;

// Hand-built table rows, records and ability totals go through the rule functions, and the results
// are compared with values worked out through the same damage arithmetic. Where chance matters, a
// second generator with the same seed replays the expected draws by hand, and comparing the next
// number of both shows that the rule drew neither more nor less. The order of draws is therefore
// part of what is tested, and adding or moving one breaks these tests even when the outcome looks
// right.
EnemyMaster Map() {
    EnemyMaster m;
    m.MaxStage = 30;
    // The rates are increases, not factors: 0.5 makes each growth step 1.5 times the last, and the
    // BossRate of 3 below makes a boss 4 times the ordinary strength.
    m.HpAmount = 10, m.HpUpRate = 0.5f;
    m.GoldAmount = 2, m.GoldUpRate = 0.25f;
    m.BossRate = 3;
    m.SoubiDrop0 = 25, m.SoubiDrop1 = 6, m.SoubiDrop2 = 1;
    return m;
}

// CalcBairitu takes the increase over the original, so a factor of 1.5 is passed as 0.5 and a
// factor of 1 as 0.
DamageSet Times(const DamageSet& d, float f) { return DC::CalcBairitu(d, f - 1.0f); }

// Draws one more number from both: equal only if both made the same draws before.
bool SameDraws(Random a, Random b) { return a.Range(0, 1 << 30) == b.Range(0, 1 << 30); }

TEST(OpponentRules, DefeatsGrowAsTheResumeRebuildsAndStopAtTheLastStage) {
    // Walking a map defeat by defeat (bosses on every tenth stage) gives at
    // every ordinary stage the strength that resuming a saved index rebuilds;
    // advancing into a boss stage grows nothing; the cleared map stays put.
    const EnemyMaster map = Map();
    const Totals none{};
    SaveData sd;
    Random rnd(3);
    Strength ordinary = MapStart(map);
    EXPECT_EQ(ordinary.hp, DamageSet(0, 10));
    // Thirty defeats lead from index 0 to 30, and the last five passes repeat the cleared map,
    // where nothing may change any more.
    for (int s = 0; s < 35; ++s) {
        const int now = sd.stageNumberList[0];
        SCOPED_TRACE(now);
        // This holds at boss indexes too: ResumeStage steps back to the stage before the boss, and
        // entering the boss stage added no growth. At 19 both sides have 17 steps.
        EXPECT_EQ(ordinary.hp, OrdinaryAt(map, ResumeStage(now)).hp);
        EXPECT_EQ(ordinary.gold, OrdinaryAt(map, ResumeStage(now)).gold);
        const bool boss = IsBossStage(now) && now < map.MaxStage;
        DefeatIn in;
        in.foe = boss ? Foe::StageBoss : Foe::Ordinary;
        in.map = &map;
        // The boss's own strength is derived from the ordinary one without replacing it, so the
        // ordinary strength is still there to grow after the boss falls.
        in.gold = boss ? StageBoss(map, ordinary, none).gold : ordinary.gold;
        const Strength before = ordinary;
        const DefeatOut out = Defeat(sd, in, ordinary, none, rnd);
        EXPECT_EQ(out.stage, std::min(now + 1, map.MaxStage));
        EXPECT_EQ(out.advanced, now < map.MaxStage);
        const bool grew = out.advanced && !IsBossStage(out.stage);
        // Only the step into an ordinary stage grows: 8 to 9 leaves the strength alone, 9 to 10
        // multiplies it by 1.5.
        EXPECT_EQ(ordinary.hp, grew ? Times(before.hp, 1.5f) : before.hp);
    }
    // A saved 19 resumes at 18: 17 growth steps.
    EXPECT_EQ(ResumeStage(19), 18);
    DamageSet hp(0, 10);
    for (int i = 0; i < 17; ++i) hp = Times(hp, 1.5f);
    EXPECT_EQ(OrdinaryAt(map, ResumeStage(19)).hp, hp);
}

TEST(OpponentRules, BossesAreCutButNeverBelowOnePercent) {
    const EnemyMaster map = Map();
    const Strength ordinary{DamageSet(1, 100), DamageSet(0, 50)};
    struct Case {
        float cut;
        float bairitu;  // of the cut
    };
    // A cut of 0.5 halves the boss's hit points. A cut of 5 would take them far below zero, so it
    // is held at 0.99 and one percent remains.
    for (const Case c : {Case{0, 0}, Case{0.5f, -0.5f}, Case{5, -0.99f}}) {
        Totals t{};
        t[kAbilityBossHpCut] = c.cut;
        const Strength b = StageBoss(map, ordinary, t);
        // The boss factor is applied first and the cut second, as two separate steps. The gold
        // below gets the boss factor alone.
        EXPECT_EQ(b.hp, DC::CalcBairitu(Times(ordinary.hp, 4), c.bairitu)) << c.cut;
        EXPECT_EQ(b.gold, Times(ordinary.gold, 4)) << c.cut;
    }

    BossMaster row;
    row.LimitTime = 30;
    row.damageSet = DamageSet(2, 8);
    row.goldSet = DamageSet(1, 3);
    row.ZokuseiList = {0, 1, 0, 0, 0, 1};
    Totals t{};
    // The cut of 7 is held at 0.99 as for stage bosses, while the time ability adds plain seconds:
    // 30 + 2.5 = 32.5.
    t[kAbilityAreaBossHpCut] = 7;
    t[kAbilityAreaBossTime] = 2.5f;
    const AreaBossFight f = AreaBoss(row, t);
    EXPECT_EQ(f.strength.hp, DC::CalcBairitu(row.damageSet, -0.99f));
    EXPECT_EQ(f.strength.gold, row.goldSet);
    EXPECT_FLOAT_EQ(f.seconds, 32.5f);
    EXPECT_EQ(f.zokusei, row.ZokuseiList);
}

TEST(OpponentRules, RareGradesFromOneDraw) {
    Totals none{};
    Totals raised{};
    // Each grade's bound is compared with the same draw, highest grade first, and the bounds are
    // not summed. With these totals a draw of 1.99 is grade 3 and 2.0 is grade 2, while 6.0 is
    // already grade 1. A draw equal to a bound falls to the lower grade.
    raised[kAbilityRare] = 9, raised[kAbilitySuperRare] = 4.9f, raised[kAbilityUltraRare] = 2;
    struct Case {
        const Totals& t;
        float r;
        int grade;
    } cases[] = {
        {none, 0.0f, 2},  {none, 0.099f, 2}, {none, 0.1f, 1},   {none, 0.99f, 1},   {none, 1.0f, 0},
        {none, 100, 0},   {raised, 1.99f, 3}, {raised, 2.0f, 2}, {raised, 6.0f, 1}, {raised, 10.0f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GradeOf(c.r, c.t), c.grade) << c.r;
    Random a(9), b(9);
    const int g = DrawGrade(none, a);
    // The twin makes the one draw that DrawGrade is allowed, over the full range of 100.
    EXPECT_EQ(g, GradeOf(b.Range(0.0f, 100.0f), none));
    EXPECT_TRUE(SameDraws(a, b));
}

TEST(HitRules, AttributeHealingAndTheCaps) {
    // Attributes 2 and 5 heal this boss. An attribute outside 0 to 5 must answer false instead of
    // indexing past the array, which the calls with 6 and -1 check.
    const std::array<int, 6> flags{0, 0, 1, 0, 0, 1};
    SkillsInUse idle, shield;
    shield.on[5] = true;
    EXPECT_TRUE(Heals(flags, true, idle, 5));
    EXPECT_TRUE(Heals(flags, true, idle, 2));
    EXPECT_FALSE(Heals(flags, true, idle, 1));
    EXPECT_FALSE(Heals(flags, true, shield, 5));  // skill 5 stops the healing
    EXPECT_FALSE(Heals(flags, false, idle, 5));   // the last area boss's flags outside its fight
    EXPECT_FALSE(Heals(flags, true, idle, 6));
    EXPECT_FALSE(Heals(flags, true, idle, -1));

    const DamageSet full(1, 5);
    DamageSet hp = full;
    Hit(hp, full, DamageSet(0, 10), true);
    EXPECT_EQ(hp, full);  // a heal at full stays full
    // The damage exceeds the full hit points, so the result has to stop at zero.
    Hit(hp, full, DamageSet(2, 1), false);
    EXPECT_EQ(hp.damage, 0.0f);  // never below zero
    // From zero, 500 stays below the full (1, 5), so the cap does not act and the heal arrives
    // whole.
    Hit(hp, full, DamageSet(0, 500), true);
    EXPECT_EQ(hp, DamageSet(0, 500));
}

TEST(TapRules, CrystalGiftAfterTheThresholdAndItsDraw) {
    // In a new record the 501st tap gives the first 5 crystals and draws the
    // next threshold; the next gift comes that many taps plus one later.
    SaveData sd;
    Random rnd(5), twin(5);
    const Totals none{};
    DamageSet hp(0, 1);
    TapIn in;  // taps disabled: no critical draw mixes in
    for (int i = 0; i < 500; ++i) EXPECT_FALSE(Tap(sd, in, none, hp, hp, rnd).crystalGift) << i;
    // SameDraws takes its generators by value, so the check advances neither stream and can be
    // repeated further down.
    EXPECT_TRUE(SameDraws(rnd, twin));
    EXPECT_TRUE(Tap(sd, in, none, hp, hp, rnd).crystalGift);
    EXPECT_EQ(sd.crystal, 5);
    EXPECT_EQ(sd.tapCount, 0);
    EXPECT_EQ(sd.totalTapCount, 501);
    EXPECT_EQ(sd.crystalGetCount, twin.Range(1000, 4000));
    EXPECT_TRUE(SameDraws(rnd, twin));
    // The count has to pass the threshold, not just reach it: with a threshold of 1500, tap 1500
    // gives nothing and tap 1501 gives the crystals.
    for (int i = 0; i < sd.crystalGetCount; ++i) Tap(sd, in, none, hp, hp, rnd);
    EXPECT_EQ(sd.crystal, 5);
    Tap(sd, in, none, hp, hp, rnd);
    EXPECT_EQ(sd.crystal, 10);
}

TEST(TapRules, DisabledTapsCountAndPayTheGoldSkillButDealNothing) {
    SaveData sd;
    sd.goldSet = DamageSet(0, 1);
    Random rnd(5), twin(5);
    DamageSet hp(0, 40);
    TapIn in;
    in.tapEnabled = false;
    in.heroDamage = DamageSet(0, 10);
    in.opponentGold = DamageSet(0, 100);
    // Skill 1 pays gold on a tap and skill 2 strengthens one hit. Both are switched on to show
    // that a disabled tap uses the first and leaves the second unspent.
    in.skills.on[1] = true, in.skills.power[1] = 1;
    in.skills.on[2] = true, in.skills.power[2] = 4;
    const TapOutcome out = Tap(sd, in, Totals{}, hp, hp, rnd);
    EXPECT_FALSE(out.acted);
    EXPECT_FALSE(out.usedSkill2);  // skill 2 is kept for a tap that acts
    EXPECT_EQ(hp, DamageSet(0, 40));
    EXPECT_TRUE(out.goldSkill);
    // The skill pays a tenth of the opponent's gold, raised by its power: 100 becomes 10, and
    // power 1 doubles that to 20.
    EXPECT_EQ(out.skillGold, Times(DC::CalcBairitu(in.opponentGold, -0.9f), 2));
    EXPECT_EQ(sd.goldSet, DC::CalcPlus(DamageSet(0, 1), out.skillGold));
    EXPECT_EQ(sd.totalTapCount, 1);
    EXPECT_TRUE(SameDraws(rnd, twin));
}

TEST(TapRules, DamageSkillsAndTheCriticalRoll) {
    struct Case {
        const char* name;
        // The ability counts in percentage points against a roll from 0 to 100, so -1000 and 100
        // settle the result whatever the seed rolls.
        float critical;  // A8
        int skill;       // in use, power 1 (-1 none)
        bool crit;
        // Factors are one plus the bonus: power 1 gives 2, and a critical hit adds 10 for 11.
        // Skill 4 acts on the chance alone, so its damage factor stays 1.
        float factor;
    } cases[] = {
        {"never critical", -1000, -1, false, 1},
        {"always critical", 100, -1, true, 11},
        {"skill 0 doubles", -1000, 0, false, 2},
        {"skill 2 doubles once", -1000, 2, false, 2},
        {"skill 4 raises the chance", -1000, 4, false, 1},
    };
    for (const Case& c : cases) {
        SaveData sd;
        Random rnd(11), twin(11);
        Totals t{};
        t[kAbilityCritical] = c.critical;
        TapIn in;
        in.tapEnabled = true;
        in.heroDamage = DamageSet(0, 3);
        if (c.skill >= 0) in.skills.on[static_cast<size_t>(c.skill)] = true, in.skills.power[static_cast<size_t>(c.skill)] = 1;
        const DamageSet full(1, 1);
        DamageSet hp = full;
        const TapOutcome out = Tap(sd, in, t, hp, full, rnd);
        EXPECT_TRUE(out.acted) << c.name;
        EXPECT_EQ(out.critical, c.crit) << c.name;
        EXPECT_EQ(out.usedSkill2, c.skill == 2) << c.name;
        EXPECT_EQ(out.damage, Times(in.heroDamage, c.factor)) << c.name;
        EXPECT_EQ(hp, DC::CalcMainasu(full, out.damage)) << c.name;
        // The roll is made even when the chance rules a critical hit in or out, so abilities do
        // not shift the draws that follow.
        twin.Range(0.0f, 100.0f);  // the critical roll, and nothing else
        EXPECT_TRUE(SameDraws(rnd, twin)) << c.name;
    }
    // Skill 4's power is added in points: 1000 more makes every tap critical.
    SaveData sd;
    Random rnd(11);
    TapIn in;
    in.tapEnabled = true;
    in.heroDamage = DamageSet(0, 3);
    in.skills.on[4] = true, in.skills.power[4] = 1000;
    Totals t{};
    // Skill 4's 1000 points outweigh the -900, which alone would rule critical hits out.
    t[kAbilityCritical] = -900;
    DamageSet hp(1, 1);
    EXPECT_TRUE(Tap(sd, in, t, hp, hp, rnd).critical);
}

TEST(TapRules, AHealingTapHealsUpToFull) {
    SaveData sd;
    Random rnd(2);
    TapIn in;
    in.tapEnabled = true;
    in.heroDamage = DamageSet(0, 30);
    in.heals = true;
    const DamageSet full(0, 100);
    DamageSet hp(0, 50);
    Totals t{};
    // A critical hit would multiply the heal as well, so it is ruled out to keep the amount at 30:
    // 50 becomes 80, and the second tap stops at 100 instead of 110.
    t[kAbilityCritical] = -1000;
    const TapOutcome out = Tap(sd, in, t, hp, full, rnd);
    EXPECT_TRUE(out.healed);
    EXPECT_EQ(hp, DamageSet(0, 80));
    Tap(sd, in, t, hp, full, rnd);
    EXPECT_EQ(hp, full);
}

TEST(FriendHitRules, SkillThreeRaisesAndNothingIsDrawn) {
    SkillsInUse skills;
    skills.on[3] = true, skills.power[3] = 0.5f;
    const DamageSet full(0, 100);
    DamageSet hp = full;
    // The friend's 20 is raised by half to 30, which leaves 70. The heal of 200 below then stops
    // at the full 100.
    FriendHit hit = FriendHitOn(DamageSet(0, 20), skills, false, hp, full);
    EXPECT_EQ(hit.damage, Times(DamageSet(0, 20), 1.5f));
    EXPECT_FALSE(hit.healed);
    EXPECT_EQ(hp, DC::CalcMainasu(full, hit.damage));
    hit = FriendHitOn(DamageSet(0, 200), SkillsInUse{}, true, hp, full);
    EXPECT_TRUE(hit.healed);
    EXPECT_EQ(hp, full);
}

TEST(DefeatRules, RewardAndCounterByOpponent) {
    // Every ability at 0: an ordinary defeat pays exactly the opponent's
    // gold, the rare grades 11, 101 and 1001 times, bosses their own gold.
    const EnemyMaster map = Map();
    BossMaster boss;
    boss.BossNumber = 4;
    struct Case {
        Foe foe;
        int grade;
        float factor;
        // The pointer to member lets each row name the one counter its defeat must raise. The sum
        // checked further down shows that no other counter moved with it.
        int SaveData::*counter;
    } cases[] = {
        {Foe::Ordinary, 0, 1, &SaveData::zakoGekihaCount},
        {Foe::Ordinary, 1, 11, &SaveData::rareGekihaCount},
        {Foe::Ordinary, 2, 101, &SaveData::superRareGekihaCount},
        {Foe::Ordinary, 3, 1001, &SaveData::ultraRareGekihaCount},
        {Foe::StageBoss, 0, 1, &SaveData::bossGekihaCount},
        {Foe::AreaBoss, 0, 1, &SaveData::areaBossGekihaCount},
    };
    for (const Case& c : cases) {
        SaveData sd;
        sd.goldSet = {};
        Random rnd(1);
        DefeatIn in;
        in.foe = c.foe;
        in.grade = c.grade;
        in.map = &map;
        // The area boss row is supplied in every case, so the win list shows that its BossNumber
        // is marked only when the defeated opponent was the area boss.
        in.areaBoss = &boss;
        in.gold = DamageSet(1, 7);
        Strength next = MapStart(map);
        const DefeatOut out = Defeat(sd, in, next, Totals{}, rnd);
        EXPECT_EQ(out.reward, Times(in.gold, c.factor)) << c.factor;
        EXPECT_EQ(sd.goldSet, out.reward);
        EXPECT_EQ(sd.*c.counter, 1);
        EXPECT_EQ(sd.zakoGekihaCount + sd.rareGekihaCount + sd.superRareGekihaCount + sd.ultraRareGekihaCount +
                      sd.bossGekihaCount + sd.areaBossGekihaCount,
                  1);
        EXPECT_EQ(sd.bossWinList[4], c.foe == Foe::AreaBoss ? 1 : 0);
    }
}

TEST(DefeatRules, WaitingOrClearedMapsDoNotAdvance) {
    const EnemyMaster map = Map();
    struct Case {
        int stage;
        bool waiting;
        bool advances, grows;
    } cases[] = {{8, false, true, false}, {9, false, true, true}, {28, true, false, false},
                 {30, false, false, false}, {29, false, true, true}};
    for (const Case& c : cases) {
        SaveData sd;
        sd.stageNumberList[0] = c.stage;
        Random rnd(1);
        DefeatIn in;
        in.map = &map;
        in.waitingForBossTry = c.waiting;
        Strength next = OrdinaryAt(map, c.stage);
        const Strength before = next;
        const DefeatOut out = Defeat(sd, in, next, Totals{}, rnd);
        EXPECT_EQ(out.advanced, c.advances) << c.stage;
        EXPECT_EQ(sd.stageNumberList[0], c.advances ? c.stage + 1 : c.stage) << c.stage;
        // 8 -> 9 enters a boss stage: no growth.
        EXPECT_EQ(next.hp, c.grows ? Times(before.hp, 1.5f) : before.hp) << c.stage;
    }
}

TEST(DefeatRules, DropsAndFragmentsDrawInTheirOrder) {
    // A stage boss with a certain drop: the drop roll, the rank, the pick,
    // then the fragment roll, and no draw more. An area boss draws nothing.
    const EnemyMaster map = Map();
    SoubiRanks ranks{{{10, 11}, {20}, {30}, {40}}};
    Totals t{};
    // One hundred points make the drop certain, yet its roll is still drawn, so the twin has to
    // spend a number on it first.
    t[kAbilitySoubiDrop] = 100;
    for (int mapNumber : {0, 1}) {
        SaveData sd;
        Random rnd(21), twin(21);
        DefeatIn in;
        in.foe = Foe::StageBoss;
        in.mapNumber = mapNumber;
        in.map = &map;
        in.soubiRanks = &ranks;
        Strength next = MapStart(map);
        const DefeatOut out = Defeat(sd, in, next, t, rnd);
        twin.Range(0.0f, 100.0f);
        const float r = twin.Range(0.0f, 100.0f);
        // A lower roll means a higher rank, bounded by the map's SoubiDrop values of 25, 6 and 1.
        // A roll of 10 gives rank 1 and so piece 20, and a roll of exactly 25 also belongs to rank
        // 1.
        const auto& list = ranks[r > 25 ? 0 : r > 6 ? 1 : r > 1 ? 2 : 3];
        // The upper end of the integer range is exclusive, so the list size can be passed as it
        // is. A rank with a single piece still costs a draw.
        const int pick = list[static_cast<size_t>(twin.Range(0, static_cast<int>(list.size())))];
        const float fragment = twin.Range(0.0f, 100.0f);
        EXPECT_TRUE(out.soubiDrop);
        EXPECT_EQ(out.soubi, pick);
        // The first fragment of map 0 is certain, of other maps one in ten.
        EXPECT_EQ(out.kakera, fragment < (mapNumber == 0 ? 100.0f : 10.0f)) << mapNumber;
        EXPECT_EQ(sd.bossKakeraList[static_cast<size_t>(mapNumber)]->kakera, out.kakera ? 1 : 0);
        EXPECT_TRUE(SameDraws(rnd, twin)) << mapNumber;
    }
    // With a fragment owned the chance is A10 + 1.
    for (float a10 : {-1.0f, 99.0f}) {
        SaveData sd;
        sd.bossKakeraList[1].emplace().kakera = 2;
        Random rnd(4);
        DefeatIn in;
        in.foe = Foe::StageBoss;
        in.mapNumber = 1;
        in.map = &map;
        Totals k{};
        k[kAbilityKakeraDrop] = a10;
        Strength next = MapStart(map);
        EXPECT_EQ(Defeat(sd, in, next, k, rnd).kakera, a10 > 0) << a10;
    }

    SaveData sd;
    Random rnd(21), twin(21);
    DefeatIn in;
    in.foe = Foe::AreaBoss;
    in.map = &map;
    in.soubiRanks = &ranks;
    Strength next = MapStart(map);
    // The drop ability is still at 100 here, so it is the kind of opponent that prevents the drop
    // and its roll.
    const DefeatOut out = Defeat(sd, in, next, t, rnd);
    EXPECT_FALSE(out.soubiDrop);
    EXPECT_TRUE(SameDraws(rnd, twin));
}

TEST(DefeatRules, AnEmptyRankDrawsNoPick) {
    const EnemyMaster map = Map();
    const SoubiRanks empty{};
    Random rnd(8), twin(8);
    // The rank is rolled before its list is looked at, so one draw is spent. With nothing to
    // choose from, the second is left out and -1 stands for no piece.
    EXPECT_EQ(DrawSoubi(map, 0, empty, rnd), -1);
    twin.Range(0.0f, 100.0f);
    EXPECT_TRUE(SameDraws(rnd, twin));
}

}  // namespace
}  // namespace qv::rules
