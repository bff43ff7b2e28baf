/*
 * Checks how a tiled map becomes a running field scene, using small maps built in memory or
 * written to a temporary folder. Blocked cells are first merged into rectangles, then a map is
 * built into layer nodes, wall boxes and object nodes whose registered builders run before the
 * scene set-up. Later tests read maps through the engine's resources and follow a physics body and
 * its node through contact, movement and destruction. Scenes here are registered, then loaded, and
 * exist only after the engine has stepped, so each test steps before it looks at nodes or bodies.
 */
#include "field/MapScene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <utility>

#include "FieldFixture.h"
#include "FixtureMap.h"
#include "field/FieldBody.h"

namespace qv::field {
namespace {

using test::FieldFixture;
using test::FixtureMapJson;
using test::FixtureTilesetLoader;

// A map whose Ground is open except where `rows` has '#'.
TiledMap GridMap(const std::vector<std::string>& rows) {
    // The width comes from the first row, so rows must be non-empty and of equal length for the
    // gids to fill the grid.
    TiledMap m;
    m.width = static_cast<int>(rows[0].size());
    m.height = static_cast<int>(rows.size());
    m.tileset.tileCount = 2;
    // Indexed by local id, which is the gid less one: '#' writes gid 2, local id 1, solid;
    // anything else writes gid 1, local id 0, open.
    m.tileset.solid = {false, true};
    TileLayer ground{"Ground", true, 1, {}};
    for (const std::string& r : rows)
        for (char c : r) ground.gids.push_back(c == '#' ? 2 : 1);
    m.layers.push_back(ground);
    return m;
}

TEST(MergeBlockedCellsTest, GrowsRunsRightThenDown) {
    const TiledMap m = GridMap({
        "###..",
        "###.#",
        "#...#",
        "....#",
    });
    // Order matters in this comparison: rectangles come in the order a row-by-row scan meets their
    // top left cells, so {4,1} precedes {0,2}. The first run, x 0 to 2, grows to row 1 but stops
    // at row 2, where only x 0 is blocked; that leftover cell becomes the last rectangle.
    const std::vector<CellRect> expected = {{0, 0, 3, 2}, {4, 1, 1, 3}, {0, 2, 1, 1}};
    EXPECT_EQ(MergeBlockedCells(m), expected);
}

TEST(MergeBlockedCellsTest, CoversEveryBlockedCellOnceAndNothingElse) {
    const TiledMap m = GridMap({
        "#.##.#..#",
        "####.##.#",
        "..#####..",
        "#.#.#.#.#",
        "#########",
    });
    // Counts rather than flags, so that overlapping rectangles show up as 2 and a missed cell as
    // 0.
    std::vector<int> covered(static_cast<size_t>(m.width * m.height), 0);
    for (const CellRect& r : MergeBlockedCells(m))
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) ++covered[static_cast<size_t>(y * m.width + x)];
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x)
            EXPECT_EQ(covered[static_cast<size_t>(y * m.width + x)], m.Solid(x, y) ? 1 : 0) << x << "," << y;
}

// Holds the parsed fixture map and the actor registry that the scene is built from. Builders must
// be added to the registry before Build() runs, because they are called while the scene is being
// made.
struct BuildMapSceneTest : ::testing::Test {
    FieldFixture fx;
    TiledMap map = *ParseTiledMap("Map3", FixtureMapJson().dump(), FixtureTilesetLoader);
    ActorRegistry actors;
    std::vector<std::string> calls;
    Node* root = nullptr;

    void Build() {
        fx.engine.scenes().Register("Map3", [this](Node& r) {
            root = &r;
            BuildMapScene(fx.engine, r, map, actors);
        });
        // The scene's builder runs during the step that follows, which is what sets root.
        fx.engine.scenes().LoadScene("Map3");
        fx.Step();
        ASSERT_NE(root, nullptr);
    }
};

TEST_F(BuildMapSceneTest, MakesTheLayerNodesInWorldSpace) {
    Build();
    Node* field = root->ChildByName(kFieldNode);
    Node* above = root->ChildByName(kFieldAboveNode);
    ASSERT_TRUE(field && above);
    EXPECT_TRUE(field->worldSpace);
    EXPECT_EQ(field->sortOrder, kFieldSortOrder);
    EXPECT_EQ(above->sortOrder, kFieldAboveSortOrder);
    EXPECT_EQ(field->pos, (Vec2{0, 0}));
    // A 96 pixel tile is 0.48 world units, 200 pixels to the unit: 5 x 0.48 = 2.4 wide and 4 x
    // 0.48 = 1.92 high.
    EXPECT_EQ(field->size, (Vec2{2.4f, 1.92f}));

    Node* ground = field->ChildByName("Ground");
    Node* deco = field->ChildByName("Decoration");
    ASSERT_TRUE(ground && deco && ground->tiles && deco->tiles);
    // Collision is hidden in the map and serves for blocking alone, while Above is drawn from its
    // own node with a separate sort order.
    EXPECT_EQ(field->ChildByName("Collision"), nullptr);
    EXPECT_EQ(field->ChildByName("Above"), nullptr);
    const TileGridWidget& g = *deco->tiles;
    EXPECT_EQ(g.tileset, "Tiles/fixture");
    EXPECT_EQ(g.columns, 2);
    EXPECT_EQ(g.tilePixels, 96);
    EXPECT_EQ(g.width, 5);
    EXPECT_FLOAT_EQ(g.opacity, 0.5f);
    // Local ids, -1 where nothing is.
    EXPECT_EQ(g.tiles[0], -1);
    EXPECT_EQ(g.tiles[2 * 5 + 2], 2);
    // The gid 2147483652 is 2^31 + 4: the top bit is Tiled's horizontal flip flag, and must be
    // masked off before 4 becomes local id 3.
    EXPECT_EQ(g.tiles[2 * 5 + 4], 3);
    EXPECT_EQ(ground->tiles->tiles[0], 1);
    Node* aboveLayer = above->ChildByName("Above");
    ASSERT_TRUE(aboveLayer && aboveLayer->tiles);
    EXPECT_EQ(aboveLayer->tiles->tiles[3 * 5 + 3], 1);
}

TEST_F(BuildMapSceneTest, BlockedCellsBecomeWallBodiesThatGoWithTheScene) {
    Build();
    // Rock and Collision merge into one run on row 0, the rock below it into
    // another; the trees are a column; four more hold the map's edges.
    // All of them boxes of one static body: the world pays one body for them.
    std::vector<BodyDef> walls = fx.physics.LiveWithTag(kWallTag);
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_EQ(walls[0].type, BodyDef::Type::Static);
    // The count also shows that the rock on the Above layer at cell 3,3 does not block, since it
    // would add a fourth rectangle.
    ASSERT_EQ(walls[0].boxes.size(), 3u + 4u);
    // Rounding to whole numbers lets float centres be looked up exactly. Box centres are relative
    // to the body, so its position is added first.
    std::set<std::pair<int, int>> centres;  // in hundredths of a unit
    for (const BodyDef::Box& w : walls[0].boxes)
        centres.insert({static_cast<int>(std::lround((walls[0].position.x + w.centre.x) * 100)),
                        static_cast<int>(std::lround((walls[0].position.y + w.centre.y) * 100))});
    // {0,0,3,1}: x 0..1.44, y 1.44..1.92; {0,1,2,1}; {4,2,1,2}: x 1.92..2.4, y 0..0.96.
    EXPECT_TRUE(centres.count({72, 168}));
    // Rows count down from the top while world y goes up, so row 1 of 4 spans y 0.96..1.44 and
    // this two-cell run is centred on (0.48, 1.20).
    EXPECT_TRUE(centres.count({48, 120}));
    EXPECT_TRUE(centres.count({216, 48}));

    fx.engine.scenes().Register("Empty", [](Node&) {});
    fx.engine.scenes().LoadScene("Empty");
    fx.Step();
    EXPECT_TRUE(fx.physics.live.empty());
}

TEST_F(BuildMapSceneTest, PlacesObjectNodesAndRunsTheirBuildersThenTheSetUp) {
    // StartPoint and MoveFloor get no builder here, yet their nodes are still made and counted in
    // the set-up's 6 children.
    actors.Add("NPC", [this](const ActorSite& s) {
        calls.push_back("NPC " + s.node.name + " " + std::to_string(s.object.id));
        EXPECT_EQ(&s.map, &map);
    });
    actors.Add("BossObject", [this](const ActorSite& s) { calls.push_back("Boss " + s.node.tag); });
    actors.SetSceneSetup([this](Engine&, Node& field, const TiledMap&) {
        calls.push_back("setup " + field.name + " " + std::to_string(field.children().size()));
    });
    Build();
    // 2 layers and 4 objects under the field when the set-up runs, after every builder.
    EXPECT_EQ(calls, (std::vector<std::string>{"NPC Elder 3", "Boss BossObject", "setup Field 6"}));

    Node* field = root->ChildByName(kFieldNode);
    Node* npc = field->ChildByName("Elder");
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->tag, "NPC");
    // Pixels (192, 192, 96, 96): bottom edge 288 of 384, so (0.96, 0.48) in world units.
    EXPECT_NEAR(npc->pos.x, 0.96f, 1e-5);
    EXPECT_NEAR(npc->pos.y, 0.48f, 1e-5);
    EXPECT_NEAR(npc->size.x, 0.48f, 1e-5);
    // Unnamed objects take their type's name; a point is a zero-size node on it.
    Node* exit = field->ChildByName("MoveFloor");
    ASSERT_NE(exit, nullptr);
    // A node's position is its lower left corner: (384 - 0 - 96) / 200 = 1.44.
    EXPECT_NEAR(exit->pos.y, 1.44f, 1e-5);
    Node* start = field->ChildByName("Start0");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->size, (Vec2{0, 0}));
    EXPECT_NEAR(start->pos.x, 0.24f, 1e-5);
    EXPECT_NEAR(start->pos.y, 0.24f, 1e-5);
}

TEST(LoadFieldMapTest, ReadsMapsFromResourcesOncePerEngine) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("qv-field-maps-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Maps");
    std::filesystem::create_directories(dir / "Tiles");
    // The tileset path inside this map does not exist under the folder; the load relies on the
    // copy in Tiles, found by its theme name.
    std::ofstream(dir / "Maps/Map3.tmj") << FixtureMapJson().dump();
    std::ofstream(dir / "Maps/Map4.tmj") << "{ not a map";
    std::ofstream(dir / "Tiles/fixture.tsj") << test::FixtureTileset();
    {
        // The inner scope ends the engine before the folder it reads from is removed.
        FieldFixture fx({dir});
        std::vector<std::string> warnings;
        const TiledMap* m = LoadFieldMap(fx.engine, "Map3", &warnings);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(warnings.empty());
        EXPECT_EQ(m->sceneName, "Map3");
        // The same pointer shows that the second call reuses the parsed map instead of reading it
        // again.
        EXPECT_EQ(LoadFieldMap(fx.engine, "Map3"), m);

        EXPECT_EQ(LoadFieldMap(fx.engine, "Map4", &warnings), nullptr);
        EXPECT_EQ(warnings.size(), 1u);
        // A failed map keeps its reason for the next caller.
        warnings.clear();
        EXPECT_EQ(LoadFieldMap(fx.engine, "Map4", &warnings), nullptr);
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_EQ(LoadFieldMap(fx.engine, "Map5"), nullptr);

        // The registered scene builds from the same map.
        ActorRegistry actors;
        int npcs = 0;
        actors.Add("NPC", [&](const ActorSite&) { ++npcs; });
        RegisterFieldScenes(fx.engine, actors);
        // Registering needs no map file: every field scene is present although the folder holds
        // just Map3 and Map4.
        for (const std::string& name : FieldSceneNames()) EXPECT_TRUE(fx.engine.scenes().Has(name)) << name;
        fx.engine.scenes().LoadScene("Map3");
        fx.Step();
        EXPECT_NE(fx.engine.Find("Field/Elder"), nullptr);
        EXPECT_EQ(npcs, 1);
    }
    std::filesystem::remove_all(dir);
}

TEST(FieldSceneNamesTest, AreTheMapsThenThePvpField) {
    const auto names = FieldSceneNames();
    // Map0 to Map17 make 18, and the PvP field is the nineteenth.
    ASSERT_EQ(names.size(), 19u);
    EXPECT_EQ(names.front(), "Map0");
    EXPECT_EQ(names[17], "Map17");
    EXPECT_EQ(names.back(), "Taisen");
}

TEST(PhysicsBodyTest, AMovingBodyDrivesItsNodeAndGoesWithIt) {
    FieldFixture fx;
    Node* hero = nullptr;
    PhysicsBody* body = nullptr;
    fx.engine.scenes().Register("S", [&](Node& r) {
        Node& field = r.AddChild("Field");
        field.worldSpace = true;
        hero = &field.AddChild("Hero");
        hero->size = {0.4f, 0.6f};
        BodyDef def;
        def.type = BodyDef::Type::Dynamic;
        def.position = {2, 3};
        def.tag = "Player";
        body = &hero->AddComponent<PhysicsBody>(def);
    });
    fx.engine.scenes().LoadScene("S");
    fx.Step(2);  // the load, then the first update starts the component
    ASSERT_TRUE(body && body->HasBody());
    ASSERT_EQ(fx.physics.LiveWithTag("Player").size(), 1u);
    int contacts = 0;
    body->SetOnContact([&](BodyId, const std::string& tag, bool) { contacts += tag == "Wall" ? 1 : 0; });
    // Calls the handler the test physics holds for this body, standing in for a collision with a
    // body of id 99.
    fx.physics.contacts.at(body->Id())(99, "Wall", false);
    EXPECT_EQ(contacts, 1);

    body->SetVelocity({1, 0});
    // Ten steps of 0.02 s at 1 unit per second carry the body from x 2 to about 2.2; the bound of
    // 2.1 leaves some slack.
    fx.Step(10, 0.02f);
    const Vec2 c = body->Position();
    EXPECT_GT(c.x, 2.1f);
    // The body's position is its centre and the node's is its corner, hence half of the 0.4 x 0.6
    // size is taken off.
    EXPECT_NEAR(hero->pos.x, c.x - 0.2f, 1e-4);
    EXPECT_NEAR(hero->pos.y, c.y - 0.3f, 1e-4);

    hero->Destroy();
    // Destruction takes effect in a step, and the body must leave the physics world along with its
    // node.
    fx.Step();
    EXPECT_TRUE(fx.physics.live.empty());
}

TEST(PhysicsBodyTest, AStaticBodyLeavesItsNodeWhereItIs) {
    FieldFixture fx;
    Node* post = nullptr;
    fx.engine.scenes().Register("S", [&](Node& r) {
        post = &r.AddChild("Post");
        post->pos = {5, 5};
        BodyDef def;
        // Deliberately different from the node's (5, 5), so that any copying of the body's
        // position to the node would show.
        def.position = {1, 1};
        post->AddComponent<PhysicsBody>().Create(def);
    });
    fx.engine.scenes().LoadScene("S");
    fx.Step(5, 0.02f);
    EXPECT_EQ(post->pos, (Vec2{5, 5}));
    EXPECT_EQ(fx.physics.created, 1);  // Start made no second body
}

}  // namespace
}  // namespace qv::field
