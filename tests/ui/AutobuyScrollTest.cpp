// The scripted player through the menus, and the menus' scroll lists.
#include <algorithm>
#include <cmath>

#include "MenuFixture.h"
#include "app/Autobuy.h"
#include "app/Autoplay.h"
#include "app/Session.h"
#include "field/Hero.h"

namespace qv::test {
namespace {

TEST(Autobuy, PlaysTheFirstMinutesThroughTheMenus) {
    MenuGame g("autobuy", [](GameConfig& c) { c.autobuy = true; });
    Autoplay taps(g.engine(), {false, 8.0});
    Node* player = g.engine().scenes().Persistent().ChildByName("Autobuy");
    ASSERT_NE(player, nullptr) << "the start-up hook did not attach the player";
    for (int i = 0; i < 48 * 150; ++i) {
        taps.BeforeFrame(kDt);
        g.Frames(1);
    }
    const SaveData& sd = g.save();
    EXPECT_GT(sd.heroLevel, 5);
    EXPECT_GT(sd.friendDataList[0]->friendLevel, 0);
    EXPECT_EQ(sd.levelUpTani, Autobuy::kLevelStep) << "the step was chosen through the chooser";
    EXPECT_GT(sd.bossGekihaCount, 0) << "the first stage boss should fall within two minutes";
    for (int i : {0, 1, 6}) EXPECT_EQ(sd.tutorialBoolIntList[static_cast<size_t>(i)], 1) << "tutorial " << i;
    EXPECT_EQ(g.engine().Find("BattleCanvas/TutorialPrefab"), nullptr) << "a tutorial was left open";
}

// On a cleared map the scripted player reaches the area boss on foot: the
// dialog opens because the hero walked into the boss, with the finger held on
// the field (no scripted tap meanwhile), not because a dialog was called.
TEST(Autobuy, WalksTheHeroIntoTheAreaBossOfAClearedMap) {
    MenuGame g("autobuy-walk", [](GameConfig& c) { c.autobuy = true; });
    g.Enter();
    g.save().stageNumberList[0] = g.cc().enemyMasterTable.Find(0)->MaxStage;
    Autoplay taps(g.engine(), {false, 8.0});
    bool steered = false, tappedWhileSteering = false;
    ASSERT_TRUE(g.StepUntil(
        [&] {
            const long before = taps.Taps();
            taps.BeforeFrame(kDt);
            if (AppState::Current().fingerBusy) {
                steered = true;
                tappedWhileSteering |= taps.Taps() != before;
            }
            return g.Active("BattleCanvas/DialogPanel/BossPanel");
        },
        60))
        << "the boss dialog never opened";
    EXPECT_TRUE(steered) << "the dialog opened without a walk";
    EXPECT_FALSE(tappedWhileSteering);
    const Node* boss = g.engine().Find("Field/BossObject");
    ASSERT_NE(boss, nullptr);
    const Vec2 c = boss->pos + boss->size * 0.5f, h = Hero::s_hero->touchPoint->Position();
    EXPECT_LT(std::hypot(h.x - c.x, h.y - c.y), 0.75f) << "the hero is not at the boss";
}

TEST(ScrollList, DragScrollsSnapsAndPressesNothing) {
    MenuGame g("scroll-drag");
    g.Enter();
    for (int i = 0; i < 12; ++i) g.save().friendDataList[static_cast<size_t>(i)]->friendLevel = 1;
    g.characters().Init();
    g.OpenMenu(1);
    auto& list = *g.engine().Find(Menu(1) + "/List")->GetComponent<ScrollList>();
    EXPECT_EQ(list.Offset(), 0);
    EXPECT_TRUE(g.Active(Menu(1) + "/List/Content/Row0"));
    EXPECT_FALSE(g.Active(Menu(1) + "/List/Content/Row8")) << "rows outside the window are culled";
    EXPECT_TRUE(g.ShownInList(1, "Row8"));

    // A finger drags the list up by a little more than two rows, starting on a button.
    const Vec2 start = g.engine().Find(Menu(1) + "/List/Content/Row2/LevelUpButton")->WorldRect().Center();
    const int levelBefore = g.save().friendDataList[2]->friendLevel;
    g.engine().PushTouch(Engine::TouchPhase::Down, start);
    g.Frames(1);
    for (int step = 1; step <= 10; ++step) {
        g.engine().PushTouch(Engine::TouchPhase::Move, start - Vec2{0, 36.0f * static_cast<float>(step)});
        g.Frames(1);
    }
    g.engine().PushTouch(Engine::TouchPhase::Up, start - Vec2{0, 360});
    g.Frames(1);
    EXPECT_EQ(g.save().friendDataList[2]->friendLevel, levelBefore) << "a drag must not buy";
    EXPECT_FLOAT_EQ(list.Offset(), 2 * 170.0f) << "it snaps to a row";
    EXPECT_FALSE(g.Active(Menu(1) + "/List/Content/Row0"));
    EXPECT_TRUE(g.Active(Menu(1) + "/List/Content/Row2"));
    EXPECT_TRUE(g.ShownInList(1, "Row0"));
}

// The lowest bottom of the rows that show, in the window's space.
float RowsBottom(const ScrollList& list) {
    float bottom = 0;
    for (const auto& row : list.content->children())
        if (row->ActiveSelf()) bottom = std::max(bottom, row->pos.y + row->size.y - list.Offset());
    return bottom;
}

TEST(ScrollList, EveryListShowsItsPartRowsAndEndsAtItsLastRow) {
    MenuGame g("scroll-ends");
    g.Enter();
    // Enough rows for every list to run past its window.
    for (int i = 0; i < 12; ++i) g.save().friendDataList[static_cast<size_t>(i)]->friendLevel = 1;
    for (int i = 0; i < 12; ++i) g.save().soubiDataList[static_cast<size_t>(i)]->level = 1;
    for (int i = 0; i < 6; ++i) g.save().hihouDataList[static_cast<size_t>(i)]->level = 1;
    g.characters().Init();
    g.Refresh();
    for (int menu : {0, 1, 2, 4}) {
        g.OpenMenu(menu);
        ScrollList& list = g.List(menu);
        const Node& window = list.node();
        const float h = window.size.y;
        ASSERT_GT(list.MaxOffset(), 0) << "menu " << menu;
        // At the top a row runs across the window's bottom edge and shows, clipped: no empty band.
        EXPECT_GT(RowsBottom(list), h) << "menu " << menu;
        const Node* bar = list.Indicator();
        ASSERT_NE(bar, nullptr) << "menu " << menu;
        EXPECT_TRUE(bar->ActiveSelf()) << "menu " << menu;
        EXPECT_EQ(bar->pos.y, 0) << "menu " << menu;
        EXPECT_FLOAT_EQ(bar->size.y, h * h / list.RowsHeight()) << "menu " << menu;
        EXPECT_LE(bar->size.x, 8) << "menu " << menu << ": a thin bar";
        EXPECT_FLOAT_EQ(bar->pos.x + bar->size.x + ScrollList::kIndicatorInset, window.size.x) << "menu " << menu;

        g.Wheel(window.WorldRect().Center(), -1, 40);
        EXPECT_FLOAT_EQ(list.Offset(), list.MaxOffset()) << "menu " << menu;
        EXPECT_FLOAT_EQ(h - RowsBottom(list), list.padTop) << "menu " << menu << ": the last row ends the list";
        EXPECT_FLOAT_EQ(bar->pos.y + bar->size.y, h) << "menu " << menu << ": the bar stands at the end";
        g.Wheel(window.WorldRect().Center(), 2);
        EXPECT_FLOAT_EQ(list.Offset(), list.MaxOffset() - 2 * list.wheelStep) << "menu " << menu;
        EXPECT_GT(bar->pos.y, 0) << "menu " << menu;
        EXPECT_LT(bar->pos.y + bar->size.y, h) << "menu " << menu;
    }
}

TEST(ScrollList, ThePartOfARowClippedAwayTakesNoTouch) {
    MenuGame g("scroll-clip");
    g.Enter();
    for (int i = 0; i < 6; ++i) g.save().friendDataList[static_cast<size_t>(i)]->friendLevel = 1;
    g.characters().Init();
    g.OpenMenu(1);
    ScrollList& list = g.List(1);
    ASSERT_EQ(list.Offset(), 0);
    // Row 3 (518 to 680 in a 636 window) runs across the bottom edge, its purchase button too.
    const std::string row = Menu(1) + "/List/Content/Row3";
    ASSERT_TRUE(g.Active(row));
    EXPECT_FALSE(list.InWindow(*g.engine().Find(row)));
    Node* button = g.engine().Find(row + "/LevelUpButton");
    const Rect b = button->WorldRect(), w = list.node().WorldRect();
    ASSERT_LT(b.y, w.y + w.h);
    ASSERT_GT(b.y + b.h, w.y + w.h + 10);
    const Vec2 shown{b.Center().x, w.y + w.h - 10}, clipped{b.Center().x, w.y + w.h + 10};
    EXPECT_EQ(g.engine().HitTest(shown), button);
    EXPECT_NE(g.engine().HitTest(clipped), button);
    // The wheel under the window goes to the footer bar, not to the list.
    EXPECT_EQ(g.engine().WheelTarget(clipped), nullptr);
    EXPECT_EQ(g.engine().WheelTarget(shown), &list);
}

}  // namespace
}  // namespace qv::test
