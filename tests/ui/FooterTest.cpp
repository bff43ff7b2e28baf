// The footer bar: tutorials on first opening, tabs and the panel, captions,
// counters and the new-badge rule.
#include "MenuFixture.h"

namespace qv::test {
namespace {

const std::string kTutorial = "BattleCanvas/TutorialPrefab";

int ShownTutorialPage(Engine& e) {
    Node* pages = e.Find(kTutorial + "/Child/Pages");
    if (!pages) return -1;
    for (size_t i = 0; i < pages->children().size(); ++i)
        if (pages->children()[i]->ActiveSelf()) return static_cast<int>(i);
    return -1;
}

TEST(Footer, AMenusFingerprintTellsAChangedRecordAndACheckKeepsIt) {
    using Mode = MenuFingerprint::Mode;
    ItemList<SoubiData> rows(4);
    rows[1].emplace().level = 2;
    MenuFingerprint f;
    auto read = [&](Mode m, long long number) {
        f.Begin(m);
        f.Add(number);
        f.Add(rows);
    };
    auto same = [&](long long number) {
        read(Mode::Check, number);
        return f.Same();
    };
    read(Mode::Keep, 7);
    EXPECT_TRUE(same(7));
    EXPECT_FALSE(same(8));
    rows[1]->level = 3;
    EXPECT_FALSE(same(7));
    rows[1]->level = 2;
    EXPECT_TRUE(same(7)) << "a failed check leaves what was kept";
    rows[3].emplace();
    EXPECT_FALSE(same(7)) << "a row that came";
    read(Mode::Keep, 7);
    rows.push_back(std::nullopt);
    EXPECT_FALSE(same(7)) << "a longer list";
    rows.pop_back();
    EXPECT_TRUE(same(7));
}

TEST(Footer, EachMenuShowsItsTutorialOnTheFirstOpeningOnly) {
    MenuGame g("footer-tutorials");
    g.EnterBattle();
    // The first start shows tutorial 6.
    ASSERT_EQ(ShownTutorialPage(g.engine()), 6);
    g.CloseTutorial();
    EXPECT_EQ(g.engine().Find(kTutorial), nullptr);

    for (int m : {0, 1, 2, 4, 5}) {
        ASSERT_TRUE(g.Press(Tab(m)));
        EXPECT_EQ(ShownTutorialPage(g.engine()), m) << "menu " << m;
        // Its background refuses to close it for the first second.
        g.Seconds(0.9);
        g.Press(kTutorial + "/Background");
        EXPECT_TRUE(g.Active(kTutorial));
        EXPECT_EQ(g.save().tutorialBoolIntList[static_cast<size_t>(m)], 1);
        g.CloseTutorial();
    }
    for (int m : {0, 1, 2, 4, 5}) {
        ASSERT_TRUE(g.Press(Tab(m)));
        EXPECT_EQ(g.engine().Find(kTutorial), nullptr) << "menu " << m << " showed its tutorial twice";
    }
    // A later start of the same record shows none.
    g.Restart();
    g.EnterBattle();
    EXPECT_EQ(g.engine().Find(kTutorial), nullptr);
}

TEST(Footer, TabsPanelAndCaptions) {
    MenuGame g("footer-tabs");
    g.Enter();
    Node* tab0 = g.engine().Find(Tab(0))->parent();
    Node* tab1 = g.engine().Find(Tab(1))->parent();
    g.OpenMenu(0);
    EXPECT_EQ(FooterPanel::nowOpenMenuNumber, 0);
    EXPECT_EQ(tab0->size, (Vec2{150, 70}));
    EXPECT_FALSE(g.Pressable(Tab(0))) << "the open tab must not be pressable";
    EXPECT_EQ(g.Text(kMenus + "/TopBar/RightText"), "Tap damage");

    g.OpenMenu(1);
    EXPECT_EQ(tab0->size, (Vec2{150, 60}));
    EXPECT_EQ(tab1->size, (Vec2{150, 70}));
    EXPECT_TRUE(g.Pressable(Tab(0)));
    EXPECT_FALSE(g.Active(Menu(0)));
    EXPECT_TRUE(g.Active(Menu(1)));
    EXPECT_EQ(g.Text(kMenus + "/TopBar/LeftText"), "Total DPS");

    ASSERT_TRUE(g.Press(kMenus + "/TopBar/CloseButton"));
    EXPECT_EQ(FooterPanel::nowOpenMenuNumber, -1);
    EXPECT_EQ(tab1->size, (Vec2{150, 60}));
    g.Seconds(0.35);
    EXPECT_FALSE(g.Active(kMenus));
    // A refresh while closed leaves the captions as they were.
    g.Gold(5, 1);
    g.Refresh();
    EXPECT_EQ(g.Text(kMenus + "/TopBar/LeftText"), "Total DPS");

    // Opening again while the closing animation runs keeps the panel open.
    g.OpenMenu(0);
    ASSERT_TRUE(g.Press(kMenus + "/TopBar/CloseButton"));
    g.Frames(3);
    ASSERT_TRUE(g.Press(Tab(1)));
    g.Seconds(0.5);
    EXPECT_TRUE(g.Active(Menu(1)));
    EXPECT_EQ(g.engine().Find(kMenus)->scale, (Vec2{1, 1}));
}

TEST(Footer, EveryTabOpensItsMenu) {
    MenuGame g("footer-menu3");
    g.Enter();
    for (int m = 0; m < FooterPanel::kMenus; ++m) {
        EXPECT_TRUE(g.Pressable(Tab(m))) << "tab " << m;
        g.OpenMenu(m);
        EXPECT_TRUE(g.Active(Menu(m))) << "menu " << m;
        EXPECT_FALSE(g.Pressable(Tab(m))) << "the open tab";
    }
}

TEST(Footer, CountersArePlainIntegers) {
    MenuGame g("footer-counters");
    g.Enter();
    g.save().crystal = 12345;
    g.save().stone = 1000000;
    g.Refresh();
    EXPECT_EQ(g.Text(kFooter + "/Bar/CrystalText"), "12345");
    EXPECT_EQ(g.Text(kFooter + "/Bar/StoneText"), "1000000");
}

TEST(Footer, NewBadgeOfAnEquipmentRow) {
    MenuGame g("footer-badge");
    g.Enter();
    const std::string footerBadge = Tab(2) + "/New";
    const std::string rowBadge = Menu(2) + "/List/Content/Row0/New";
    SoubiData& item = *g.save().soubiDataList[0];
    item.level = 1;
    g.Refresh();
    g.Frames(1);
    // Obtained while the menu is closed: the footer says so, the state stays 0.
    EXPECT_TRUE(g.Active(footerBadge));
    EXPECT_EQ(item.showBoolInt, 0);

    g.OpenMenu(2);
    EXPECT_FALSE(g.Active(footerBadge));
    EXPECT_EQ(item.showBoolInt, 1);
    EXPECT_TRUE(g.Active(rowBadge));
    g.Refresh();  // still on screen: nothing changes
    g.Frames(1);
    EXPECT_EQ(item.showBoolInt, 1);

    g.OpenMenu(1);  // the row leaves the screen
    g.Refresh();
    g.Frames(1);
    EXPECT_EQ(item.showBoolInt, 2);
    g.OpenMenu(2);
    EXPECT_FALSE(g.Active(rowBadge));
    EXPECT_FALSE(g.Active(footerBadge));
}

TEST(Footer, ARowScrolledOutOfViewInAnOpenMenuCountsAsShown) {
    // Proves that "on screen" means "its menu is open": rows the list has
    // scrolled out of its window are on screen as far as the badges go, so
    // opening the menu shows every new row's badge once and raises no footer
    // badge, and a later refresh while it is open moves nothing on.
    MenuGame g("footer-badge-scrolled");
    g.Enter();
    auto& items = g.save().soubiDataList;
    for (int n = 0; n < 16; ++n) items[static_cast<size_t>(n)]->level = 1;
    g.OpenMenu(2);
    g.Refresh();
    g.Frames(1);
    Node* last = g.engine().Find(Menu(2) + "/List/Content/Row15");
    ASSERT_NE(last, nullptr);
    ASSERT_FALSE(last->ActiveInHierarchy()) << "the fixture needs a row outside the list's window";
    for (int n = 0; n < 16; ++n) EXPECT_EQ(items[static_cast<size_t>(n)]->showBoolInt, 1) << "row " << n;
    EXPECT_FALSE(g.Active(Tab(2) + "/New"));
    g.Refresh();
    g.Frames(1);
    EXPECT_EQ(items[15]->showBoolInt, 1);
}

}  // namespace
}  // namespace qv::test
