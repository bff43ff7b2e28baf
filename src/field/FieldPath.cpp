/*
 * Turns a tile map into a grid of open and blocked cells, then finds which cells can be reached
 * from a start and the cheapest route between two cells. MakeWalkGrid builds the grid from solid
 * tiles and blocking objects. FloodFill and FindPath both move through CanStep, so with the same
 * grid and Neighbours they agree on what is reachable. Routes stay in cells until PathToWorld
 * turns them into world points.
 */
#include "field/FieldPath.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <queue>
#include <tuple>

namespace qv::field {

namespace {

// The costs are whole numbers in the ratio of the distances: 14 to 10 stands for the square root
// of 2 to 1.
struct Step {
    int dx, dy, cost;
};
// Straight steps first: with equal costs the straight way is taken.
constexpr Step kSteps[] = {{1, 0, 10}, {-1, 0, 10}, {0, 1, 10}, {0, -1, 10},
                           {1, 1, 14}, {-1, 1, 14}, {1, -1, 14}, {-1, -1, 14}};

// Four works by reading only the front of kSteps, so the straight steps must stay the first four
// entries.
int StepCount(Neighbours n) { return n == Neighbours::Four ? 4 : 8; }

bool CanStep(const WalkGrid& g, Cell c, const Step& s) {
    const Cell to{c.x + s.dx, c.y + s.dy};
    if (!g.Walkable(to)) return false;
    // A diagonal needs both cells beside it open, so no route cuts a corner: (2,2) to (3,3)
    // requires (3,2) and (2,3).
    if (s.dx != 0 && s.dy != 0) return g.Walkable({c.x + s.dx, c.y}) && g.Walkable({c.x, c.y + s.dy});
    return true;
}

// The cost over an empty grid, so it never exceeds the real cost; FindPath needs that to return
// the cheapest route. For 5 across and 2 up, eight neighbours give 50 + 8 = 58, the same as two
// diagonals and three straight steps.
int Estimate(Cell a, Cell b, Neighbours n) {
    const int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
    if (n == Neighbours::Four) return 10 * (dx + dy);
    return 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
}

}  // namespace

// Negative sizes become 0 and give a grid without cells. open_ is sized from the clamped members,
// so both must be declared before it.
WalkGrid::WalkGrid(int width, int height, bool open)
    : width_(std::max(0, width)), height_(std::max(0, height)),
      open_(static_cast<size_t>(width_) * static_cast<size_t>(height_), open ? 1 : 0) {}

void WalkGrid::Set(Cell c, bool open) {
    if (Inside(c)) open_[static_cast<size_t>(Index(c))] = open ? 1 : 0;
}

std::vector<Cell> ObjectCells(const TiledMap& map, const MapObject& o) {
    const float tw = static_cast<float>(map.tileWidth), th = static_cast<float>(map.tileHeight);
    // floor, not a plain cast, puts an object slightly left of or above the map in cell -1 rather
    // than 0.
    const int x0 = static_cast<int>(std::floor(o.rect.x / tw)), y0 = static_cast<int>(std::floor(o.rect.y / th));
    int x1 = x0, y1 = y0;
    // The last cell is the one before the far edge, so an object ending on a tile border does not
    // claim the next tile: with 16-wide tiles, x 16 and w 32 cover cells 1 and 2. An object of no
    // width or height still takes one cell.
    if (o.rect.w > 0) x1 = std::max(x0, static_cast<int>(std::ceil((o.rect.x + o.rect.w) / tw)) - 1);
    if (o.rect.h > 0) y1 = std::max(y0, static_cast<int>(std::ceil((o.rect.y + o.rect.h) / th)) - 1);
    std::vector<Cell> out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.push_back({x, y});
    return out;
}

WalkGrid MakeWalkGrid(const TiledMap& map, const std::vector<const MapObject*>& blockers) {
    WalkGrid g(map.width, map.height, false);
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) g.Set({x, y}, !map.Solid(x, y));
    // Blockers come after the tiles so they can close cells the map leaves open. Null entries are
    // skipped, and Set ignores cells outside the grid.
    for (const MapObject* o : blockers)
        if (o)
            for (Cell c : ObjectCells(map, *o)) g.Set(c, false);
    return g;
}

std::vector<Cell> FloodFill(const WalkGrid& grid, Cell from, Neighbours n) {
    std::vector<Cell> out;
    if (!grid.Walkable(from)) return out;
    std::vector<char> seen(static_cast<size_t>(grid.Width()) * static_cast<size_t>(grid.Height()), 0);
    seen[static_cast<size_t>(grid.Index(from))] = 1;
    out.push_back(from);
    // out is both result and queue, so cells come in breadth-first order with the start first. It
    // is walked by index because push_back may move its storage.
    for (size_t head = 0; head < out.size(); ++head) {
        const Cell c = out[head];
        for (int i = 0; i < StepCount(n); ++i) {
            if (!CanStep(grid, c, kSteps[i])) continue;
            const Cell to{c.x + kSteps[i].dx, c.y + kSteps[i].dy};
            char& s = seen[static_cast<size_t>(grid.Index(to))];
            if (s) continue;
            // Marked when queued, not when visited, so a cell reached from two sides enters out
            // once.
            s = 1;
            out.push_back(to);
        }
    }
    return out;
}

std::vector<bool> ReachableMask(const WalkGrid& grid, Cell from, Neighbours n) {
    std::vector<bool> mask(static_cast<size_t>(grid.Width()) * static_cast<size_t>(grid.Height()), false);
    for (Cell c : FloodFill(grid, from, n)) mask[static_cast<size_t>(grid.Index(c))] = true;
    return mask;
}

// An A* search. The result holds both ends, is a single cell when from equals to, and is empty
// when either end is blocked or no route exists.
std::vector<Cell> FindPath(const WalkGrid& grid, Cell from, Cell to, Neighbours n) {
    if (!grid.Walkable(from) || !grid.Walkable(to)) return {};
    const size_t cells = static_cast<size_t>(grid.Width()) * static_cast<size_t>(grid.Height());
    constexpr int kNone = std::numeric_limits<int>::max();
    std::vector<int> cost(cells, kNone), came(cells, -1);
    std::vector<char> closed(cells, 0);
    // (estimated total, estimate left, insertion order, cell index): the
    // order breaks ties so the same grid always gives the same path.
    using Item = std::tuple<int, int, int, int>;
    // std::greater puts the smallest tuple on top; of equal totals, the cell with the smaller
    // estimate left goes first.
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    int order = 0;
    const int start = grid.Index(from), goal = grid.Index(to);
    cost[static_cast<size_t>(start)] = 0;
    open.emplace(Estimate(from, to, n), Estimate(from, to, n), order++, start);
    while (!open.empty()) {
        const int at = std::get<3>(open.top());
        open.pop();
        // A cell is queued again whenever a cheaper way to it turns up; the older, dearer entries
        // are dropped here.
        if (closed[static_cast<size_t>(at)]) continue;
        closed[static_cast<size_t>(at)] = 1;
        // The search stops when the goal is taken from the queue, not when it is first queued,
        // since a cheaper way could still be found until then.
        if (at == goal) break;
        const Cell c{at % grid.Width(), at / grid.Width()};
        for (int i = 0; i < StepCount(n); ++i) {
            if (!CanStep(grid, c, kSteps[i])) continue;
            const Cell next{c.x + kSteps[i].dx, c.y + kSteps[i].dy};
            const auto ni = static_cast<size_t>(grid.Index(next));
            const int g = cost[static_cast<size_t>(at)] + kSteps[i].cost;
            if (closed[ni] || g >= cost[ni]) continue;
            cost[ni] = g;
            came[ni] = at;
            const int h = Estimate(next, to, n);
            open.emplace(g + h, h, order++, static_cast<int>(ni));
        }
    }
    if (!closed[static_cast<size_t>(goal)]) return {};
    std::vector<Cell> path;
    // The start's came entry stays -1, because it is closed first and closed cells are never
    // rewritten; that ends the walk back. The cells come out goal first and are reversed below.
    for (int at = goal; at != -1; at = came[static_cast<size_t>(at)]) path.push_back({at % grid.Width(), at / grid.Width()});
    return {path.rbegin(), path.rend()};
}

Vec2 CellCentre(const TiledMap& map, Cell c) {
    return map.ToWorld({(static_cast<float>(c.x) + 0.5f) * static_cast<float>(map.tileWidth),
                        (static_cast<float>(c.y) + 0.5f) * static_cast<float>(map.tileHeight)});
}

Cell CellOf(const TiledMap& map, Vec2 world) {
    Cell c;
    map.CellAt(world, c.x, c.y);
    return c;
}

// One point per cell in route order, so a path from FindPath begins at the centre of the start
// cell, not at a walker's exact position within it.
std::vector<Vec2> PathToWorld(const TiledMap& map, const std::vector<Cell>& path) {
    std::vector<Vec2> out;
    out.reserve(path.size());
    for (Cell c : path) out.push_back(CellCentre(map, c));
    return out;
}

}  // namespace qv::field
