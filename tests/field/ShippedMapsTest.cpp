// The check over the shipped maps (assets/Maps, tilesets from this build's
// generated assets): each map loads cleanly, its exits lead to existing entry
// points, everything stands on open ground and can be reached from entry 0,
// and the exit to the next map on the main road is shut while its boss stands.
// Every problem of every map is listed, not only the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "FieldFixture.h"
#include "field/FieldPath.h"
#include "field/MapScene.h"

namespace qv::field {
namespace {

const std::vector<std::string> kMainRoad = {"Map0", "Map1", "Map2",  "Map3",  "Map4",  "Map5",  "Map6", "Map7",
                                            "Map8", "Map9", "Map10", "Map11", "Map12", "Map13", "Map15", "Map16",
                                            "Map17"};

// What stands on a map and is walked up to (the PvP field's opponents and
// defender too).
bool IsActor(const std::string& type) {
    return type == "NPC" || type == "ShopNPC" || type == "BossObject" || type == "SoubiDropItem" ||
           type == "AvatarDropItem" || type == "PlayerSet" || type == "MyBossObject";
}

bool IsExit(const std::string& type) { return type == "MoveFloor" || type == "TaisenMoveFloor"; }

std::string Describe(const MapObject& o) {
    return o.type + " " + std::to_string(o.id) + (o.name.empty() ? "" : " \"" + o.name + "\"");
}

const MapObject* StartPoint(const TiledMap& m, int index) {
    for (const MapObject* o : m.ObjectsOfType("StartPoint"))
        if (o->properties.Int("index", -1) == index) return o;
    return nullptr;
}

// Cells of an object's rectangle that lie on the map.
std::vector<Cell> CellsOnMap(const TiledMap& m, const MapObject& o) {
    std::vector<Cell> out;
    for (Cell c : ObjectCells(m, o))
        if (c.x >= 0 && c.y >= 0 && c.x < m.width && c.y < m.height) out.push_back(c);
    return out;
}

// Reached: one of its cells is reachable, or (for an actor, which stands in
// the way itself) a cell beside one of them.
bool Reached(const TiledMap& m, const WalkGrid& g, const std::vector<bool>& reach, const MapObject& o, bool beside) {
    auto at = [&](Cell c) { return g.Inside(c) && reach[static_cast<size_t>(g.Index(c))]; };
    for (Cell c : CellsOnMap(m, o)) {
        if (at(c)) return true;
        if (beside && (at({c.x + 1, c.y}) || at({c.x - 1, c.y}) || at({c.x, c.y + 1}) || at({c.x, c.y - 1})))
            return true;
    }
    return false;
}

struct ShippedMapsTest : ::testing::Test {
    test::FieldFixture fx{{std::filesystem::path(QV_SOURCE_DIR) / "assets", QV_TEST_GENERATED_ASSETS}};
    std::map<std::string, const TiledMap*> maps;
    std::vector<std::string> problems;

    void Problem(const std::string& scene, const std::string& what) { problems.push_back(scene + ": " + what); }
};

TEST_F(ShippedMapsTest, EveryMapLoadsConnectsAndCanBeWalked) {
    for (const std::string& scene : FieldSceneNames()) {
        std::vector<std::string> warnings;
        const TiledMap* m = LoadFieldMap(fx.engine, scene, &warnings);
        for (const std::string& w : warnings) Problem(scene, w);
        if (m) maps[scene] = m;
        else Problem(scene, "does not load");
    }

    for (const auto& [scene, m] : maps) {
        // Exits name a scene and an entry point there.
        for (const MapObject* exit : m->ObjectsOfType("MoveFloor")) {
            const std::string next = exit->properties.String("nextFloorName");
            const int point = exit->properties.Int("nextFloorPointNum", -1);
            const auto there = maps.find(next);
            if (there == maps.end()) {
                const auto names = FieldSceneNames();
                if (std::find(names.begin(), names.end(), next) == names.end())
                    Problem(scene, Describe(*exit) + " leads to \"" + next + "\", no field scene");
                continue;  // a scene that did not load is reported above
            }
            if (!StartPoint(*there->second, point))
                Problem(scene, Describe(*exit) + " leads to " + next + " point " + std::to_string(point) +
                                   ", which has no StartPoint of that index");
        }

        const MapObject* start = StartPoint(*m, 0);
        if (!start) {
            Problem(scene, "no StartPoint of index 0");
            continue;
        }
        for (const MapObject& o : m->objects) {
            if (o.type != "StartPoint" && !IsActor(o.type)) continue;
            const auto cells = CellsOnMap(*m, o);
            if (cells.empty()) Problem(scene, Describe(o) + " lies off the map");
            for (Cell c : cells)
                if (m->Solid(c.x, c.y))
                    Problem(scene, Describe(o) + " stands on the blocked cell " + std::to_string(c.x) + "," +
                                       std::to_string(c.y));
        }

        // Actors with a body stand in the way; avatar pickups are walked into.
        // A boss goes once beaten, so what lies behind one counts as reached;
        // the road check below closes the bosses again.
        std::vector<const MapObject*> blockers, others;
        for (const MapObject& o : m->objects) {
            if (!IsActor(o.type) || o.type == "AvatarDropItem") continue;
            blockers.push_back(&o);
            if (o.type != "BossObject") others.push_back(&o);
        }
        const WalkGrid open = MakeWalkGrid(*m, others);
        const Cell from = ObjectCells(*m, *start).front();
        const auto openReach = ReachableMask(open, from);
        if (!open.Walkable(from)) Problem(scene, "StartPoint 0 stands on a closed cell");
        for (const MapObject& o : m->objects) {
            const bool exit = IsExit(o.type), actor = IsActor(o.type);
            if ((exit || actor) && !Reached(*m, open, openReach, o, actor))
                Problem(scene, Describe(o) + " cannot be reached from StartPoint 0");
        }

        // The next map on the main road lies behind this map's bosses.
        const auto road = std::find(kMainRoad.begin(), kMainRoad.end(), scene);
        if (road == kMainRoad.end() || road + 1 == kMainRoad.end()) continue;
        const std::string next = *(road + 1);
        std::vector<const MapObject*> forward;
        for (const MapObject* exit : m->ObjectsOfType("MoveFloor"))
            if (exit->properties.String("nextFloorName") == next) forward.push_back(exit);
        if (forward.empty()) {
            Problem(scene, "no MoveFloor to " + next);
            continue;
        }
        const auto bosses = m->ObjectsOfType("BossObject");
        if (bosses.empty()) Problem(scene, "no BossObject guards the way to " + next);
        const WalkGrid grid = MakeWalkGrid(*m, blockers);
        const auto reach = ReachableMask(grid, from);
        for (const MapObject* exit : forward) {
            if (!Reached(*m, open, openReach, *exit, false))
                Problem(scene, Describe(*exit) + " to " + next + " cannot be reached even with the boss gone");
            if (!bosses.empty() && Reached(*m, grid, reach, *exit, false))
                Problem(scene, Describe(*exit) + " to " + next + " can be reached past the standing boss");
        }
    }

    std::string all;
    for (const std::string& p : problems) all += "\n  " + p;
    EXPECT_TRUE(problems.empty()) << problems.size() << " problems in the shipped maps:" << all;
}

}  // namespace
}  // namespace qv::field
