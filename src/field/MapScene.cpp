/*
 * Builds the field scenes out of parsed Tiled maps. Registration stores a callback for each scene;
 * when it runs, it takes the map from a cache tied to the engine and passes it to the scene
 * builder. That builder lays out the tile layers, makes one static body from the blocked cells and
 * the map's edges, then creates a node per object and lets the registered builder fill it. The
 * cache owns the maps, while scenes and builders work on references into it.
 */
#include "field/MapScene.h"

#include "field/FieldState.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace qv::field {

// Maps parsed by one engine, kept for the game (a failed load is kept too, so
// it is reported once).
struct FieldMapCache {
    // Compared by LoadFieldMap to tell whose resources the entries came from; another engine
    // starts a new cache.
    const Engine* engine = nullptr;
    struct Entry {
        // Empty when the load failed; the warnings then hold the reasons.
        std::optional<TiledMap> map;
        std::vector<std::string> warnings;
    };
    std::map<std::string, Entry> maps;
};

namespace {

// Owns the wall bodies of a map scene.
class FieldWalls final : public Component {
public:
    // These bodies are created straight through the physics interface and not as components, so
    // nothing but this list removes them with the scene.
    std::vector<BodyId> bodies;
    void OnDestroy() override {
        for (BodyId id : bodies) engine().physics().Destroy(id);
        bodies.clear();
    }
};

// Thickness of the walls along the map's edges, in world units.
constexpr float kEdgeWall = 0.5f;

TileGridWidget GridOf(const TiledMap& map, const TileLayer& layer) {
    TileGridWidget grid;
    grid.tileset = "Tiles/" + map.tileset.name;
    grid.columns = map.tileset.columns;
    grid.tilePixels = map.tileset.tileWidth;
    grid.width = map.width;
    grid.height = map.height;
    grid.opacity = layer.opacity;
    // -1 marks an empty cell, which Tiled writes as gid 0. Other gids become indices into the
    // tileset: with firstGid 1, gid 5 turns into tile 4.
    grid.tiles.resize(layer.gids.size(), -1);
    for (size_t i = 0; i < layer.gids.size(); ++i)
        if (layer.gids[i] != 0) grid.tiles[i] = static_cast<int>(layer.gids[i]) - map.tileset.firstGid;
    return grid;
}

Node& LayerNode(Node& parent, const TiledMap& map, const TileLayer& layer, Vec2 size) {
    Node& n = parent.AddChild(layer.name);
    n.size = size;
    // Without its tileset the layer still gets a node, just with no tiles on it.
    if (map.tileset.found) n.tiles = GridOf(map, layer);
    n.SetActive(layer.visible);
    return n;
}

}  // namespace

std::vector<CellRect> MergeBlockedCells(const TiledMap& map) {
    std::vector<CellRect> out;
    // Leaves before the sizes are cast to size_t, where a negative one would become huge.
    if (map.width <= 0 || map.height <= 0) return out;
    const int w = map.width, h = map.height;
    std::vector<char> taken(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    // A cell already covered counts as not open, which keeps the rectangles from overlapping and
    // ends a run at an earlier one.
    auto open = [&](int x, int y) { return !taken[static_cast<size_t>(y) * w + x] && map.Solid(x, y); };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!open(x, y)) continue;
            int rw = 1;
            while (x + rw < w && open(x + rw, y)) ++rw;
            int rh = 1;
            // Grows by whole rows only. On a map 3 wide and 2 high, with the top row solid and the
            // first two cells below it, the result is {0,0,3,1} and then {0,1,2,1}.
            for (; y + rh < h; ++rh) {
                bool whole = true;
                for (int i = 0; i < rw && whole; ++i) whole = open(x + i, y + rh);
                if (!whole) break;
            }
            for (int j = 0; j < rh; ++j)
                for (int i = 0; i < rw; ++i) taken[static_cast<size_t>(y + j) * w + x + i] = 1;
            out.push_back({x, y, rw, rh});
            // The loop's own step adds the last one: a run of 3 starting at x = 2 sets x to 4, and
            // the next cell looked at is 5.
            x += rw - 1;
        }
    }
    return out;
}

std::vector<std::string> FieldSceneNames() {
    std::vector<std::string> names;
    for (int i = 0; i <= 17; ++i) names.push_back("Map" + std::to_string(i));
    names.push_back("Taisen");
    return names;
}

const TiledMap* LoadFieldMap(Engine& engine, const std::string& sceneName, std::vector<std::string>* warnings) {
    // A reference to the session's own slot, so the cache made below is stored there and not in a
    // local copy.
    auto& cache = FieldState::Current().maps;
    if (!cache || cache->engine != &engine) {
        cache = std::make_shared<FieldMapCache>();
        cache->engine = &engine;
    }
    auto found = cache->maps.find(sceneName);
    if (found == cache->maps.end()) {
        FieldMapCache::Entry entry;
        const std::optional<std::string> text = engine.resources().Text("Maps/" + sceneName);
        if (!text) {
            entry.warnings.push_back("no map Maps/" + sceneName);
            Log::Warn("map {}: no map Maps/{}", sceneName, sceneName);
        } else {
            auto tileset = [&engine](const std::string& theme) { return engine.resources().Text("Tiles/" + theme); };
            entry.map = ParseTiledMap(sceneName, *text, tileset, &entry.warnings);
        }
        // std::map does not move its entries when others are added, so map pointers handed out
        // earlier stay good.
        found = cache->maps.emplace(sceneName, std::move(entry)).first;
    }
    if (warnings) warnings->insert(warnings->end(), found->second.warnings.begin(), found->second.warnings.end());
    return found->second.map ? &*found->second.map : nullptr;
}

const ActorRegistry::Builder* ActorRegistry::Find(const std::string& type) const {
    const auto it = builders_.find(type);
    return it == builders_.end() ? nullptr : &it->second;
}

void BuildMapScene(Engine& engine, Node& root, const TiledMap& map, const ActorRegistry& actors) {
    const Vec2 size{static_cast<float>(map.width * map.tileWidth) / kMapPixelsPerUnit,
                    static_cast<float>(map.height * map.tileHeight) / kMapPixelsPerUnit};

    Node& field = root.AddChild(kFieldNode);
    field.worldSpace = true;
    field.sortOrder = kFieldSortOrder;
    field.size = size;
    for (const char* name : {"Ground", "Decoration"})
        if (const TileLayer* layer = map.Layer(name)) LayerNode(field, map, *layer, size);

    Node& above = root.AddChild(kFieldAboveNode);
    above.worldSpace = true;
    above.sortOrder = kFieldAboveSortOrder;
    above.size = size;
    if (const TileLayer* layer = map.Layer("Above")) LayerNode(above, map, *layer, size);

    IPhysics2D& physics = engine.physics();
    auto& walls = field.AddComponent<FieldWalls>();
    // Every wall is a box of one static body.
    BodyDef def;
    def.type = BodyDef::Type::Static;
    def.tag = kWallTag;
    auto wall = [&](Vec2 centre, Vec2 half) { def.boxes.push_back({centre, half}); };
    const float cw = static_cast<float>(map.tileWidth) / kMapPixelsPerUnit;
    const float ch = static_cast<float>(map.tileHeight) / kMapPixelsPerUnit;
    for (const CellRect& r : MergeBlockedCells(map)) {
        // Rows count down from the top; world y counts up from the bottom.
        const float left = static_cast<float>(r.x) * cw;
        // On a map 10 rows high, a rectangle at row 2 with height 3 covers rows 2 to 4, and its
        // bottom lies 5 rows above the map's lower edge.
        const float bottom = static_cast<float>(map.height - r.y - r.h) * ch;
        const Vec2 half{static_cast<float>(r.w) * cw * 0.5f, static_cast<float>(r.h) * ch * 0.5f};
        wall({left + half.x, bottom + half.y}, half);
    }
    // The map's edges hold the hero in even where its border cells are open.
    const float e = kEdgeWall * 0.5f;
    // Each edge wall lies outside the map with its inner face on the edge: e is 0.25, so the left
    // one spans x from -0.5 to 0. The half length is a full thickness longer than the map's, so
    // the walls cross at the corners and leave no gap.
    wall({-e, size.y * 0.5f}, {e, size.y * 0.5f + kEdgeWall});
    wall({size.x + e, size.y * 0.5f}, {e, size.y * 0.5f + kEdgeWall});
    wall({size.x * 0.5f, -e}, {size.x * 0.5f + kEdgeWall, e});
    wall({size.x * 0.5f, size.y + e}, {size.x * 0.5f + kEdgeWall, e});
    walls.bodies.push_back(physics.Create(def));

    for (const MapObject& o : map.objects) {
        Node& n = field.AddChild(o.name.empty() ? o.type : o.name);
        n.tag = o.type;
        // Bottom-left corner in world units.
        n.pos = map.ToWorld({o.rect.x, o.rect.y + o.rect.h});
        n.size = {o.rect.w / kMapPixelsPerUnit, o.rect.h / kMapPixelsPerUnit};
        const ActorRegistry::Builder* build = actors.Find(o.type);
        // A type can be unknown or registered with an empty function; calling the latter would
        // throw.
        if (!build || !*build) {
            Log::Warn("map {}: object {} of type {} has no builder", map.sceneName, o.id, o.type);
            continue;
        }
        (*build)(ActorSite{engine, n, o, map});
    }
    // Comes after the loop because the set-up may search the field's children for components, as
    // SetUpTaisenScene does.
    if (actors.Setup()) actors.Setup()(engine, field, map);
}

void RegisterFieldScenes(Engine& engine, const ActorRegistry& actors) {
    for (const std::string& name : FieldSceneNames()) {
        // The name is copied, since the list it comes from is gone when this function returns.
        // Engine and registry are held by reference.
        engine.scenes().Register(name, [&engine, &actors, name](Node& root) {
            // Maps are read when a scene is built, not at registration, so a bad map shows up only
            // when its scene is entered.
            const TiledMap* map = LoadFieldMap(engine, name);
            if (!map) {
                Log::Error("scene {} has no usable map; it stays empty", name);
                return;
            }
            BuildMapScene(engine, root, *map, actors);
        });
    }
}

}  // namespace qv::field
