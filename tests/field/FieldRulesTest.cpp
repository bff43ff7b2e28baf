// The field's plain rules: facings, walk frames, the camera's size and
// target, a walking step, the chest and the avatar draw. No game is booted.
#include <gtest/gtest.h>

#include <cmath>

#include "field/FieldRules.h"
#include "model/ModelState.h"
#include "ui/MenuRules.h"

namespace qv::field {
namespace {

TEST(FieldRules, FacingFollowsTheAngleWithItsBoundaries) {
    struct Case {
        float degrees;
        int facing;
    };
    for (const Case c : {Case{90, kFaceUp}, {-90, kFaceDown}, {45, kFaceRight}, {-45, kFaceRight}, {0, kFaceRight},
                         {135, kFaceLeft}, {-135, kFaceLeft}, {180, kFaceLeft}, {134.9f, kFaceUp},
                         {-134.9f, kFaceDown}, {45.1f, kFaceUp}, {-45.1f, kFaceDown}})
        EXPECT_EQ(FacingFromAngle(c.degrees), c.facing) << c.degrees;
    // The angle itself: straight above is 90, straight left 180.
    EXPECT_FLOAT_EQ(GetAim({1, 1}, {1, 3}), 90.0f);
    EXPECT_NEAR(std::abs(GetAim({1, 1}, {0, 1})), 180.0f, 1e-3);
}

TEST(FieldRules, WalkCycleFacingLeftShows4_3_4_5) {
    int step = 0;
    std::vector<int> shown;
    for (int i = 0; i < 5; ++i) {
        shown.push_back(WalkSprite(kFaceLeft, step));
        step = NextWalkStep(step);
    }
    EXPECT_EQ(shown, (std::vector<int>{4, 3, 4, 5, 4}));
    EXPECT_EQ(WalkSprite(kFaceUp, 3), 11);  // the last frame of the sheet
}

TEST(FieldRules, CameraFitKeepsTheDesignHeightOrWidth) {
    EXPECT_FLOAT_EQ(CameraFitSize({1080, 2340}), 4.0f);
    EXPECT_NEAR(CameraFitSize({800, 1280}), 3.6f, 1e-5);
    EXPECT_FLOAT_EQ(CameraFitSize({900, 1600}), 4.0f);
    EXPECT_FLOAT_EQ(CameraFitSize({0, 0}), 4.0f);  // no screen yet: the design's own size
}

TEST(FieldRules, StepTowardMovesAtMostTheStepAndLandsOnTheTarget) {
    const Vec2 a = StepToward({0, 0}, {3, 4}, 0.03f);
    EXPECT_NEAR(a.x, 0.018f, 1e-6);
    EXPECT_NEAR(a.y, 0.024f, 1e-6);
    EXPECT_EQ(StepToward({1, 1}, {1.01f, 1}, 0.03f), (Vec2{1.01f, 1}));
    const Vec2 eased = EaseCamera({0, 0}, {10, 0}, 0.02f);
    EXPECT_NEAR(eased.x, 1.4f, 1e-5);
    EXPECT_EQ(EaseCamera({0, 0}, {10, 0}, 1.0f), (Vec2{10, 0}));  // the fraction is capped at 1
}

TEST(FieldRules, CameraTargetShowsTheHeroInTheBandAndTheBandInsideTheMap) {
    constexpr float ppu = 200;
    const Vec2 map{8.64f, 11.52f};
    // In the middle of a large map the hero sits at the band's centre (screen y 1220).
    const Vec2 c = CameraTarget({4.32f, 5}, map, ppu);
    EXPECT_FLOAT_EQ(c.x, 4.32f);
    EXPECT_FLOAT_EQ(c.y, 5 + 420 / ppu);
    // Near the bottom-left corner the band's edges stop at the map's.
    const Vec2 low = CameraTarget({0.3f, 0.2f}, map, ppu);
    EXPECT_FLOAT_EQ(low.x - 450 / ppu, 0);
    EXPECT_FLOAT_EQ(low.y - 680 / ppu, 0);  // the band's bottom (screen 1480) on the map's bottom
    const Vec2 high = CameraTarget({8.5f, 11.4f}, map, ppu);
    EXPECT_FLOAT_EQ(high.x + 450 / ppu, map.x);
    EXPECT_FLOAT_EQ(high.y - 160 / ppu, map.y);  // the band's top (screen 960) on the map's top
    // A map smaller than the band is centred in it, wherever the hero stands.
    const Vec2 small = CameraTarget({0.5f, 0.5f}, {2, 2}, ppu);
    EXPECT_FLOAT_EQ(small.x, 1);
    EXPECT_FLOAT_EQ(small.y - 420 / ppu, 1);
    // No map: no limit.
    EXPECT_FLOAT_EQ(CameraTarget({-3, -3}, {}, ppu).x, -3);
}

struct ChestFixture : ::testing::Test {
    ModelState game;
    EnemyMaster row;
    rules::SoubiRanks ranks{{{3}, {7}, {9}, {11}}};
    Random rnd{5};
    ChestFixture() {
        row.SoubiDrop0 = 0;  // every draw above 0 is rank 0: equipment 3
        row.SoubiDrop1 = 0;
        row.SoubiDrop2 = 0;
    }
};

TEST_F(ChestFixture, OpensOnceAndRaisesOneLevel) {
    SaveData sd;
    const ChestOpening first = OpenChest(sd, 4, row, ranks, rnd);
    EXPECT_TRUE(first.opened);
    EXPECT_EQ(first.soubi, 3);
    EXPECT_EQ(sd.dropSoubiList[4], 1);
    ASSERT_TRUE(sd.soubiDataList[3].has_value());
    EXPECT_EQ(sd.soubiDataList[3]->level, 1);

    const SaveData before = sd;
    const ChestOpening again = OpenChest(sd, 4, row, ranks, rnd);
    EXPECT_FALSE(again.opened);
    EXPECT_EQ(sd.soubiDataList[3]->level, 1);
    EXPECT_EQ(sd.dropSoubiList, before.dropSoubiList);
}

TEST_F(ChestFixture, BadIndexOrEmptyRankChangesOnlyWhatItMust) {
    SaveData sd;
    EXPECT_FALSE(OpenChest(sd, 100, row, ranks, rnd).opened);
    EXPECT_FALSE(OpenChest(sd, -1, row, ranks, rnd).opened);
    // A rank without equipment still opens the chest (it is spent) but gives nothing.
    const ChestOpening none = OpenChest(sd, 0, row, rules::SoubiRanks{}, rnd);
    EXPECT_TRUE(none.opened);
    EXPECT_EQ(none.soubi, -1);
    EXPECT_EQ(sd.dropSoubiList[0], 1);
    for (const auto& s : sd.soubiDataList) EXPECT_TRUE(!s || s->level == 0);
}

TEST(AvatarRules, SelectNewAvatarNumberDrawsOnlyMissingAvatarsOfTheGroup) {
    ModelState game;
    SaveData sd;
    Random rnd{3};
    for (int n = 10; n <= 16; ++n) sd.heroAvatarGetBoolIntList[n] = 1;
    EXPECT_EQ(rules::SelectNewAvatarNumber(sd, 1, rnd), -1);
    sd.heroAvatarGetBoolIntList[13] = 0;
    EXPECT_EQ(rules::SelectNewAvatarNumber(sd, 1, rnd), 13);
    EXPECT_EQ(rules::SelectNewAvatarNumber(sd, 3, rnd), -1);   // no such group
    EXPECT_EQ(rules::SelectNewAvatarNumber(sd, -1, rnd), -1);
    for (int i = 0; i < 50; ++i) {
        const int n = rules::SelectNewAvatarNumber(sd, 2, rnd);
        EXPECT_GE(n, 17);
        EXPECT_LE(n, 24);
    }
    EXPECT_EQ(rules::NewAvatarNumbers(sd, 0).size(), 10u);
    EXPECT_EQ(rules::GetAllNewAvatarNumberList(sd).size(), 24u);  // 0-29 but the six owned
}

}  // namespace
}  // namespace qv::field
