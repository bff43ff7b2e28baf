// Hero and friend growth, friend attacks and the six skills, in a running battle.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "BattleFixture.h"
#include "battle/FriendImage.h"
#include "model/Ability.h"
#include "model/Masters.h"

namespace qv::test {
namespace {

using DC = DamageCalcMaster;

float Value(const DamageSet& d) { return d.damage * std::pow(1000.0f, d.rate); }

TEST(HeroGrowth, OfferFollowsTheStepsAndTheGold) {
    // Proves CheckHeroLevelUp/HeroLevelUp: level 1's next level costs
    // 50.1 x 1.1332^2 and is affordable with 100 gold; equal gold is not
    // enough; step 9 uses the ten-step factors; with levelUpTani 11 and gold
    // for four levels the offer is four, with none it is one unaffordable.
    BattleGame g("herogrowth");
    g.EnterBattle();
    Characters& c = g.characters();
    SaveData& sd = g.save();
    c.CheckHeroLevelUp();
    EXPECT_EQ(c.heroLevelUpContent.levelCount, 1);
    EXPECT_TRUE(c.heroLevelUpContent.isEnableLevelUp);
    EXPECT_NEAR(Value(c.heroLevelUpContent.totalNeedGold), 64.34f, 0.01f);
    const DamageSet cost = c.heroLevelUpContent.totalNeedGold;
    c.HeroLevelUp();
    EXPECT_EQ(sd.heroLevel, 2);
    EXPECT_NEAR(Value(sd.goldSet), 100.0f - 64.34f, 0.01f);
    EXPECT_EQ(g.Text("BattleCanvas/Header/GoldText"), DC::CalcTani(sd.goldSet).Str());

    sd.goldSet = DC::CalcBairitu(cost, 0.1332f);  // the next level's cost exactly
    c.CheckHeroLevelUp();
    EXPECT_EQ(DC::CalcMainasu(sd.goldSet, c.heroLevelUpContent.totalNeedGold), DamageSet{});
    EXPECT_FALSE(c.heroLevelUpContent.isEnableLevelUp);

    sd.heroLevel = 9;
    c.HeroInit();
    c.CheckHeroLevelUp();
    EXPECT_EQ(c.heroLevelUpContent.nowNeedGold, DC::CalcBairitu(c.heroGoldSet, 0.1332f * 3));
    EXPECT_EQ(c.heroLevelUpContent.nowAddDamage,
              DC::CalcMainasu(DC::CalcBairitu(c.heroDamageSet, 0.097f * 8), c.heroDamageSet));

    // Gold for four levels and half of the fifth.
    sd.heroLevel = 1;
    c.HeroInit();
    DamageSet step = c.heroGoldSet, sum4{};
    for (int i = 1; i <= 4; ++i) {
        step = DC::CalcBairitu(step, Characters::GoldBairitu(i, 0.1332f));
        sum4 = DC::CalcPlus(sum4, step);
    }
    const DamageSet fifth = DC::CalcBairitu(step, Characters::GoldBairitu(5, 0.1332f));
    sd.goldSet = DC::CalcPlus(sum4, DC::CalcBairitu(fifth, -0.5f));
    sd.levelUpTani = 11;
    c.CheckHeroLevelUp();
    EXPECT_EQ(c.heroLevelUpContent.levelCount, 4);
    EXPECT_TRUE(c.heroLevelUpContent.isEnableLevelUp);
    EXPECT_EQ(c.heroLevelUpContent.totalNeedGold, sum4);
    sd.goldSet = DamageSet(0, 1);
    c.CheckHeroLevelUp();
    EXPECT_EQ(c.heroLevelUpContent.levelCount, 1);
    EXPECT_FALSE(c.heroLevelUpContent.isEnableLevelUp);
}

TEST(HeroGrowth, MilestonesAndReincarnationsRaiseTheRates) {
    // Proves the growth terms: index 9 and 99 are ten- and hundred-steps (99
    // is not a ten-step), 1 000 reincarnations add 1.0 to the damage rate and
    // 0.1 to the hero's gold rate, and counts above 10 000 count as 10 000.
    struct Case {
        int i;
        float damage, gold;
    } cases[] = {{0, 1, 1}, {9, 8, 3}, {19, 8, 3}, {99, 80, 30}, {199, 80, 30}, {100, 1, 1}};
    for (const Case& k : cases) {
        EXPECT_FLOAT_EQ(Characters::DamageBairitu(k.i, 0.5f), 0.5f * k.damage) << k.i;
        EXPECT_FLOAT_EQ(Characters::GoldBairitu(k.i, 0.5f), 0.5f * k.gold) << k.i;
    }
    BattleGame g("tensei");
    g.save().preStageCount = 1000;
    g.EnterBattle();
    Characters& c = g.characters();
    EXPECT_EQ(c.heroDamageSet, DC::CalcBairitu(Characters::kHeroStartDamage, 0.097f + 1.0f));
    EXPECT_EQ(c.heroGoldSet, DC::CalcBairitu(Characters::kHeroStartGold, 0.1332f + 0.1f));
    g.save().preStageCount = 20000;
    c.HeroInit();
    const DamageSet capped = c.heroDamageSet;
    g.save().preStageCount = 10000;
    c.HeroInit();
    EXPECT_EQ(c.heroDamageSet, capped);
}

TEST(FriendGrowth, HiringShowsThePortraitAndThePassiveStepsAtItsCount) {
    // Proves FriendLevelUp: a first level shows the friend's portrait and sets
    // its passive; a purchase crossing a multiple of SkillUpCount (24 -> 25)
    // recomputes the passive, one that does not (20 -> 24) leaves it alone.
    BattleGame g("friendgrowth");
    g.EnterBattle();
    Characters& c = g.characters();
    SaveData& sd = g.save();
    FriendMaster& f = g.cc().friendMasterTable.All()[0];
    ASSERT_EQ(f.SkillUpCount, 25);
    sd.goldSet = DamageSet(20, 1);
    c.CheckFriendLevelUp(0);
    c.FriendLevelUp(0);
    EXPECT_EQ(sd.friendDataList[0]->friendLevel, 1);
    EXPECT_TRUE(g.Active("BattleCanvas/MainPanel/FriendBG/Friend0"));
    EXPECT_FLOAT_EQ(f.skillPower, f.SkillUpRate);
    EXPECT_FLOAT_EQ(Ability::totalAbilityList[static_cast<size_t>(f.SkillNumber)], f.SkillUpRate);

    sd.friendDataList[0]->friendLevel = 24;
    c.FriendDataInit();
    c.CheckFriendLevelUp(0);
    c.FriendLevelUp(0);
    EXPECT_FLOAT_EQ(f.skillPower, f.SkillUpRate * 2);

    sd.friendDataList[0]->friendLevel = 20;
    c.FriendDataInit();
    f.skillPower = 9;  // a stale value shows whether it was recomputed
    sd.levelUpTani = 5;
    c.CheckFriendLevelUp(0);
    ASSERT_EQ(c.friendLevelUpContentList[0].levelCount, 4);
    c.FriendLevelUp(0);
    EXPECT_EQ(sd.friendDataList[0]->friendLevel, 24);
    EXPECT_FLOAT_EQ(f.skillPower, 9);
}

TEST(FriendGrowth, DamageFoldsInAvatarsEnhancementAndTotals) {
    // Proves CalcHeroDamage and CalcFriendDamage with their bonus terms.
    BattleGame g("damage");
    g.EnterBattle();
    Characters& c = g.characters();
    g.save().getAvatarAmount = 3;
    Ability::totalAbilityList[5] = 0.5f;
    EXPECT_EQ(c.CalcHeroDamage(), DC::CalcBairitu(DC::CalcBairitu(c.heroDamageSet, 2), 0.5f * 3));
    const FriendMaster& f = *g.cc().friendMasterTable.Find(0);
    g.save().friendDataList[0]->kyokaLevel = 2;
    Ability::totalAbilityList[static_cast<size_t>(f.ZokuseiNumber)] = 0.25f;
    Ability::totalAbilityList[7] = 0.5f;
    EXPECT_EQ(c.CalcFriendDamage(0), DC::CalcBairitu(DC::CalcBairitu(f.damageSet, 2), 3 * 0.75f));
}

TEST(FriendAttacks, ATimerOfOneAndAHalfSecondsDropsTheFrameBeyondIt) {
    // Proves the friend timers: a friend with Speed 1.5 attacks each time its
    // timer reaches 1.5 s of battle time (the excess of the frame is lost),
    // its portrait jumps and shows the hit, the hit plays other effect 0; a
    // switched-off friend keeps its timer and never attacks.
    BattleGame g("friendattack");
    g.EnterBattle();
    FriendMaster& f = g.cc().friendMasterTable.All()[0];
    f.Speed = 1.5f;
    g.save().friendDataList[0]->friendLevel = 1;
    g.save().friendDataList[1]->friendLevel = 1;
    g.save().friendDataList[1]->isEnableBoolInt = 1;
    g.characters().FriendDataInit();
    g.panel().SetFriendImage(0);
    g.panel().SetFriendImage(1);
    EXPECT_FALSE(g.Active("BattleCanvas/MainPanel/FriendBG/Friend1"));
    MainPanel& p = g.panel();
    p.maxD = p.d = DamageSet(20, 1);  // nothing dies in this test
    int framesPerAttack = 0;
    for (float t = 0; t < 1.5f; t += kDt) ++framesPerAttack;
    g.ClearSounds();
    const int frames = 48 * 15;
    g.Frames(frames);
    EXPECT_EQ(g.Played("Sound/OtherSE/0"), frames / framesPerAttack);
    EXPECT_FLOAT_EQ(g.characters().atkTimerList[1], 0.0f);
    // The last hit's number is on the portrait.
    g.Frames(framesPerAttack - static_cast<int>(frames % framesPerAttack));
    EXPECT_TRUE(g.Active("BattleCanvas/MainPanel/FriendBG/Friend0/DamageTextObject"));
    EXPECT_EQ(g.Text("BattleCanvas/MainPanel/FriendBG/Friend0/DamageTextObject/DamageText"),
              DC::CalcTani(g.characters().CalcFriendDamage(0)).Str());
    g.Seconds(0.6);
    EXPECT_FALSE(g.Active("BattleCanvas/MainPanel/FriendBG/Friend0/DamageTextObject"));
}

TEST(FriendAttacks, TheTimersFollowTheRecordAsItStandsAtEachFrame) {
    // Proves that the timers run for exactly the friends hired and switched
    // on at each frame, however the record changed since the frame before:
    // friends hired or switched off from outside, an emptied entry (filled
    // again, unhired), a hit in the middle of the friends (the ones after it
    // still run that frame), and every friend let go at once.
    BattleGame g("friendtimers");
    g.EnterBattle();
    auto& friends = g.cc().friendMasterTable.All();
    for (FriendMaster& f : friends) f.Speed = 1000;  // nobody hits unless a case says so
    MainPanel& p = g.panel();
    p.maxD = p.d = DamageSet(20, 1);
    auto& list = g.save().friendDataList;
    std::vector<float>& timers = g.characters().atkTimerList;
    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<size_t> running, hitting;
    };
    const Case cases[] = {
        {"none hired", [] {}, {}, {}},
        {"two hired", [&] { list[0]->friendLevel = 1, list[3]->friendLevel = 2; }, {0, 3}, {}},
        {"the same again", [] {}, {0, 3}, {}},
        {"one switched off", [&] { list[0]->isEnableBoolInt = 1; }, {3}, {}},
        {"an entry emptied", [&] { list[3].reset(); }, {}, {}},
        {"both back, the first hits",
         [&] {
             list[0]->isEnableBoolInt = 0;
             list[3]->friendLevel = 1;
             timers[0] = friends[0].Speed;
         },
         {3}, {0}},
        {"all let go", [&] { for (auto& e : list) e->friendLevel = 0; }, {}, {}},
    };
    for (const Case& c : cases) {
        c.change();
        const std::vector<float> before = timers;
        g.Frames(1);
        for (size_t k = 0; k < friends.size(); ++k) {
            const bool runs = std::ranges::count(c.running, k) != 0, hits = std::ranges::count(c.hitting, k) != 0;
            if (hits) EXPECT_EQ(timers[k], 0.0f) << c.what << ", friend " << k;
            else if (runs) EXPECT_EQ(timers[k], before[k] + kDt) << c.what << ", friend " << k;
            else EXPECT_EQ(timers[k], before[k]) << c.what << ", friend " << k;
        }
        ASSERT_TRUE(list[3].has_value()) << c.what;
    }
}

TEST(Skills, ThirtySecondsActingThenThreeHundredCoolingAlsoAcrossARestart) {
    // Proves the skill timers and their saved cool-down: skill 0 (30 s,
    // 300 s) is learned for its cost, acts 30 s, cools 300 s and is ready;
    // usedTime is the game-clock end of the wait counted from the use, so a
    // restart during the duration comes back cooling down from that moment.
    BattleGame g("skill");
    g.EnterBattle();
    SkillMaster& sm = g.skills();
    Skill& s = sm.skillList[0];
    ASSERT_EQ(s.limitTime, 30);
    ASSERT_EQ(s.waitTime, 300);
    SaveData& sd = g.save();
    sd.goldSet = DamageSet(5, 1);
    const DamageSet cost = s.needGoldSet;
    sm.SkillLevelUp(0);
    EXPECT_EQ(sd.skillDataList[0]->skillLevel, 1);
    EXPECT_EQ(sd.goldSet, DC::CalcMainasu(DamageSet(5, 1), cost));
    EXPECT_FLOAT_EQ(s.skillPower, s.configuredPower + s.skillUpAmount);
    EXPECT_EQ(s.needGoldSet, DC::CalcBairitu(cost, s.levelUpGoldRate));

    const double usedAt = g.engine().time().realtimeSinceStartup;
    sm.SkillUse(0);
    EXPECT_EQ(sd.skillDataList[0]->usedTime, kServerTime + static_cast<int>(usedAt + 300));
    g.Seconds(29.9);
    EXPECT_TRUE(s.isUsing);
    g.Seconds(0.2);
    EXPECT_FALSE(s.isUsing);
    EXPECT_TRUE(s.isWaiting);
    g.Seconds(299.7);
    EXPECT_TRUE(s.isWaiting);
    g.Seconds(0.4);
    EXPECT_FALSE(s.isWaiting);
    EXPECT_TRUE(s.IsReady(1));

    // Use it again, restart 10 s later with the server clock 100 s on.
    const double second = g.engine().time().realtimeSinceStartup;
    g.skills().SkillUse(0);
    const int usedTime = g.save().skillDataList[0]->usedTime;
    EXPECT_EQ(usedTime, kServerTime + static_cast<int>(second + 300));
    g.Seconds(10);
    g.Restart(100);
    g.EnterBattle();
    const Skill& back = g.skills().skillList[0];
    EXPECT_FALSE(back.isUsing);
    EXPECT_TRUE(back.isWaiting);
    EXPECT_NEAR(back.waitTimer, static_cast<float>(usedTime - (kServerTime + 100)), 1.0f);
    EXPECT_FLOAT_EQ(back.skillPower, back.configuredPower + back.skillUpAmount);
}

TEST(Skills, PowerStrikeSpendsItselfOnOneDamagingTap) {
    // Proves skill 2: a tap while taps are disabled does not use it up; the
    // next damaging tap is multiplied by (1 + p), shows the flash, plays long
    // effect 2 and the skill is cooling down from the next frame.
    BattleGame g("skill2");
    g.EnterBattle();
    MainPanel& p = g.panel();
    SkillMaster& sm = g.skills();
    p.maxD = p.d = DamageSet(20, 1);
    sm.SkillUse(2);
    MainPanel::isTapEnable = false;
    g.Tap();
    EXPECT_TRUE(sm.skillList[2].isUsing);
    MainPanel::isTapEnable = true;
    Ability::totalAbilityList[8] = -1000;  // no critical hit in this test
    g.ClearSounds();
    const DamageSet before = p.d;
    g.engine().Press("BattleCanvas/MainPanel/TapArea");
    g.Frames(1);
    const DamageSet dmg = DC::CalcBairitu(g.characters().CalcHeroDamage(), sm.skillList[2].skillPower);
    EXPECT_EQ(p.d, DC::CalcMainasu(before, dmg));
    EXPECT_EQ(g.Played("Sound/LongSE/2"), 1);
    EXPECT_TRUE(sm.skill2Effect && sm.skill2Effect->ActiveSelf());
    EXPECT_FALSE(sm.skillList[2].isUsing);  // the skill master's step of the same frame ended it
    EXPECT_TRUE(sm.skillList[2].isWaiting);
    g.Seconds(1);
    EXPECT_FALSE(sm.skill2Effect->ActiveSelf());  // its flash closed itself
}

TEST(Skills, GoldSkillPaysOnEveryTapAndAWaitCutBeyondTheWaitEndsIt) {
    // Proves skill 1's gold per tap (paid even while taps are disabled), and
    // that a wait cut larger than waitTime makes the skill ready one frame
    // after its duration.
    BattleGame g("skill1");
    g.EnterBattle();
    MainPanel& p = g.panel();
    SkillMaster& sm = g.skills();
    sm.SkillUse(1);
    sm.ShowEffect(1);
    EXPECT_TRUE(sm.goldUpEffect->ActiveSelf());
    MainPanel::isTapEnable = false;
    const DamageSet gold0 = g.save().goldSet;
    g.Tap();
    const DamageSet pay = DC::CalcBairitu(DC::CalcBairitu(p.addGold, -0.9f), sm.skillList[1].skillPower);
    EXPECT_EQ(g.save().goldSet, DC::CalcPlus(gold0, pay));
    MainPanel::isTapEnable = true;

    Ability::totalAbilityList[18] = 10000;
    ASSERT_TRUE(g.StepUntil([&] { return !sm.skillList[1].isUsing; }, 40));
    EXPECT_FALSE(sm.goldUpEffect->ActiveSelf());
    g.Frames(1);
    EXPECT_FALSE(sm.skillList[1].isWaiting);
}

TEST(DamagedRecord, GrowthStopsAtTheLevelCapAndCountersSaturate) {
    // A level of 2^31 - 1 would run the growth loop that many times at every
    // start; it grows as far as the cap. Counters at the top of the int range
    // stay there instead of turning negative.
    BattleGame g("damagedrecord");
    g.EnterBattle();
    Characters& c = g.characters();
    SaveData& sd = g.save();
    FriendMaster& f = g.cc().friendMasterTable.All()[0];
    sd.friendDataList[0]->friendLevel = SaveBounds::kLevelMax;
    sd.heroLevel = SaveBounds::kLevelMax;
    c.Init();
    const DamageSet friendAtCap = f.damageSet, heroAtCap = c.heroDamageSet;
    sd.friendDataList[0]->friendLevel = INT_MAX;
    sd.heroLevel = INT_MAX;
    c.Init();
    EXPECT_EQ(f.damageSet, friendAtCap);
    EXPECT_EQ(c.heroDamageSet, heroAtCap);

    sd.totalTapCount = INT_MAX;
    sd.crystal = INT_MAX - 2;
    sd.tapCount = sd.crystalGetCount;  // the next tap pays the crystal gift
    ASSERT_TRUE(g.Tap());
    EXPECT_EQ(sd.totalTapCount, INT_MAX);
    EXPECT_EQ(sd.crystal, INT_MAX);
}

}  // namespace
}  // namespace qv::test
