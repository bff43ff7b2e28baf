// The battle loop end to end on the headless backend: start-up, taps,
// defeats, stages, stage bosses, area bosses, and a restart.
#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "battle/Pools.h"
#include "model/Masters.h"
#include "platform/Animator.h"

namespace qv::test {
namespace {

using DC = DamageCalcMaster;

DamageSet Grown(const EnemyMaster& row, int steps) {
    DamageSet d(row.HpRate, row.HpAmount);
    for (int i = 0; i < steps; ++i) d = DC::CalcBairitu(d, row.HpUpRate);
    return d;
}

// The most recently shown text of a pool (its last active instance).
const TextWidget* LastShown(Node* pool) {
    const TextWidget* last = nullptr;
    if (!pool) return nullptr;
    for (const auto& c : pool->children())
        if (c->ActiveSelf() && c->text) last = &*c->text;
    return last;
}

TEST(BattleStart, NewRecordOpensTheSavedMapBehindTheCovers) {
    // Proves the creation set-up and scene start on a new record: the per-item
    // lists are filled before anything reads them, the first login comes from
    // the app's clock, the loading cover stays until Map0 is loaded, the
    // transition cover then shows the map name for 0.8 s, and the first
    // opponent takes taps; a later start changes none of the first-run fields.
    BattleGame g("start");
    Engine& e = g.engine();
    g.Frames(1);
    ASSERT_TRUE(e.Press("TitleCanvas/StartButton"));
    ASSERT_TRUE(g.StepUntil([&] { return e.Find("BattleCanvas") != nullptr; }));
    EXPECT_TRUE(g.Active("BattleCanvas/CommonLoadCanvas"));
    EXPECT_FALSE(e.scenes().IsLoaded("Map0"));
    const SaveData& sd = g.save();
    EXPECT_EQ(sd.firstGameSceneBoolInt, 1);
    for (const auto& f : sd.friendDataList) EXPECT_TRUE(f.has_value());
    for (const auto& k : sd.areaBossKakeraList) EXPECT_TRUE(k.has_value());
    EXPECT_EQ(sd.heroAvatarGetBoolIntList[0], 1);
    EXPECT_EQ(sd.firstLoginTime, (LocalDateTime{2024, 3, 9, 14, 5, 0}));
    EXPECT_EQ(e.time().targetFrameRate, 48);

    ASSERT_TRUE(g.StepUntil([&] { return e.scenes().IsLoaded("Map0"); }));
    EXPECT_TRUE(g.Active("BattleCanvas/CommonLoadCanvas"));  // goes once the load is seen
    g.Frames(2);
    EXPECT_EQ(e.Find("BattleCanvas/CommonLoadCanvas"), nullptr);
    const EnemyMaster& map0 = *g.cc().enemyMasterTable.Find(0);
    EXPECT_TRUE(g.Active("BattleCanvas/TranditionPanel"));
    EXPECT_EQ(g.Text("BattleCanvas/TranditionPanel/StageNameText"), map0.NameList_Map[1]);
    EXPECT_EQ(g.Text("BattleCanvas/Header/MapNameText"), map0.NameList_Map[1]);
    EXPECT_EQ(g.Text("BattleCanvas/Header/StageText"), "1/" + std::to_string(map0.MaxStage));
    g.Seconds(0.85);
    EXPECT_FALSE(g.Active("BattleCanvas/TranditionPanel"));
    EXPECT_TRUE(MainPanel::isTapEnable);

    g.Restart();
    GameClock::localNow = [] { return LocalDateTime{2030, 1, 1, 0, 0, 0}; };
    g.EnterBattle();
    EXPECT_EQ(g.save().firstLoginTime, (LocalDateTime{2024, 3, 9, 14, 5, 0}));
}

TEST(BattleLoop, TapHurtsDefeatPaysAndTheNextOpponentComesAfterItsWaits) {
    // Proves the tap and defeat path: a tap hurts with a hit sound and a
    // floating number, a defeat pays exactly addGold times its grade's factor
    // (all abilities 0), counts it and advances the stage; a tap in the gap
    // plays effect 2 and deals nothing; the next opponent appears 0.5 s after
    // the defeat and takes taps 0.4 s after that.
    BattleGame g("taps");
    g.EnterBattle();
    MainPanel& p = g.panel();
    const DamageSet full = p.d;
    g.ClearSounds();
    ASSERT_TRUE(g.Tap());
    EXPECT_TRUE(DC::CalcBool(full, p.d));
    EXPECT_EQ(g.Played("Sound/SE/3") + g.Played("Sound/SE/4") + g.Played("Sound/SE/5"), 1);
    EXPECT_NE(LastShown(g.engine().Find("BattleCanvas/MainPanel/DamageTextPool")), nullptr);

    g.StrongHero();
    const DamageSet gold0 = g.save().goldSet, addGold = p.addGold;
    const int grade = MainPanel::isRareEnemyBoolInt;
    const int stage0 = g.Stage();
    ASSERT_TRUE(g.Tap());
    static constexpr float kGrade[] = {0, 10, 100, 1000};
    EXPECT_EQ(g.save().goldSet, DC::CalcPlus(gold0, DC::CalcBairitu(addGold, kGrade[grade])));
    EXPECT_EQ(g.save().zakoGekihaCount + g.save().rareGekihaCount + g.save().superRareGekihaCount, 1);
    EXPECT_EQ(g.Stage(), stage0 + 1);
    EXPECT_FALSE(MainPanel::isTapEnable);
    EXPECT_TRUE(p.anim->GetBool("isDeath"));
    EXPECT_EQ(MainPanel::isRareEnemyBoolInt, 0);
    // A grown opponent is waiting: one step of growth on the map's row.
    const EnemyMaster& row = *p.enemyMaster;
    EXPECT_EQ(p.maxD, Grown(row, stage0 + 1));

    g.ClearSounds();
    const int taps = g.save().totalTapCount;
    g.Tap();
    EXPECT_EQ(g.Played("Sound/SE/2"), 1);
    EXPECT_EQ(g.save().totalTapCount, taps + 1);
    EXPECT_EQ(p.d, DamageSet{});

    g.Seconds(0.40);
    EXPECT_EQ(p.d, DamageSet{});
    EXPECT_EQ(p.anim->node().scale, (Vec2{0, 0}));  // the vanish clip has run
    g.Seconds(0.1);
    EXPECT_EQ(p.d, p.maxD);
    EXPECT_FALSE(MainPanel::isTapEnable);
    EXPECT_FALSE(p.anim->GetBool("isDeath"));
    g.Seconds(0.4);
    EXPECT_TRUE(MainPanel::isTapEnable);
    EXPECT_EQ(p.anim->node().scale, (Vec2{1, 1}));  // and the appear clip
}

TEST(BattleLoop, TheFiveHundredAndFirstTapOfANewRecordGivesFiveCrystals) {
    // Proves the crystal gift: it waits for tap 501 of a new record (disabled
    // taps count too), pops the item-get effect for 1.6 s and draws the next
    // threshold from [1000, 4000).
    BattleGame g("crystal");
    g.EnterBattle();
    for (int i = 0; i < 500; ++i) g.Tap();
    EXPECT_EQ(g.save().crystal, 0);
    g.ClearSounds();
    g.Tap();
    EXPECT_EQ(g.save().crystal, 5);
    EXPECT_EQ(g.save().tapCount, 0);
    EXPECT_GE(g.save().crystalGetCount, 1000);
    EXPECT_LT(g.save().crystalGetCount, 4000);
    EXPECT_EQ(g.Played("Sound/LongSE/0"), 1);
    EXPECT_TRUE(g.Active("BattleCanvas/MainPanel/ItemGetEffect"));
    g.Seconds(1.7);
    EXPECT_EQ(g.engine().Find("BattleCanvas/MainPanel/ItemGetEffect"), nullptr);
}

TEST(Stages, ResumingAtABossIndexStartsJustBeforeTheBoss) {
    // Proves SetNowStageEnemy: a saved index of 19 resumes at 18, shown as
    // "19/<MaxStage>", with 17 growth steps (index 9 is skipped); the boss
    // comes after that opponent's defeat, with its 10-second bar full.
    BattleGame g("resume19");
    g.save().stageNumberList[0] = 19;
    g.EnterBattle();
    MainPanel& p = g.panel();
    EXPECT_EQ(g.Stage(), 18);
    EXPECT_EQ(g.Text("BattleCanvas/Header/StageText"), "19/" + std::to_string(p.enemyMaster->MaxStage));
    EXPECT_EQ(p.maxD, Grown(*p.enemyMaster, 17));
    EXPECT_FALSE(MainPanel::isBossBattle);

    g.StrongHero();
    g.Tap();
    EXPECT_EQ(g.Stage(), 19);
    EXPECT_EQ(p.maxD, Grown(*p.enemyMaster, 17));  // no growth into a boss stage
    ASSERT_TRUE(g.StepUntil([] { return MainPanel::isBossBattle; }));
    EXPECT_EQ(g.Text("BattleCanvas/Header/TimeBG/TimeText"), "10.00");
    EXPECT_EQ(g.Text("BattleCanvas/Header/EnemyNameText"), p.enemyMaster->NameList_Boss[1]);
    EXPECT_TRUE(g.Active("BattleCanvas/Header/BossLoseButton"));
    EXPECT_EQ(p.maxD, DC::CalcBairitu(DC::CalcBairitu(Grown(*p.enemyMaster, 17), p.enemyMaster->BossRate), -0.0f));
}

TEST(Stages, ABossWhoseTimeRunsOutSaysTimeUpForAMoment) {
    // Proves the loss's feedback: when the clock of a stage boss runs out,
    // "Time up!" shows over the opponent as it leaves and goes again after
    // kTimeUpSeconds, while the next opponent is already there; giving up with
    // the button is no timeout and shows nothing.
    BattleGame g("timeup");
    g.save().stageNumberList[0] = 28;
    g.EnterBattle();
    const std::string timeUp = "BattleCanvas/MainPanel/TimeUp";
    EXPECT_FALSE(g.Active(timeUp));
    g.StrongHero();
    g.Tap();
    ASSERT_TRUE(g.StepUntil([] { return MainPanel::isBossBattle && MainPanel::isTapEnable; }));
    g.characters().HeroInit();  // weak again: the boss survives
    ASSERT_TRUE(g.StepUntil([] { return !MainPanel::isBossBattle; }, 11));
    EXPECT_TRUE(g.Active(timeUp));
    EXPECT_EQ(g.Text(timeUp + "/Text"), "Time up!");
    g.Seconds(MainPanel::kTimeUpSeconds - 0.2f);
    EXPECT_TRUE(g.Active(timeUp));
    g.Seconds(0.3f);
    EXPECT_FALSE(g.Active(timeUp));

    ASSERT_TRUE(g.StepUntil([] { return MainPanel::isTapEnable; }));
    ASSERT_TRUE(g.engine().Press("BattleCanvas/Header/BossBattleButton"));
    ASSERT_TRUE(g.StepUntil([] { return MainPanel::isBossBattle && MainPanel::isTapEnable; }));
    ASSERT_TRUE(g.engine().Press("BattleCanvas/Header/BossLoseButton"));
    g.Frames(2);
    EXPECT_FALSE(MainPanel::isBossBattle);
    EXPECT_FALSE(g.Active(timeUp));
}

TEST(Stages, ALostStageBossWaitsForATryAndComesBackAsStrongAsBefore) {
    // Proves the stage-boss loss and retry: the 10 s run only while taps act;
    // the loss leaves the index one lower with the try button shown; defeats
    // while waiting advance nothing; the try raises the index and builds the
    // boss again from the strength saved before the first try.
    BattleGame g("bosslose");
    g.save().stageNumberList[0] = 28;
    g.EnterBattle();
    MainPanel& p = g.panel();
    g.StrongHero();
    g.Tap();
    ASSERT_TRUE(g.StepUntil([] { return MainPanel::isBossBattle; }));
    EXPECT_FALSE(MainPanel::isTapEnable);
    g.Seconds(0.3);
    EXPECT_FLOAT_EQ(p.bossTimer, 10.0f);  // taps are not yet enabled: the clock stands
    const DamageSet bossHp = p.maxD, before = p.taihiD;
    g.characters().HeroInit();  // weak again: the boss survives
    ASSERT_TRUE(g.StepUntil([] { return !MainPanel::isBossBattle; }, 11));
    EXPECT_EQ(g.Stage(), 28);
    EXPECT_TRUE(p.isWaitBossBattle);
    EXPECT_EQ(p.maxD, before);
    ASSERT_TRUE(g.StepUntil([] { return MainPanel::isTapEnable; }));
    EXPECT_TRUE(g.Active("BattleCanvas/Header/BossBattleButton"));
    EXPECT_FALSE(g.Active("BattleCanvas/Header/BossLoseButton"));
    EXPECT_FALSE(g.Active("BattleCanvas/Header/TimeBG"));
    EXPECT_EQ(g.Text("BattleCanvas/Header/StageText"), "29/" + std::to_string(p.enemyMaster->MaxStage));

    g.StrongHero();
    g.Tap();
    EXPECT_EQ(g.Stage(), 28);
    EXPECT_EQ(p.maxD, before);
    ASSERT_TRUE(g.StepUntil([] { return MainPanel::isTapEnable; }));

    ASSERT_TRUE(g.engine().Press("BattleCanvas/Header/BossBattleButton"));
    g.Frames(1);
    EXPECT_EQ(g.Stage(), 29);
    ASSERT_TRUE(g.StepUntil([] { return MainPanel::isBossBattle; }));
    EXPECT_EQ(p.maxD, bossHp);
    EXPECT_FALSE(p.isWaitBossBattle);
}

TEST(AreaBoss, TapsHealUnderTheTapFlagAndALossPutsTheMapBack) {
    // Proves the area-boss fight: the warning and its sound, taps act 1.6 s
    // after the start, a tap heals a boss whose tap flag is 1 (full stays
    // full, blue number, no hit sound) unless skill 5 runs; losing on time
    // plays the battle music, counts an advertisement, shows an interstitial
    // and restores the ordinary opponent with the stage unchanged.
    BattleGame g("areaboss");
    g.EnterBattle();
    MainPanel& p = g.panel();
    BossMaster& row = g.cc().bossMasterTable.All()[0];
    row.ZokuseiList[5] = 1;
    const DamageSet ordinary = p.maxD;
    const int stage = g.Stage();
    g.ClearSounds();
    p.CreateAreaBoss(0);
    EXPECT_TRUE(g.Active("BattleCanvas/DangerPanel"));
    EXPECT_EQ(g.Played("Sound/LongSE/3"), 1);
    EXPECT_EQ(g.Text("BattleCanvas/Header/StageText"), "エリアボス");
    EXPECT_EQ(g.Text("BattleCanvas/Header/EnemyNameText"), row.NameList[1]);
    g.Seconds(1.5);
    EXPECT_FALSE(MainPanel::isTapEnable);
    g.Seconds(0.15);
    EXPECT_TRUE(MainPanel::isTapEnable);
    EXPECT_EQ(g.engine().Find("BattleCanvas/DangerPanel"), nullptr) << "a shown warning is removed, not kept hidden";

    g.ClearSounds();
    g.Tap();
    EXPECT_EQ(p.d, p.maxD);
    EXPECT_EQ(g.Played("Sound/SE/3") + g.Played("Sound/SE/4") + g.Played("Sound/SE/5"), 0);
    const TextWidget* shown = LastShown(g.engine().Find("BattleCanvas/MainPanel/DamageTextPool"));
    if (!shown) shown = LastShown(g.engine().Find("BattleCanvas/MainPanel/CriticalDamageTextPool"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->outlineColor, p.heelColor);
    g.skills().skillList[5].isUsing = true;
    g.Tap();
    EXPECT_TRUE(DC::CalcBool(p.maxD, p.d));
    g.skills().skillList[5].isUsing = false;

    g.ClearSounds();
    ASSERT_TRUE(g.StepUntil([] { return !MainPanel::isAreaBossBattle; }, row.LimitTime + 1));
    EXPECT_EQ(g.Played("Sound/BGM/0"), 1);
    EXPECT_EQ(g.save().koukokuAmount, 1);
    EXPECT_EQ(g.backend->adsImpl.interstitialsShown, 1);
    EXPECT_EQ(g.Stage(), stage);
    ASSERT_TRUE(g.StepUntil([] { return MainPanel::isTapEnable; }));
    EXPECT_EQ(p.maxD, ordinary);
    EXPECT_EQ(p.d, ordinary);
}

TEST(AreaBoss, ADefeatPaysItsGoldMarksTheWinAndOpensTheVictoryDialog) {
    // Proves the area-boss defeat: the row's gold is paid (abilities 0), the
    // win is marked under its BossNumber, the victory dialog gets the row and
    // the fight's duration, and the ordinary strength of the cleared map comes
    // back with its stage unchanged.
    BattleGame g("areabosswin");
    g.save().stageNumberList[0] = 30;  // area bosses are fought on cleared maps
    g.EnterBattle();
    int dialogRow = -1;
    float dialogTime = -1;
    Connection probe = g.cc().events.areaBossWon.ConnectScoped([&](int r, float t) {
        dialogRow = r;
        dialogTime = t;
    });
    MainPanel& p = g.panel();
    ASSERT_EQ(g.Stage(), p.enemyMaster->MaxStage);
    EXPECT_EQ(g.Text("BattleCanvas/Header/StageText"), "CLEAR!");
    const int n = 1;
    const BossMaster& row = *g.cc().bossMasterTable.Find(n);
    const DamageSet ordinary = p.maxD, gold0 = g.save().goldSet;
    p.CreateAreaBoss(n);
    ASSERT_TRUE(g.StepUntil([] { return MainPanel::isTapEnable; }));
    g.Seconds(1.0);
    g.StrongHero();
    g.Tap();
    EXPECT_FALSE(MainPanel::isAreaBossBattle);
    EXPECT_EQ(g.save().goldSet, DC::CalcPlus(gold0, row.goldSet));
    EXPECT_EQ(g.save().bossWinList[static_cast<size_t>(row.BossNumber)], 1);
    EXPECT_EQ(g.save().areaBossGekihaCount, 1);
    EXPECT_EQ(dialogRow, n);
    EXPECT_NEAR(dialogTime, 1.0f + 1.0f / 48, 0.05f);
    EXPECT_EQ(p.maxD, ordinary);
    EXPECT_EQ(g.Stage(), p.enemyMaster->MaxStage);
}

TEST(Restart, QuittingKeepsMapStageGoldAndCrystalsAndAddsThePlayTime) {
    // Proves the quit step and the saved record across runs: 90 s of play add
    // 90 to totalPlayTime, and the next start shows the same map, stage, gold
    // and crystals.
    BattleGame g("restart");
    g.EnterBattle();
    g.StrongHero();
    for (int i = 0; i < 5; ++i) {
        g.Tap();
        ASSERT_TRUE(g.StepUntil([] { return MainPanel::isTapEnable; }));
    }
    g.save().crystal = 15;
    const int stage = g.Stage();
    const DamageSet gold = g.save().goldSet;
    g.Seconds(90 - g.engine().time().realtimeSinceStartup);
    g.Restart();
    EXPECT_EQ(g.save().totalPlayTime, 90);
    g.EnterBattle();
    EXPECT_EQ(g.save().nowMapNumber, 0);
    EXPECT_EQ(g.Stage(), stage);
    EXPECT_EQ(g.save().goldSet, gold);
    EXPECT_EQ(g.save().crystal, 15);
    EXPECT_EQ(g.Text("BattleCanvas/Header/GoldText"), DC::CalcTani(gold).Str());
}

}  // namespace
}  // namespace qv::test
