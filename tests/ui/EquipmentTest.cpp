// Menu 2: slots, wearing, the obtained popup, the stock and the list height.
#include "MenuFixture.h"
#include "model/Ability.h"
#include "model/Masters.h"

namespace qv::test {
namespace {

// Drives the equipment menu, the stock button and the obtained popup in a running game and
// compares the widgets with the save record. Each test starts its own MenuGame and writes levels,
// counts or table values straight into the data. A press, an opened menu or Refresh then carries
// them to the widgets, so a write made while the menu is open needs a Refresh before the widgets
// are read. Slot and Row build the node paths that the checks share.
std::string Slot(int i) { return Menu(2) + "/Slots/Slot" + std::to_string(i); }
std::string Row(int i) { return Menu(2) + "/List/Content/Row" + std::to_string(i); }
const std::string kStock = "BattleCanvas/Header/SoubiStok";

TEST(Equipment, NewRecordHasSlotZeroOpenAndTheOthersLocked) {
    MenuGame g("soubi-slots");
    g.Enter();
    g.OpenMenu(2);
    Node* slot0 = g.engine().Find(Slot(0));
    EXPECT_EQ(slot0->size, (Vec2{158, 100}));
    EXPECT_FALSE(g.Pressable(Slot(0))) << "the selected slot is not pressable";
    EXPECT_EQ(slot0->image->color, FooterMenu2::selectColor);
    for (int i = 1; i < 5; ++i) {
        EXPECT_TRUE(g.Active(Slot(i) + "/DisableImage")) << i;
        EXPECT_EQ(g.Text(Slot(i) + "/DisableImage/DisableText"),
                  "Reincarnation\n" + std::to_string(FooterMenu2::kKaihouAmounts[static_cast<size_t>(i)]));
        EXPECT_FALSE(g.Pressable(Slot(i)));
    }
    // A slot whose count is reached opens at the next refresh.
    g.save().preStageCount = FooterMenu2::kKaihouAmounts[1];
    // The count equals slot 1's amount exactly, so reaching the amount is enough. Slot 2 must stay
    // locked at that same count.
    g.Refresh();
    // In this list -1 is an open, empty slot and -10 a locked one. Wearing stores the item's
    // index, so 0 is a worn item and not "none".
    EXPECT_EQ(g.save().soubiSlotList[1], -1);
    EXPECT_FALSE(g.Active(Slot(1) + "/DisableImage"));
    EXPECT_TRUE(g.Pressable(Slot(1)));
    EXPECT_EQ(g.engine().Find(Slot(1))->size, (Vec2{158, 90}));
    EXPECT_EQ(g.save().soubiSlotList[2], -10);
}

TEST(Equipment, WearingInAFullSlotTakesTheOtherItemOff) {
    MenuGame g("soubi-wear");
    g.Enter();
    // A level above 0 makes an item owned. The two levels differ so that the slot's LevelText
    // tells which item it holds.
    g.save().soubiDataList[0]->level = 1;
    g.save().soubiDataList[1]->level = 2;
    g.OpenMenu(2);
    ASSERT_TRUE(g.PressInList(2, "Row0"));
    EXPECT_EQ(g.save().soubiSlotList[0], 0);
    EXPECT_FALSE(g.Pressable(Row(0)));
    EXPECT_EQ(g.engine().Find(Row(0))->image->color, FooterMenu2::selectColor);
    // Wearing moves the new-badge state straight to 2, without the menu having to be left first.
    EXPECT_EQ(g.save().soubiDataList[0]->showBoolInt, 2);
    EXPECT_EQ(g.Text(Slot(0) + "/LevelText"), "Lv.1");

    ASSERT_TRUE(g.PressInList(2, "Row1"));
    EXPECT_EQ(g.save().soubiSlotList[0], 1);
    EXPECT_TRUE(g.Pressable(Row(0))) << "the item taken off can be worn again";
    EXPECT_EQ(g.engine().Find(Row(0))->image->color, FooterMenu2::miSoubiColor);
    EXPECT_FALSE(g.Pressable(Row(1)));
    EXPECT_EQ(g.Text(Slot(0) + "/LevelText"), "Lv.2");
    // Only worn items count: item 1's ability, not item 0's.
    const SoubiMaster& s1 = g.cc().soubiMasterTable.All()[1];
    // The totals are static and indexed by ability number, so the entry is found through item 1's
    // master row.
    EXPECT_GT(Ability::totalAbilityList[static_cast<size_t>(s1.AbilityNumber)], 0.0f);
}

TEST(Equipment, StockTakesItemsOldestFirstWithTheirPopup) {
    MenuGame g("soubi-stock");
    g.Enter();
    EXPECT_FALSE(g.Active(kStock));
    SoubiStok& stock = *SoubiStok::s_soubiStok;
    // The duplicate comes first and the other item last, so the three presses must give item 3 as
    // new, item 3 at level 2, then item 5.
    stock.GetSoubiStok(3);
    stock.GetSoubiStok(3);
    stock.GetSoubiStok(5);
    EXPECT_TRUE(g.Active(kStock));
    EXPECT_EQ(g.Text(kStock + "/AmountText"), "3");

    ASSERT_TRUE(g.Press(kStock));
    EXPECT_TRUE(g.Active("BattleCanvas/SoubiGetPrefab/Child/New")) << "first copy: new";
    EXPECT_EQ(g.save().soubiDataList[3]->level, 1);
    EXPECT_EQ(g.Text(kStock + "/AmountText"), "2");
    // Its background closes it only after 0.3 s.
    EXPECT_FALSE(g.Pressable("BattleCanvas/SoubiGetPrefab/Background"));
    g.Seconds(0.35);
    ASSERT_TRUE(g.Press("BattleCanvas/SoubiGetPrefab/Background"));
    // Closing removes the popup's node instead of hiding it, so the next press decides the New
    // mark afresh.
    EXPECT_EQ(g.engine().Find("BattleCanvas/SoubiGetPrefab"), nullptr);

    ASSERT_TRUE(g.Press(kStock));
    EXPECT_FALSE(g.Active("BattleCanvas/SoubiGetPrefab/Child/New")) << "a duplicate is not new";
    EXPECT_EQ(g.save().soubiDataList[3]->level, 2);
    g.Seconds(0.35);
    ASSERT_TRUE(g.Press("BattleCanvas/SoubiGetPrefab/Background"));
    ASSERT_TRUE(g.Press(kStock));
    EXPECT_EQ(g.save().soubiDataList[5]->level, 1);
    EXPECT_FALSE(g.Active(kStock));
    EXPECT_TRUE(g.save().soubiStokList.empty());
}

TEST(Equipment, ListHeightFollowsTheOwnedLines) {
    MenuGame g("soubi-height");
    g.Enter();
    g.OpenMenu(2);
    Node* content = g.engine().Find(Menu(2) + "/List/Content");
    // Measured with nothing owned, this is the height the list never goes below in the loop.
    const float layoutHeight = content->size.y;
    for (int owned : {1, 2, 3, 4}) {
        // Levels stay set between passes, so the owned count grows by one each time.
        g.save().soubiDataList[static_cast<size_t>(owned - 1)]->level = 1;
        g.Refresh();
        EXPECT_EQ(content->size.y, layoutHeight) << owned << " owned";
    }
    g.save().soubiDataList[4]->level = 1;
    g.Refresh();
    // Four items fill a line of 310. The fifth starts a second line, giving 620, which replaces
    // the layout height.
    EXPECT_EQ(content->size.y, 310.0f * 2);
    EXPECT_EQ(g.Text(kMenus + "/TopBar/LeftText"), "5/" + std::to_string(g.cc().soubiMasterTable.Size()));
}

TEST(Equipment, BonusLineWritesTheLevelledValueAndUnit) {
    MenuGame g("soubi-bonus");
    g.Enter();
    // The master row is overwritten before the menu opens, so the expected text does not depend on
    // the table's own numbers.
    SoubiMaster& s = g.cc().soubiMasterTable.All()[0];
    s.AbilityNumber = 8;  // critical chance: TextAmount 0, unit "%"
    s.Amount = 1;
    s.AmountRate = 0.5f;
    g.save().soubiDataList[0]->level = 3;
    g.OpenMenu(2);
    // Amount plus AmountRate times the level: 1 + 0.5 * 3 = 2.5.
    EXPECT_EQ(g.Text(Row(0) + "/AbilityText"), "Critical chance +2.5%");
}

}  // namespace
}  // namespace qv::test
