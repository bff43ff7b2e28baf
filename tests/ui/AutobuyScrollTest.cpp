// The scripted player through the menus, and scrolling a list by drag.
#include "MenuFixture.h"
#include "app/Autobuy.h"
#include "app/Autoplay.h"

namespace qv::test {
namespace {

TEST(Autobuy, PlaysTheFirstMinutesThroughTheMenus) {
    Autobuy::enabled = true;
    MenuGame g("autobuy");
    Autobuy::enabled = false;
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

}  // namespace
}  // namespace qv::test
