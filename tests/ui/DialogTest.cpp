// The dialog host and the boss dialogs.
#include "MenuFixture.h"
#include "model/Ability.h"
#include "model/Masters.h"

namespace qv::test {
namespace {

const std::string kBoss = kDialogs + "/BossPanel";
const std::string kWin = kDialogs + "/BossWinPanel";

// While the map is uncleared the panel opens for reading, but its fight button is dead.
TEST(Dialogs, BossPanelOnAMapNotYetCleared) {
    MenuGame g("dialog-boss");
    g.Enter();
    const BossMaster& row = g.cc().bossMasterTable.All()[0];
    // A cut of 150 percent is beyond the limit, so the panel must show it held at 99.9.
    Ability::totalAbilityList[kAbilityAreaBossHpCut] = 150;
    Ability::totalAbilityList[kAbilityAreaBossTime] = 5;
    g.dialogs().OpenBossPanel(0);
    g.Frames(1);
    EXPECT_TRUE(g.Active(kBoss));
    EXPECT_EQ(g.Text(kBoss + "/StartButton/Text"), "Still impossible");
    EXPECT_FALSE(g.Pressable(kBoss + "/StartButton"));
    // The panel prints the uncut hit points and puts the cut in brackets behind them, so the
    // expected figure comes straight from the table row.
    const std::string hp(DamageCalcMaster::CalcTani(DamageSet(row.HpRate, row.HpAmount)).View());
    const std::string map = g.cc().enemyMasterTable.All()[0].NameList_Map[1];
    char limit[32];
    // %g drops trailing zeros, so a whole number of seconds appears without a decimal point.
    std::snprintf(limit, sizeof limit, "%g", row.LimitTime);
    EXPECT_EQ(g.Text(kBoss + "/StatusText"), map + "\n" + hp + "(-99.9%)\n" + limit + "s(+5)");
    EXPECT_EQ(g.Sprite(kBoss + "/BossImage"), "AreaBoss/" + std::to_string(row.BossNumber));

    // The background refuses the close for 0.4 s.
    g.Seconds(0.3);
    // The point lies on the background, outside the panel. The first touch comes about 0.3 s after
    // opening and is refused; the second comes after 0.45 s and closes the whole host.
    g.TouchAt({20, 20});
    EXPECT_TRUE(g.Active(kBoss));
    g.Seconds(0.15);
    g.TouchAt({20, 20});
    EXPECT_FALSE(g.Active(kDialogs));

    // With no bonus the bracketed parts disappear altogether instead of showing a zero.
    Ability::totalAbilityList[kAbilityAreaBossHpCut] = 0;
    Ability::totalAbilityList[kAbilityAreaBossTime] = 0;
    g.dialogs().OpenBossPanel(0);
    EXPECT_EQ(g.Text(kBoss + "/StatusText"), map + "\n" + hp + "\n" + limit + "s");
}

TEST(Dialogs, BossPanelStartsTheFightOnAClearedMap) {
    MenuGame g("dialog-boss-start");
    g.Enter();
    // A map counts as cleared once its stage number reaches MaxStage. The clear is recorded for
    // map 0 while the panel opens for boss 1, so the two numbers are separate things.
    g.save().stageNumberList[0] = g.cc().enemyMasterTable.All()[0].MaxStage;
    g.dialogs().OpenBossPanel(1);
    g.Frames(1);
    EXPECT_EQ(g.Text(kBoss + "/StartButton/Text"), "BATTLE");
    ASSERT_TRUE(g.Press(kBoss + "/StartButton"));
    // The choice reaches the battle through static members: one says that an area boss is fought,
    // the other which row of the table it is.
    EXPECT_TRUE(MainPanel::isAreaBossBattle);
    EXPECT_EQ(BossPanel::bossTableNumber, 1);
    EXPECT_TRUE(g.Active(kFooter + "/Bar/AreaBossTextBG"));
    EXPECT_FALSE(g.Active(kDialogs));
}

TEST(Dialogs, TwoOpenDialogsCloseTogether) {
    MenuGame g("dialog-two");
    g.Enter();
    g.save().friendDataList[0]->friendLevel = 1;
    g.dialogs().OpenBossPanel(0);
    g.dialogs().OpenFriendStatusPanel(0);
    g.Frames(1);
    EXPECT_TRUE(g.Active(kBoss));
    EXPECT_TRUE(g.Active(kDialogs + "/FriendStatusPanel"));
    // The panels share one host and one background, so a single close has to switch off both of
    // them along with the background.
    g.dialogs().CloseDialogPanel();
    EXPECT_FALSE(g.Active(kBoss));
    EXPECT_FALSE(g.Active(kDialogs + "/FriendStatusPanel"));
    EXPECT_FALSE(g.Active(kDialogs + "/PanelBG"));
}

TEST(Dialogs, BossWithoutDropsShowsEmptyFramesAndPaysOnlyStones) {
    MenuGame g("dialog-nodrops");
    g.Enter();
    BossMaster& row = g.cc().bossMasterTable.All()[2];
    // -1 marks an empty drop slot.
    row.DropList.fill(-1);
    g.dialogs().OpenBossPanel(2);
    // The five frames stay in place without drops; they show the empty picture and hide the item
    // image.
    for (int i = 0; i < 5; ++i) {
        const std::string drop = kBoss + "/Drops/Drop" + std::to_string(i);
        EXPECT_EQ(g.Sprite(drop), "UI/frame_empty");
        EXPECT_FALSE(g.Active(drop + "/Image"));
    }
    g.dialogs().CloseDialogPanel();
    // Drops are drawn by chance, so one win would prove little; twenty in a row must all come
    // without an item. The stones are exact: after win 3 the record holds 3 x StoneAmount.
    for (int win = 1; win <= 20; ++win) {
        g.dialogs().OpenBossWinPanel(2, 12.345f);
        EXPECT_FALSE(g.Active(kWin + "/GetBG0"));
        EXPECT_EQ(g.save().preStageStone, win * row.StoneAmount);
        g.dialogs().CloseDialogPanel();
    }
    // The time is rounded to two decimals, 12.345 to 12.35. Closing only hides the panel, so the
    // text of the last win can still be read.
    EXPECT_EQ(g.Text(kWin + "/GekihaTimeText"), "12.35s");
    EXPECT_FALSE(g.Active(kWin + "/GetBG1")) << "fragments are not enabled yet";
}

TEST(Dialogs, BossWinPanelRaisesTheDrawnEquipment) {
    MenuGame g("dialog-drop");
    g.Enter();
    BossMaster& row = g.cc().bossMasterTable.All()[0];
    // With item 4 in every slot it does not matter which slot is drawn, and its level alone counts
    // the drops.
    row.DropList.fill(4);
    int shown = 0;
    for (int win = 0; win < 40; ++win) {
        g.dialogs().OpenBossWinPanel(0, 3);
        shown += g.Active(kWin + "/GetBG0");
        g.dialogs().CloseDialogPanel();
    }
    // Each drop shown raises the level by exactly one, so the panel and the record must agree.
    EXPECT_EQ(g.save().soubiDataList[4]->level, shown);
    // Nine in ten of 40 wins is 36 on average; the bounds leave room for chance, and the upper one
    // asks for at least one win without an item.
    EXPECT_GT(shown, 25) << "nine wins in ten give the item";
    EXPECT_LT(shown, 40);
}

TEST(Dialogs, BossCardHitPointsAndButtons) {
    MenuGame g("dialog-card");
    g.Enter();
    g.cc().enemyMasterTable.All()[3].TaisenBossHpRate = 2.7f;
    BossStatusPrefab* card = CreateBossStatusPrefab(g.engine());
    ASSERT_NE(card, nullptr);
    // The fragment count is handed in, not read from the record: the card shows 4 although the
    // test saved none.
    card->Init(false, 3, 4);
    EXPECT_EQ(g.Text("BattleCanvas/BossStatusPrefab/Card/HpText"), "3000(+248)");
    EXPECT_EQ(g.Text("BattleCanvas/BossStatusPrefab/Card/KakeraText"), "x 4");
    EXPECT_TRUE(g.Active("BattleCanvas/BossStatusPrefab/Card/SelectButton"));
    EXPECT_FALSE(g.Active("BattleCanvas/BossStatusPrefab/Card/TaisenStartButton"));
    // Choosing the boss writes it to the record and takes the button away on the same card, with
    // no new Init.
    ASSERT_TRUE(g.Press("BattleCanvas/BossStatusPrefab/Card/SelectButton"));
    EXPECT_EQ(g.save().setBossNumber, 3);
    EXPECT_FALSE(g.Active("BattleCanvas/BossStatusPrefab/Card/SelectButton"));

    // An area boss: a = HpRate + 1, 3000 a + 10000 and 54 a per fragment.
    g.cc().bossMasterTable.All()[1].HpRate = 2;
    // Boss 101 is row 1 of the area bosses. Its rate of 2 gives a = 3, so the base is 3000 x 3 +
    // 10000 = 19000 and the bonus for 5 fragments is 54 x 3 x 5 = 810.
    EXPECT_EQ(BossStatusPrefab::TaisenHp(101, 5).base, 19000);
    EXPECT_EQ(BossStatusPrefab::TaisenHp(101, 5).bonus, 810);
    // An opponent's card while a PvP battle has begun has no start button.
    g.save().isTaisenEndBoolInt = 1;
    // Init may run again on a living card; here it turns the player's own card into an opponent's.
    card->Init(true, 101, 0);
    EXPECT_FALSE(g.Active("BattleCanvas/BossStatusPrefab/Card/TaisenStartButton"));
    EXPECT_FALSE(g.Active("BattleCanvas/BossStatusPrefab/Card/SelectButton"));
    ASSERT_TRUE(g.Press("BattleCanvas/BossStatusPrefab/Card/CloseButton"));
    EXPECT_EQ(g.engine().Find("BattleCanvas/BossStatusPrefab"), nullptr);
}

TEST(Dialogs, ABossRowThatDoesNotExistOpensNothing) {
    // Neither the boss dialog nor the victory dialog dims the screen for a
    // boss the table does not have.
    MenuGame g("dialog-no-row");
    g.Enter();
    // An index past the end of the table whatever its size. The row has to be looked up before the
    // host is switched on, or the screen would stay dimmed with no panel to close.
    const int missing = static_cast<int>(g.cc().bossMasterTable.All().size()) + 5;
    g.dialogs().OpenBossPanel(missing);
    g.Frames(1);
    EXPECT_FALSE(g.Active(kDialogs));
    g.dialogs().OpenBossWinPanel(missing, 12.0f);
    g.Frames(1);
    EXPECT_FALSE(g.Active(kDialogs));
    EXPECT_FALSE(g.Active(kWin));
}

}  // namespace
}  // namespace qv::test
