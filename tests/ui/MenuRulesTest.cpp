// The menus' prices and offers as plain functions.
#include <gtest/gtest.h>

#include "ui/MenuRules.h"

namespace qv::rules {
namespace {

TEST(MenuRules, EnhancementCostsTenMoreThanTheLevelUpToTheTop) {
    struct Case {
        int k, crystal;
        bool can;
    } cases[] = {{0, 10, true}, {0, 9, false}, {37, 47, true}, {37, 46, false}, {99, 109, true}, {100, 100000, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(KyokaPrice(c.k), c.k + 10);
        EXPECT_EQ(CanKyoka(c.k, c.crystal), c.can) << c.k << " " << c.crystal;
    }
}

TEST(MenuRules, TreasureDrawPriceAndPick) {
    for (const auto& [owned, price] : {std::pair{0, 1}, {1, 2}, {3, 10}, {12, 145}}) EXPECT_EQ(HihouDrawPrice(owned), price);

    // The draw picks among the rows at level 0, in table order, and fills
    // the record's missing entries on the way.
    HihouMasterTable table;
    table.All().resize(5);
    ItemList<HihouData> owned(3);
    owned[1].emplace().level = 2;
    const std::vector<int> left = NotOwnedHihou(table, owned);
    EXPECT_EQ(left, (std::vector<int>{0, 2, 3, 4}));
    ASSERT_EQ(owned.size(), 5u);
    for (const auto& o : owned) EXPECT_TRUE(o.has_value());

    Random rnd(3), twin(3);
    EXPECT_EQ(DrawHihou(left, rnd), left[static_cast<size_t>(twin.Range(0, 4))]);
    EXPECT_EQ(DrawHihou({}, rnd), -1);  // nothing left: no draw either
    EXPECT_EQ(rnd.Range(0, 1 << 30), twin.Range(0, 1 << 30));
}

TEST(MenuRules, FragmentBonusIsSummedInFloats) {
    EXPECT_EQ(KakeraBonusValue(2, 5, 0), 3.0f);  // 2 + 0.2 x 5
    EXPECT_EQ(KakeraBonusValue(2, 0, 1), 3.0f);  // the TextAmount comes on top
    // In doubles this is 0.57; the row shows the float sum's last digit too.
    const float v = KakeraBonusValue(0.3f, 9, 0);
    EXPECT_EQ(v, 0.3f + 0.3f / 10.0f * 9.0f);
    EXPECT_NE(static_cast<double>(v), 0.3 + 0.03 * 9);
}

TEST(MenuRules, FragmentBarAndListHeight) {
    for (const auto& [total, fill] : {std::pair{-3, 0.0f}, {0, 0.0f}, {1, 0.01f}, {99, 0.99f}, {100, 1.0f}, {250, 1.0f}})
        EXPECT_EQ(KakeraBarFill(total), fill) << total;
    // One line of three keeps the layout's height; each further line adds 165.
    for (const auto& [rows, height] : {std::pair{0, 245.0f}, {1, 245.0f}, {3, 245.0f}, {4, 505.0f}, {6, 505.0f},
                                       {7, 670.0f}, {20, 1330.0f}})
        EXPECT_EQ(KakeraListHeight(rows, 245), height) << rows;
}

TEST(MenuRules, DamagePerSecond) {
    const DamageSet hit(1, 6);
    EXPECT_EQ(PerSecond(hit, 2), DamageCalcMaster::CalcBairitu(hit, -0.5f));
    EXPECT_EQ(PerSecond(hit, 0), hit);   // a table without a speed shows the hit itself
    EXPECT_EQ(PerSecond(hit, -1), hit);
}

}  // namespace
}  // namespace qv::rules
