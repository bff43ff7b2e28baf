// Menu 1: the friend rows, the switch, and enhancement in the friend dialog.
#include "MenuFixture.h"
#include "model/Masters.h"

namespace qv::test {
namespace {

using DC = DamageCalcMaster;

// Checks the friend list and the enhancement dialog by pressing their buttons and comparing the
// captions, sprites and the save record. Tests that need a hired friend write friendLevel into the
// record, run the characters' Init so that they follow it, and only then open the menu. The first
// test instead hires through the button, then fills in the remaining levels and refreshes the
// list.
std::string Row(int i) { return Menu(1) + "/List/Content/Row" + std::to_string(i); }
const std::string kDialog = kDialogs + "/FriendStatusPanel";

TEST(FriendsMenu, OnlyTheNextFriendToHireBelowTheHiredOnes) {
    MenuGame g("friends-rows");
    g.Enter();
    g.OpenMenu(1);
    EXPECT_TRUE(g.Active(Row(0)));
    EXPECT_FALSE(g.Active(Row(1)));
    EXPECT_EQ(g.Text(kMenus + "/TopBar/RightText"), "0 ");
    EXPECT_EQ(g.Text(Row(0) + "/LevelText"), "Lv.0");
    EXPECT_FALSE(g.Active(Row(0) + "/OnOffButton")) << "an unhired friend has no switch";

    g.Gold(30, 1);
    g.Refresh();
    EXPECT_TRUE(g.Active(Tab(1) + "/New"));
    // Hiring is the level-up button pressed at level 0. It takes the friend to level 1, which
    // brings up the switch and the next friend's row.
    ASSERT_TRUE(g.PressInList(1, "Row0", "LevelUpButton"));
    EXPECT_EQ(g.save().friendDataList[0]->friendLevel, 1);
    EXPECT_TRUE(g.Active(Row(0) + "/OnOffButton"));
    EXPECT_TRUE(g.Active(Row(1)));
    EXPECT_FALSE(g.Active(Row(2)));
    EXPECT_NE(g.Text(kMenus + "/TopBar/RightText"), "0 ");

    // Every friend hired: the last row is the last friend, nothing more.
    const int rows = static_cast<int>(g.cc().friendMasterTable.Size());
    for (int i = 0; i < rows; ++i) g.save().friendDataList[static_cast<size_t>(i)]->friendLevel = 1;
    g.Refresh();
    EXPECT_TRUE(g.ShownInList(1, "Row" + std::to_string(rows - 1)));
    // Rows match the master table one to one, so with everyone hired there is no node after the
    // last friend.
    EXPECT_EQ(g.engine().Find(Row(rows)), nullptr);
}

TEST(FriendsMenu, SwitchTurnsAFriendOffAndOn) {
    MenuGame g("friends-switch");
    g.Enter();
    g.save().friendDataList[0]->friendLevel = 5;
    g.characters().Init();
    g.OpenMenu(1);
    ASSERT_TRUE(g.PressInList(1, "Row0", "OnOffButton"));
    // The flag reads inverted: 1 means switched off and 0 switched on.
    EXPECT_EQ(g.save().friendDataList[0]->isEnableBoolInt, 1);
    EXPECT_EQ(g.Text(Row(0) + "/OnOffButton/OnOffText"), "OFF");
    EXPECT_TRUE(g.Active(Row(0) + "/FriendImage/OffImage"));
    ASSERT_TRUE(g.PressInList(1, "Row0", "OnOffButton"));
    EXPECT_EQ(g.save().friendDataList[0]->isEnableBoolInt, 0);
    EXPECT_EQ(g.Text(Row(0) + "/OnOffButton/OnOffText"), "ON");
    EXPECT_FALSE(g.Active(Row(0) + "/FriendImage/OffImage"));
}

TEST(FriendsMenu, EnhancementCostsKPlusTenCrystalsUpToTheTop) {
    MenuGame g("friends-kyoka");
    g.Enter();
    FriendData& f = *g.save().friendDataList[0];
    f.friendLevel = 1;
    // Level 19 sits just below a frame change: it still has frame 0, level 20 gets frame 1 and
    // level 100 frame 3.
    f.kyokaLevel = 19;
    g.characters().Init();
    g.OpenMenu(1);
    g.save().crystal = 29;  // exactly the price of the 20th level
    ASSERT_TRUE(g.PressInList(1, "Row0", "FriendImage"));
    ASSERT_TRUE(g.Active(kDialog));
    const auto& frames = g.cc().rareFrameImageList;
    EXPECT_EQ(g.engine().Find(kDialog + "/FriendImage/RareFrame")->image->sprite, frames[0].path);
    // The rate is 100 % per enhancement level, so 19 levels read 1900. The price is the level plus
    // ten, 19 + 10 = 29.
    EXPECT_EQ(g.Text(kDialog + "/KyokaBG/FriendRateText"), "x 1900 %");
    EXPECT_EQ(g.Text(kDialog + "/KyokaBG/KyokaButton/NeedAmountText"), "x 29");
    EXPECT_EQ(g.Text(kDialog + "/KyokaAmountText"), "+19");
    g.Seconds(0.5);
    ASSERT_TRUE(g.Press(kDialog + "/KyokaBG/KyokaButton"));
    EXPECT_EQ(f.kyokaLevel, 20);
    EXPECT_EQ(g.save().crystal, 0);
    EXPECT_EQ(g.engine().Find(kDialog + "/FriendImage/RareFrame")->image->sprite, frames[1].path);
    // The purchase used up all 29 crystals, so the next level, at 30, cannot be paid.
    EXPECT_FALSE(g.Pressable(kDialog + "/KyokaBG/KyokaButton"));

    f.kyokaLevel = 100;
    // Plenty of crystals, so the missing button can only come from the top level and not from the
    // price. CheckContent redraws the open dialog after the direct write.
    g.save().crystal = 1000;
    g.dialogs().friendPanel->CheckContent();
    EXPECT_EQ(g.Text(kDialog + "/KyokaAmountText"), "+MAX");
    EXPECT_FALSE(g.Active(kDialog + "/KyokaBG/KyokaButton"));
    EXPECT_EQ(g.engine().Find(kDialog + "/FriendImage/RareFrame")->image->sprite, frames[3].path);
}

TEST(FriendsMenu, DamagePerSecondDividesBySpeed) {
    MenuGame g("friends-dps");
    g.Enter();
    g.save().friendDataList[1]->friendLevel = 3;
    // Friend 0 is hired too, because the list goes down only to the next friend to hire and row 1
    // has to be among the hired ones.
    g.save().friendDataList[0]->friendLevel = 3;
    g.characters().Init();
    g.OpenMenu(1);
    const FriendMaster& row = g.cc().friendMasterTable.All()[1];
    // CalcBairitu adds the given share of the value to itself, so a negative share reduces it.
    // With a Speed of 2 the share is -(1 - 1/2) = -0.5, which leaves half the damage, the same as
    // dividing by 2.
    const DamageSet dps = DC::CalcBairitu(g.characters().CalcFriendDamage(1), -(1.0f - 1.0f / row.Speed));
    EXPECT_EQ(g.Text(Row(1) + "/DamageText"), DC::CalcTani(dps).Str());
}

}  // namespace
}  // namespace qv::test
