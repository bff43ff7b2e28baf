// Reincarnation: the reset rule and the sequence from the hero menu's row.
#include "MenuFixture.h"
#include "model/Ability.h"
#include "model/Masters.h"
#include "ui/Tensei.h"

namespace qv::test {
namespace {

TEST(Tensei, ResetRule) {
    ModelState game;  // the rule saves, which asks the game whether this is its record
    SaveData sd;
    sd.preStageStone = 7;
    sd.stone = 3;
    sd.crystal = 44;
    sd.heroLevel = 250;
    sd.nowMapNumber = 6;
    sd.friendDataList[2] = FriendData{40, 1, 3};
    sd.skillDataList[1] = SkillData{5, 1234};
    sd.soubiDataList[9] = SoubiData{2, 4};
    sd.soubiSlotList = {9, -1, -10, -10, -10};
    sd.dropSoubiList[4] = 1;
    sd.stageNumberList[0] = 30;
    sd.stageNumberList[14] = 12;
    sd.bossWinList[3] = 1;
    TenseiDataReset(sd, 2.7f);
    EXPECT_EQ(DamageCalcMaster::CalcTani(sd.goldSet), "1.02 M");
    EXPECT_EQ(sd.stone, 10);
    EXPECT_EQ(sd.totalDragonStone, 7);
    EXPECT_EQ(sd.preStageStone, 0);
    EXPECT_EQ(sd.preStageCount, 1);
    EXPECT_EQ(sd.heroLevel, 1);
    EXPECT_EQ(sd.nowMapNumber, 0);
    EXPECT_EQ(*sd.friendDataList[2], (FriendData{0, 0, 3})) << "enhancement stays";
    EXPECT_EQ(*sd.skillDataList[1], (SkillData{0, 0}));
    EXPECT_EQ(*sd.soubiDataList[9], (SoubiData{2, 4}));
    EXPECT_EQ(sd.soubiSlotList[0], 9);
    EXPECT_EQ(sd.dropSoubiList[4], 0) << "map pick-ups can be taken again";
    EXPECT_EQ(sd.stageNumberList[0], 0);
    EXPECT_EQ(sd.stageNumberList[14], 5) << "the endless map starts at 5 per reincarnation";
    EXPECT_EQ(sd.mugenStageMax, 12);
    EXPECT_EQ(sd.bossWinList[3], 0);
    EXPECT_EQ(sd.crystal, 44);

    // Nothing to pay still reincarnates; the endless start stops at 90000.
    sd.preStageCount = 17999;
    TenseiDataReset(sd, 0);
    EXPECT_EQ(sd.stageNumberList[14], 90000);
    EXPECT_EQ(sd.stone, 10);
    EXPECT_EQ(DamageCalcMaster::CalcTani(sd.goldSet), "100 ");
    sd.preStageCount = 2000000000;
    TenseiDataReset(sd, 1e30f);  // a damaged record neither overflows nor spins
    EXPECT_EQ(sd.stageNumberList[14], 90000);
}

TEST(Tensei, SequenceFromTheHeroMenu) {
    MenuGame g("tensei-sequence");
    g.Enter();
    SaveData& sd = g.save();
    sd.bossWinList[3] = 1;
    sd.preStageStone = 6;
    sd.friendDataList[0]->friendLevel = 12;
    sd.heroLevel = 80;
    sd.stageNumberList[0] = 30;
    g.characters().Init();
    g.OpenMenu(0);
    ASSERT_TRUE(g.PressInList(0, "TenseiContent", "TenseiButton"));
    const std::string dialog = kDialogs + "/TenseiPanel";
    EXPECT_EQ(g.Text(dialog + "/Rewards/GoldAmountText"), "x 0");
    EXPECT_EQ(g.Text(dialog + "/Rewards/StoneAmountText"), "x 6");
    g.Seconds(0.3);
    Ability::totalAbilityList[kAbilityTenseiGold] = 2.7f;
    ASSERT_TRUE(g.Press(dialog + "/TenseiButton"));
    EXPECT_EQ(sd.preStageCount, 1);
    EXPECT_EQ(sd.stone, 6);
    EXPECT_EQ(DamageCalcMaster::CalcTani(sd.goldSet), "1.02 M");
    EXPECT_EQ(g.Text("BattleCanvas/Header/GoldText"), "1.02 M");
    EXPECT_FALSE(MainPanel::isTapEnable);
    EXPECT_FALSE(g.Active(kDialogs));
    EXPECT_TRUE(g.Active("BattleCanvas/TenseiEffect"));
    EXPECT_EQ(FooterPanel::nowOpenMenuNumber, -1);
    EXPECT_EQ(g.Text(Menu(0) + "/List/Content/HeroContent/LevelText"), "Lv.1");
    EXPECT_FALSE(g.Pressable(Menu(0) + "/List/Content/TenseiContent/TenseiButton"));

    g.Seconds(1.1);
    EXPECT_TRUE(g.engine().scenes().IsLoaded("Map0"));
    EXPECT_TRUE(g.Active("BattleCanvas/TenseiEffect"));
    g.Seconds(1.5);
    EXPECT_FALSE(g.Active("BattleCanvas/TenseiEffect"));
    EXPECT_TRUE(g.StepUntil([] { return MainPanel::isTapEnable; }));
    EXPECT_EQ(sd.stageNumberList[0], 0);
}

TEST(Tensei, DuringAnAreaBossFightTheNewRunMeetsMapZerosFirstOpponent) {
    // Proves that reincarnating from the hero menu in the middle of an area-boss
    // fight ends that fight: once the fight's time would have run out, map 0
    // still shows its own first opponent, not the previous map's one from
    // before the fight (which left a new run facing an opponent it could not fell).
    MenuGame g("tensei-areaboss");
    g.Enter();
    SaveData& sd = g.save();
    sd.bossWinList[3] = 1;
    sd.nowMapNumber = 3;
    sd.stageNumberList[3] = 50;
    g.cc().mainPanel->Init();
    MainPanel& p = *g.cc().mainPanel;
    p.CreateAreaBoss(3);
    ASSERT_TRUE(g.StepUntil([] { return MainPanel::isTapEnable; }));
    ASSERT_TRUE(MainPanel::isAreaBossBattle);
    g.OpenMenu(0);
    ASSERT_TRUE(g.PressInList(0, "TenseiContent", "TenseiButton"));
    g.Seconds(0.3);
    ASSERT_TRUE(g.Press(kDialogs + "/TenseiPanel/TenseiButton"));
    ASSERT_TRUE(g.StepUntil([] { return MainPanel::isTapEnable; }));
    EXPECT_FALSE(MainPanel::isAreaBossBattle);
    EXPECT_FALSE(g.Active("BattleCanvas/Footer/FooterBar/Bar/AreaBossTextBG"));
    g.Seconds(g.cc().bossMasterTable.All()[3].LimitTime + 1);
    const EnemyMaster& map0 = g.cc().enemyMasterTable.All()[0];
    EXPECT_EQ(sd.nowMapNumber, 0);
    EXPECT_EQ(p.maxD, DamageSet(map0.HpRate, map0.HpAmount));
    EXPECT_EQ(g.backend->adsImpl.interstitialsShown, 0) << "an abandoned fight is no lost fight";
}

}  // namespace
}  // namespace qv::test
