#pragma once
// Walking over a map's cells: which cells are open, which are reachable from
// one cell, and the shortest way between two. Plain functions over a grid
// made once from a map; nothing here touches the engine, the physics world or
// a node. Cells are tile coordinates, row 0 at the top (TiledMap's).
#include <vector>

#include "field/TiledMap.h"
#include "platform/Math.h"

namespace qv::field {

struct Cell {
    int x = 0, y = 0;
    friend bool operator==(Cell, Cell) = default;
};

// Four steps (no diagonals) or eight (a diagonal only when both cells it
// passes beside are open, so a path never cuts a wall's corner).
enum class Neighbours { Four, Eight };

// Open cells of a map. Outside the grid is closed.
class WalkGrid {
public:
    WalkGrid() = default;
    WalkGrid(int width, int height, bool open = true);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Inside(Cell c) const { return c.x >= 0 && c.y >= 0 && c.x < width_ && c.y < height_; }
    bool Walkable(Cell c) const { return Inside(c) && open_[Index(c)] != 0; }
    // No-ops outside the grid.
    void Set(Cell c, bool open);
    int Index(Cell c) const { return c.y * width_ + c.x; }

private:
    int width_ = 0, height_ = 0;
    std::vector<char> open_;
};

// The cells an object's rectangle covers (a point: the cell it is in; an
// edge on a grid line does not reach the next cell). May lie outside the map.
std::vector<Cell> ObjectCells(const TiledMap& map, const MapObject& object);

// The map's cells that are not Solid, with the cells of `blockers` closed.
WalkGrid MakeWalkGrid(const TiledMap& map, const std::vector<const MapObject*>& blockers = {});

// Every cell reachable from `from` (itself first, then in breadth-first
// order); empty when `from` is closed.
std::vector<Cell> FloodFill(const WalkGrid& grid, Cell from, Neighbours n = Neighbours::Four);

// Per cell (WalkGrid::Index): reachable from `from`.
std::vector<bool> ReachableMask(const WalkGrid& grid, Cell from, Neighbours n = Neighbours::Four);

// A shortest way from `from` to `to`, both included; empty when either is
// closed or no way exists. To walk into a closed cell (an actor), open it in
// a copy of the grid first. Ties break the same way on every run.
std::vector<Cell> FindPath(const WalkGrid& grid, Cell from, Cell to, Neighbours n = Neighbours::Four);

// The world centre of a cell, the cell under a world point, and a path's
// cells as world points.
Vec2 CellCentre(const TiledMap& map, Cell c);
Cell CellOf(const TiledMap& map, Vec2 world);
std::vector<Vec2> PathToWorld(const TiledMap& map, const std::vector<Cell>& path);

}  // namespace qv::field
