/*
 * Feeds map text to ParseTiledMap and checks both the map that comes back and the warnings
 * gathered on the way. The shared fixture is parsed as it stands, or edited as a Json value,
 * dumped to text and parsed again. The tileset arrives through a loader function passed in by the
 * case. Problems fall into two kinds: an unusable map gives an empty result and a reason, while a
 * lesser fault keeps the map and leaves only a warning.
 */
#include "field/TiledMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "FixtureMap.h"

namespace qv::field {
namespace {

using test::FixtureMapJson;
using test::FixtureTilesetLoader;

bool Mentions(const std::vector<std::string>& warnings, const std::string& word) {
    return std::any_of(warnings.begin(), warnings.end(),
                       [&](const std::string& w) { return w.find(word) != std::string::npos; });
}

TEST(TiledMapTest, ReadsLayersObjectsAndTypedProperties) {
    std::vector<std::string> asked, warnings;
    // Notes each theme before passing it on, so the comparison with a one-element list below
    // proves both the name asked for and that it was asked for once.
    auto loader = [&](const std::string& theme) {
        asked.push_back(theme);
        return FixtureTilesetLoader(theme);
    };
    const auto map = ParseTiledMap("Map3", FixtureMapJson().dump(), loader, &warnings);
    ASSERT_TRUE(map);
    // front() is evaluated only when the check fails, which is when the list has an entry.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    // Only the file name of the tileset's source counts.
    EXPECT_EQ(asked, std::vector<std::string>{"fixture"});
    EXPECT_EQ(map->tileset.name, "fixture");
    EXPECT_EQ(map->tileset.tileNames[3], "tree");
    EXPECT_EQ(map->width, 5);
    EXPECT_EQ(map->height, 4);

    EXPECT_EQ(map->properties.Int("mapNumber"), 3);
    EXPECT_FLOAT_EQ(map->properties.Float("zoom"), 1.5f);
    EXPECT_TRUE(map->properties.Bool("dark"));
    // A value of the wrong type or a missing one gives the fallback.
    EXPECT_EQ(map->properties.Int("zoom", -7), -7);
    EXPECT_EQ(map->properties.Int("nothing", 9), 9);
    // mapNumber holds 3, which would become true if numbers were converted, so false shows that
    // the types are kept apart.
    EXPECT_FALSE(map->properties.Bool("mapNumber", false));

    ASSERT_EQ(map->layers.size(), 4u);
    EXPECT_EQ(map->layers[1].name, "Decoration");
    EXPECT_FLOAT_EQ(map->layers[1].opacity, 0.5f);
    EXPECT_FALSE(map->layers[3].visible);
    // The flip flag of the tree drawn mirrored is masked off.
    EXPECT_EQ(map->Layer("Decoration")->gids[2 * 5 + 4], 4u);

    ASSERT_EQ(map->objects.size(), 4u);
    const MapObject& start = map->objects[0];
    EXPECT_TRUE(start.point);
    EXPECT_EQ(start.type, "StartPoint");
    EXPECT_EQ(start.properties.Int("index", -1), 0);
    const auto npcs = map->ObjectsOfType("NPC");
    ASSERT_EQ(npcs.size(), 1u);
    EXPECT_EQ(npcs[0]->properties.String("engNormalList"), "Hello\nBye");
    EXPECT_EQ(npcs[0]->properties.Int("defaultStateNumber"), 3);
    EXPECT_EQ(map->ObjectsOfType("MoveFloor")[0]->properties.String("nextFloorName"), "Map1");
}

TEST(TiledMapTest, SolidCellsFollowTheTilesetAndTheCollisionLayer) {
    const auto map = ParseTiledMap("Map3", FixtureMapJson().dump(), FixtureTilesetLoader);
    ASSERT_TRUE(map);
    // solid is the expected answer and why is printed on failure. The map has columns 0 to 4 and
    // rows 0 to 3, so x = 5 and y = 4 are the first cells past the edges and must block just as x
    // = -1 does.
    struct Case {
        int x, y;
        bool solid;
        const char* why;
    } cases[] = {
        {0, 0, true, "a solid Ground tile"},
        {4, 3, true, "a solid Decoration tile"},
        {4, 2, true, "a solid Decoration tile drawn flipped"},
        {2, 0, true, "any Collision tile, even of an open tile"},
        {3, 3, false, "an Above tile never blocks"},
        {2, 2, false, "an open Decoration tile over open ground"},
        {3, 0, false, "open ground"},
        {-1, 0, true, "left of the map"},
        {5, 0, true, "right of the map"},
        {0, 4, true, "below the map"},
    };
    for (const Case& c : cases) EXPECT_EQ(map->Solid(c.x, c.y), c.solid) << c.why;
}

TEST(TiledMapTest, ConvertsBetweenMapPixelsAndWorldUnits) {
    const auto map = ParseTiledMap("Map3", FixtureMapJson().dump(), FixtureTilesetLoader);
    ASSERT_TRUE(map);
    // 384 pixels high: the top-left pixel is 1.92 units up.
    EXPECT_EQ(map->ToWorld({0, 0}), (Vec2{0, 1.92f}));
    // Pixels count down from the top and world units up from the bottom, 200 pixels to a unit: x
    // is 200 / 200 = 1 and y is (384 - 384) / 200 = 0.
    EXPECT_EQ(map->ToWorld({200, 384}), (Vec2{1, 0}));
    const Vec2 back = map->ToPixels(map->ToWorld({123, 45}));
    EXPECT_NEAR(back.x, 123, 1e-3);
    EXPECT_NEAR(back.y, 45, 1e-3);
    // Cells count rows from the top.
    int tx = 0, ty = 0;
    // The point is pixel (2, 382). Four rows in 384 pixels make cells 96 high, and 382 / 96 is
    // 3.98, hence row 3, the bottom one.
    map->CellAt({0.01f, 0.01f}, tx, ty);
    EXPECT_EQ(tx, 0);
    EXPECT_EQ(ty, 3);
    // x is pixel -2 here. Rounding toward zero would give column 0, inside the map, so the
    // division has to be floored to reach -1.
    map->CellAt({-0.01f, 1.0f}, tx, ty);
    EXPECT_EQ(tx, -1);
    const MapObject& boss = *map->ObjectsOfType("BossObject")[0];
    const Vec2 c = map->ObjectCentre(boss);  // pixels (336, 144)
    EXPECT_NEAR(c.x, 1.68f, 1e-5);
    EXPECT_NEAR(c.y, 1.2f, 1e-5);
    const Vec2 s = map->ObjectCentre(map->objects[0]);  // a point: itself
    EXPECT_NEAR(s.x, 0.24f, 1e-5);
    EXPECT_NEAR(s.y, 0.24f, 1e-5);
}

TEST(TiledMapTest, UnusableMapsGiveNothingAndSayWhy) {
    struct Case {
        const char* what;
        std::function<std::string()> text;
        const char* reason;
    };
    // Wraps an edit in a function that builds the text when called. Each call starts from a fresh
    // fixture, so one case's damage cannot leak into another, and the edit is captured by value
    // because the returned function outlives the parameter.
    auto edited = [](std::function<void(Json&)> edit) {
        return [edit] {
            Json j = FixtureMapJson();
            edit(j);
            return j.dump();
        };
    };
    const Case cases[] = {
        {"not JSON", [] { return std::string("{\"width\": 5,"); }, "JSON"},
        {"a JSON list", [] { return std::string("[1,2]"); }, "JSON"},
        {"no size", edited([](Json& j) { j.erase("width"); }), "width"},
        {"an infinite map", edited([](Json& j) { j["infinite"] = true; }), "infinite"},
        {"no tilesets", edited([](Json& j) { j["tilesets"] = Json::array(); }), "tileset"},
        {"a layer too short", edited([](Json& j) { j["layers"][0]["data"].erase(0); }), "Ground"},
        {"a layer of another width",
         edited([](Json& j) {
             // 4 x 5 is 20 cells, as many as the map's 5 x 4, so the length of the data still fits
             // and only a comparison of the layer's own size with the map's can reject it.
             j["layers"][1]["width"] = 4;
             j["layers"][1]["height"] = 5;
         }),
         "Decoration"},
        {"base64 data",
         edited([](Json& j) {
             j["layers"][0]["encoding"] = "base64";
             j["layers"][0]["data"] = "AAAA";
         }),
         "CSV"},
        {"compressed data", edited([](Json& j) { j["layers"][0]["compression"] = "zlib"; }), "CSV"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        EXPECT_FALSE(ParseTiledMap("Map3", c.text(), FixtureTilesetLoader, &warnings)) << c.what;
        EXPECT_TRUE(Mentions(warnings, c.reason)) << c.what << ": " << (warnings.empty() ? "no reason" : warnings[0]);
    }
}

// A build without its generated art still has its maps: their objects and
// exits work and nothing is drawn, rather than a field scene with no set-up.
TEST(TiledMapTest, AMissingTilesetLeavesTheMapUndrawnButUsable) {
    Json j = FixtureMapJson();
    j["tilesets"][0]["source"] = "gone.tsj";
    std::vector<std::string> warnings;
    const auto map = ParseTiledMap("Map3", j.dump(), FixtureTilesetLoader, &warnings);
    ASSERT_TRUE(map);
    EXPECT_TRUE(Mentions(warnings, "gone"));
    EXPECT_FALSE(map->tileset.found);
    EXPECT_EQ(map->objects.size(), FixtureMapJson()["layers"][4]["objects"].size());
}

TEST(TiledMapTest, WarnsAboutUnknownTypesAndMissingPropertiesButKeepsTheMap) {
    Json j = FixtureMapJson();
    // A reference into j, so the edits through it land in the document dumped below; a copy would
    // leave the map unchanged.
    Json& objects = j["layers"][4]["objects"];
    objects[1]["properties"].erase(1);                                 // MoveFloor without nextFloorPointNum
    objects[3]["properties"][0]["value"] = "five";                     // bossTableNumber not an int
    objects.push_back({{"id", 9}, {"name", "x"}, {"type", "Dragon"}, {"x", 0}, {"y", 0}, {"width", 96}, {"height", 96}});
    j["properties"].erase(1);                                          // no bgmNumber
    std::vector<std::string> warnings;
    const auto map = ParseTiledMap("Map3", j.dump(), FixtureTilesetLoader, &warnings);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->objects.size(), 5u);
    // One warning for each of the four edits, so the exact count also shows that the untouched
    // objects and properties bring none.
    EXPECT_EQ(warnings.size(), 4u);
    EXPECT_TRUE(Mentions(warnings, "nextFloorPointNum"));
    EXPECT_TRUE(Mentions(warnings, "bossTableNumber is not an int"));
    EXPECT_TRUE(Mentions(warnings, "Dragon"));
    EXPECT_TRUE(Mentions(warnings, "bgmNumber"));
}

}  // namespace
}  // namespace qv::field
