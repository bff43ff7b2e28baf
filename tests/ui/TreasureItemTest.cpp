// Menu 4 (treasures: the draw and level-ups) and menu 5 (items for crystals).
#include <set>

#include "MenuFixture.h"
#include "model/Masters.h"

namespace qv::test {
namespace {

using DC = DamageCalcMaster;

const std::string kGet = Menu(4) + "/Top/GetButton";
const std::string kGetDialog = kDialogs + "/HihouGetPanel";
// Row i shows treasure i: the level test reads Row0 against hihouMasterTable.All()[0] and
// hihouDataList[0].
std::string HihouRow(int i) { return Menu(4) + "/List/Content/Row" + std::to_string(i); }

TEST(Treasures, DrawPricesGrowAsSquaresPlusOneAndNeverRepeat) {
    MenuGame g("hihou-draw");
    g.Enter();
    g.OpenMenu(4);
    const int rows = static_cast<int>(g.cc().hihouMasterTable.Size());
    EXPECT_EQ(g.Text(Menu(4) + "/Top/GetHihouAmountText"), "0/" + std::to_string(rows));
    EXPECT_TRUE(g.Active(kGet));
    EXPECT_FALSE(g.Pressable(kGet)) << "no stones: shown but not pressable";

    // Indexes found with a level after the draws. A set drops repeats, so four draws end in four
    // entries only if each one gave a different treasure.
    std::set<int> owned;
    int spent = 0;
    // With n treasures owned the next draw costs n * n + 1, so the four passes start from 0, 1, 2
    // and 3 owned and ask 1, 2, 5 and 10.
    for (int price : {1, 2, 5, 10}) {
        g.save().stone = price;  // exactly the price is enough
        g.Refresh();
        EXPECT_EQ(g.Text(kGet + "/NeedStoneText"), std::to_string(price));
        ASSERT_TRUE(g.Pressable(kGet)) << price;
        ASSERT_TRUE(g.Press(kGet));
        EXPECT_EQ(g.save().stone, 0);
        spent += price;
        ASSERT_TRUE(g.Active(kGetDialog));
        // The result stays up for 2.1 s before the background closes it.
        g.Seconds(2.0);
        EXPECT_FALSE(g.dialogs().BackgroundPressable());
        g.Seconds(0.15);
        EXPECT_TRUE(g.dialogs().BackgroundPressable());
        ASSERT_TRUE(g.Press(kGetDialog + "/CloseButton"));
        for (int i = 0; i < rows; ++i)
            if (g.save().hihouDataList[static_cast<size_t>(i)]->level != 0) owned.insert(i);
    }
    EXPECT_EQ(owned.size(), 4u) << "a draw gave a treasure already owned";
    EXPECT_EQ(spent, 18);

    // With one treasure left the draw grants exactly that one; then the button goes.
    for (int i = 0; i < rows; ++i) g.save().hihouDataList[static_cast<size_t>(i)]->level = i == 7 ? 0 : 1;
    // Covers the last draw while at most 316 treasures are owned, since 316 * 316 + 1 = 99857. Row
    // 7 was left at level 0, so the table needs eight rows or more.
    g.save().stone = 100000;
    g.Refresh();
    ASSERT_TRUE(g.Press(kGet));
    EXPECT_EQ(g.save().hihouDataList[7]->level, 1);
    EXPECT_FALSE(g.Active(kGet));
}

TEST(Treasures, LevelUpPriceAndBonusFollowTheLevel) {
    MenuGame g("hihou-level");
    g.Enter();
    HihouMaster& h = g.cc().hihouMasterTable.All()[0];
    // h refers to the table entry itself, so the texts below rest on this value: 0.05 shows 5% at
    // level 1 and 10% at level 2.
    h.HihouBonus = 0.05f;
    g.save().hihouDataList[0]->level = 1;
    // Exactly the price at level 1. Nothing is left for the 4 stones asked at level 2, which is
    // why the button ends up not pressable.
    g.save().stone = 2;
    g.OpenMenu(4);
    EXPECT_EQ(g.Text(HihouRow(0) + "/HihouBonusText"), "Benefit of Treasures +5%");
    EXPECT_EQ(g.Text(HihouRow(0) + "/LevelUpButton/NeedAmountText"), "2");
    EXPECT_EQ(g.Text(kMenus + "/TopBar/LeftText"), "5%");
    ASSERT_TRUE(g.PressInList(4, "Row0", "LevelUpButton"));
    EXPECT_EQ(g.save().stone, 0);
    EXPECT_EQ(g.save().hihouDataList[0]->level, 2);
    EXPECT_EQ(g.save().hihouDataList[0]->showBoolInt, 2);
    EXPECT_EQ(g.Text(HihouRow(0) + "/HihouBonusText"), "Benefit of Treasures +10%");
    EXPECT_EQ(g.Text(HihouRow(0) + "/LevelUpButton/NeedAmountText"), "4");
    EXPECT_FALSE(g.Pressable(HihouRow(0) + "/LevelUpButton"));
    // A bonus that is not whole is truncated.
    EXPECT_EQ(HihouContent::BonusPercent(0.033f, 1), 3);
    // A product that is whole must not lose one to the truncation: 0.05 * 4 gives 20, not 19.
    EXPECT_EQ(HihouContent::BonusPercent(0.05f, 4), 20);
    EXPECT_EQ(HihouContent::LevelUpPrice(4, 20), 8);
}

TEST(Items, PricesAtLeastAndTheGoldOfferFollowsTheHero) {
    MenuGame g("items");
    g.Enter();
    g.OpenMenu(5);
    const auto price = FooterMenu5::kUseAmounts;
    const std::string gold = Menu(5) + "/Content/Item0";
    g.save().crystal = price[0] - 1;
    g.Refresh();
    EXPECT_FALSE(g.Pressable(gold + "/UseButton"));
    EXPECT_EQ(g.Text(gold + "/UseButton/PriceText"), std::to_string(price[0]));

    g.save().crystal = price[0];
    g.Refresh();
    // Taken before the purchase and before the hero's level changes, because it serves twice: as
    // the gold that must arrive and as the old offer the later text must differ from.
    const DamageSet offer = DC::CalcBairitu(g.characters().heroGoldSet, 170);
    EXPECT_EQ(g.Text(gold + "/GoldAmountText"), DC::CalcTani(offer).Str());
    const DamageSet before = g.save().goldSet;
    ASSERT_TRUE(g.Press(gold + "/UseButton"));
    EXPECT_EQ(g.save().crystal, 0);
    EXPECT_EQ(g.save().goldSet, DC::CalcPlus(before, offer));
    EXPECT_FALSE(g.Pressable(gold + "/UseButton")) << "the refresh disables what is no longer affordable";

    // A hero level later the offer is higher.
    g.save().heroLevel += 10;
    // The expected offer comes from heroGoldSet, so the hero is set up again before the texts are
    // refreshed.
    g.characters().HeroInit();
    g.Refresh();
    EXPECT_NE(g.Text(gold + "/GoldAmountText"), DC::CalcTani(offer).Str());

    // Skill refresh ends every cool-down; the draw grants one item with its popup.
    g.skills().skillList[2].isWaiting = true;
    g.skills().skillList[2].waitTimer = 100;
    // Pays for both items below with nothing over: the first leaves price[2], the second 0.
    g.save().crystal = price[1] + price[2];
    g.Refresh();
    ASSERT_TRUE(g.Press(Menu(5) + "/Content/Item1/UseButton"));
    EXPECT_FALSE(g.skills().skillList[2].isWaiting);
    EXPECT_EQ(g.skills().skillList[2].waitTimer, 0);
    ASSERT_TRUE(g.Press(Menu(5) + "/Content/Item2/UseButton"));
    EXPECT_EQ(g.save().crystal, 0);
    // Sums the whole list, an empty entry counting 0, so a total of 1 means one item gained one
    // level.
    int levels = 0;
    for (auto& s : g.save().soubiDataList) levels += s ? s->level : 0;
    EXPECT_EQ(levels, 1);
    EXPECT_TRUE(g.Active("BattleCanvas/SoubiGetPrefab"));
}

}  // namespace
}  // namespace qv::test
