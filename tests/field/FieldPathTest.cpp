#include "field/FieldPath.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::field {
namespace {

// '#' closed, anything else open; row 0 at the top.
WalkGrid Grid(const std::vector<std::string>& rows) {
    WalkGrid g(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x) g.Set({x, y}, rows[static_cast<size_t>(y)][static_cast<size_t>(x)] != '#');
    return g;
}

// Each step goes to a neighbour (diagonals only when allowed) over open cells.
void ExpectWalk(const WalkGrid& g, const std::vector<Cell>& path, bool diagonals) {
    for (size_t i = 0; i < path.size(); ++i) {
        EXPECT_TRUE(g.Walkable(path[i]));
        if (i == 0) continue;
        const int dx = std::abs(path[i].x - path[i - 1].x), dy = std::abs(path[i].y - path[i - 1].y);
        EXPECT_LE(dx, 1);
        EXPECT_LE(dy, 1);
        EXPECT_GT(dx + dy, 0);
        if (!diagonals) {
            EXPECT_EQ(dx + dy, 1);
        }
    }
}

TEST(FieldPathTest, FindsTheShortestWayAroundAWall) {
    const WalkGrid g = Grid({
        "S.#...",
        "..#.#.",
        "..#.#G",
        "....#.",
    });
    const auto four = FindPath(g, {0, 0}, {5, 2});
    ASSERT_FALSE(four.empty());
    EXPECT_EQ(four.front(), (Cell{0, 0}));
    EXPECT_EQ(four.back(), (Cell{5, 2}));
    ExpectWalk(g, four, false);
    // Down under the first wall, up over the second, down to G: 13 steps.
    EXPECT_EQ(four.size(), 14u);

    const auto eight = FindPath(g, {0, 0}, {5, 2}, Neighbours::Eight);
    ASSERT_FALSE(eight.empty());
    ExpectWalk(g, eight, true);
    EXPECT_LT(eight.size(), four.size());
    EXPECT_EQ(FindPath(g, {1, 1}, {1, 1}), (std::vector<Cell>{{1, 1}}));
}

TEST(FieldPathTest, FindsNoWayThroughAClosedGapNorAcrossACorner) {
    const WalkGrid closed = Grid({
        "..#..",
        "..#..",
        "..#..",
    });
    EXPECT_TRUE(FindPath(closed, {0, 0}, {4, 2}).empty());
    EXPECT_TRUE(FindPath(closed, {0, 0}, {4, 2}, Neighbours::Eight).empty());
    // Two walls meeting at a corner: the diagonal between them is no way.
    const WalkGrid corner = Grid({
        ".#",
        "#.",
    });
    EXPECT_TRUE(FindPath(corner, {0, 0}, {1, 1}, Neighbours::Eight).empty());
    EXPECT_TRUE(FloodFill(corner, {0, 0}, Neighbours::Eight).size() == 1);
    // Closed ends and cells outside give nothing.
    EXPECT_TRUE(FindPath(closed, {2, 0}, {0, 0}).empty());
    EXPECT_TRUE(FindPath(closed, {0, 0}, {9, 9}).empty());
}

TEST(FieldPathTest, FloodFillReachesOneSideOfAWall) {
    const WalkGrid g = Grid({
        "..#..",
        "..#..",
        "..#..",
    });
    const auto left = FloodFill(g, {0, 1});
    EXPECT_EQ(left.size(), 6u);
    EXPECT_EQ(left.front(), (Cell{0, 1}));
    for (Cell c : left) EXPECT_LT(c.x, 2);
    const auto mask = ReachableMask(g, {4, 0});
    EXPECT_TRUE(mask[static_cast<size_t>(g.Index({3, 2}))]);
    EXPECT_FALSE(mask[static_cast<size_t>(g.Index({1, 2}))]);
    EXPECT_TRUE(FloodFill(g, {2, 0}).empty());
}

TEST(FieldPathTest, ObjectsCloseTheCellsTheyCover) {
    TiledMap m;
    m.width = 4;
    m.height = 3;
    m.tileset.tileCount = 1;
    m.tileset.solid = {false};
    m.layers.push_back({"Ground", true, 1, std::vector<std::uint32_t>(12, 1)});
    MapObject actor;
    actor.rect = {96, 96, 96, 96};  // exactly one cell: its far edges lie on grid lines
    MapObject wide;
    wide.rect = {200, 0, 100, 50};  // across two columns
    MapObject point;
    point.point = true;
    point.rect = {10, 250, 0, 0};
    EXPECT_EQ(ObjectCells(m, actor), (std::vector<Cell>{{1, 1}}));
    EXPECT_EQ(ObjectCells(m, wide), (std::vector<Cell>{{2, 0}, {3, 0}}));
    EXPECT_EQ(ObjectCells(m, point), (std::vector<Cell>{{0, 2}}));
    const WalkGrid g = MakeWalkGrid(m, {&actor});
    EXPECT_FALSE(g.Walkable({1, 1}));
    EXPECT_TRUE(g.Walkable({1, 0}));
    // Cells and world points: a cell's centre maps back to the cell.
    const Vec2 c = CellCentre(m, {1, 0});
    EXPECT_NEAR(c.x, 0.72f, 1e-5);
    EXPECT_NEAR(c.y, 1.2f, 1e-5);
    EXPECT_EQ(CellOf(m, c), (Cell{1, 0}));
}

}  // namespace
}  // namespace qv::field
