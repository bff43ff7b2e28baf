// The scripted player through the menus, and the menus' scroll lists.
#include <algorithm>
#include <cmath>
#include <functional>

#include "MenuFixture.h"
#include "app/Autobuy.h"
#include "app/Autoplay.h"
#include "app/FieldWalker.h"
#include "app/Session.h"
#include "field/FieldPath.h"
#include "field/Hero.h"
#include "field/MapScene.h"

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

// The walker remembers a search that found no way by everything it was
// given: a blocker that steps aside or is switched off (the tree's shape
// unchanged) opens the way again, and closing it again shuts it.
TEST(FieldWalker, AWayShutByBlockersOpensWhenOneStepsAside) {
    MenuGame g("walker-no-way");
    g.Enter();
    const field::TiledMap* map = field::LoadFieldMap(g.engine(), g.engine().scenes().ActiveScene());
    Node* boss = g.engine().Find("Field/BossObject");
    ASSERT_NE(map, nullptr);
    ASSERT_NE(boss, nullptr);
    const field::WalkGrid walls = field::MakeWalkGrid(*map);
    const field::Cell at = field::CellOf(*map, boss->pos + boss->size * 0.5f);
    Node* gate = nullptr;  // a blocker on a walkable cell beside the boss
    for (const field::Cell d : {field::Cell{1, 0}, field::Cell{-1, 0}, field::Cell{0, 1}, field::Cell{0, -1}}) {
        const field::Cell c{at.x + d.x, at.y + d.y};
        Node& n = boss->parent()->AddChild("Guard");
        n.tag = "NPC";
        n.size = boss->size;
        n.pos = field::CellCentre(*map, c) - n.size * 0.5f;
        if (!gate && walls.Walkable(c)) gate = &n;
    }
    ASSERT_NE(gate, nullptr);
    const Vec2 gatePos = gate->pos;
    FieldWalker walker(g.engine());
    const std::vector<std::pair<const char*, std::function<void()>>> openings{
        {"stepped aside", [&] { gate->pos = {-1000, -1000}; }},
        {"switched off", [&] { gate->SetActive(false); }},
    };
    for (const auto& [what, open] : openings) {
        for (int ask = 0; ask < 2; ++ask) EXPECT_FALSE(walker.WalkTo(*boss)) << "walled in, ask " << ask << ", " << what;
        open();
        EXPECT_TRUE(walker.WalkTo(*boss)) << what;
        walker.Stop();
        gate->pos = gatePos;
        gate->SetActive(true);
    }
    EXPECT_FALSE(walker.WalkTo(*boss)) << "walled in again";
}

// With more items than open slots the player wears the rarest, then the
// most levelled, and of items alike the one earlier in the table.
TEST(Autobuy, WearsTheBestItemsAndOfItemsAlikeTheEarlierOne) {
    struct Case {
        const char* what;
        int raise;   // an index into the items below whose level is 2, else -1
        bool rarer;  // add an item of a higher rank than the others
        std::vector<int> worn;  // indices into items (3: the rarer one), in any slot order
    };
    const std::vector<Case> cases{
        {"all alike", -1, false, {0, 1}},
        {"a later one levelled", 2, false, {2, 0}},
        {"a rarer one", -1, true, {3, 0}},
    };
    for (const Case& c : cases) {
        MenuGame g(std::string("autobuy-wear-") + std::to_string(&c - cases.data()),
                   [](GameConfig& config) { config.autobuy = true; });
        g.Enter();
        const auto& table = g.cc().soubiMasterTable.All();
        // Three items of one rank, and one of a higher rank.
        std::vector<int> items;
        int rank = -1;
        for (int r = 0; r < 3 && items.size() < 3; ++r) {
            items.clear();
            for (size_t i = 0; i < table.size() && items.size() < 3; ++i)
                if (table[i].RareRate == r) items.push_back(static_cast<int>(i));
            rank = r;
        }
        ASSERT_EQ(items.size(), 3u);
        for (size_t i = 0; i < table.size() && items.size() < 4; ++i)
            if (table[i].RareRate > rank) items.push_back(static_cast<int>(i));
        ASSERT_EQ(items.size(), 4u);
        auto& sd = g.save();
        for (size_t k = 0; k < 4; ++k)
            if (k < 3 || c.rarer) sd.soubiDataList[static_cast<size_t>(items[k])]->level = 1;
        if (c.raise >= 0) sd.soubiDataList[static_cast<size_t>(items[static_cast<size_t>(c.raise)])]->level = 2;
        sd.preStageCount = FooterMenu2::kKaihouAmounts[1];  // two slots open
        g.Refresh();
        ASSERT_TRUE(g.StepUntil(
            [&] {
                std::vector<int> want, have;
                for (int k : c.worn) want.push_back(items[static_cast<size_t>(k)]);
                for (int s : sd.soubiSlotList)
                    if (s >= 0) have.push_back(s);
                std::sort(want.begin(), want.end());
                std::sort(have.begin(), have.end());
                return want == have;
            },
            60))
            << c.what;
    }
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
