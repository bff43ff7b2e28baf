/*
 * Turns the JSON text of a Tiled map into a TiledMap and answers questions about the result: solid
 * cells, pixel and world coordinates, objects by type and typed properties. ParseTiledMap drives
 * the reading in a fixed order, map size first, then the tileset, then the layers, because layer
 * data is checked against both. The helpers share one Problems collector, which logs each finding
 * and can also hand it to the caller. Findings that leave the map unusable end the parse without a
 * map, while the others are only reported and the map still loads. Property values are kept as
 * text and parsed again each time a typed getter asks for them.
 */
#include "field/TiledMap.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/Json.h"
#include "platform/Log.h"

namespace qv::field {

namespace {

// Tiled keeps flip and rotation flags in the top bits of a gid.
constexpr std::uint32_t kGidMask = 0x1FFFFFFFu;

// Accepts the text only if strtol consumes all of it, so "12" gives 12 while "12a" and "" fail.
// The range check matters where long has 64 bits: "3000000000" fits there but not in an int. On
// failure out keeps its old value.
bool ParseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    // strtol reports overflow only through errno and never clears it, so a value left by an
    // earlier call would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// Works like ParseInt, with one more check: strtof also reads "inf" and "nan" as numbers, and
// isfinite turns those away.
bool ParseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Just these four spellings count; "True" or "yes" fails and leaves out unchanged.
bool ParseBool(const std::string& s, bool& out) {
    if (s == "true" || s == "1") out = true;
    else if (s == "false" || s == "0") out = false;
    else return false;
    return true;
}

void BadValue(const std::string& name, const std::string& value, const char* kind) {
    Log::Warn("map property {} = \"{}\" is not {}", name, value, kind);
}

// The properties a type of object must carry, with the kind of each value.
enum class Kind { Int, String };
struct Expected {
    const char* name;
    Kind kind;
};
// Built on the first call and then shared. ReadObject checks each object against its type's row;
// an empty row means the type is known but needs no properties. A new object type needs a row
// here, or its objects are reported as unknown, though they are still kept.
const std::map<std::string, std::vector<Expected>>& ExpectedProperties() {
    static const std::map<std::string, std::vector<Expected>> table = {
        {"StartPoint", {{"index", Kind::Int}}},
        {"MoveFloor", {{"nextFloorName", Kind::String}, {"nextFloorPointNum", Kind::Int}}},
        {"NPC",
         {{"npcImageName", Kind::String},
          {"defaultStateNumber", Kind::Int},
          {"tojyoEventRank", Kind::Int},
          {"normalTalkList", Kind::String},
          {"engNormalList", Kind::String},
          {"chuNormalList", Kind::String},
          {"kanNormalList", Kind::String}}},
        {"ShopNPC", {}},
        {"BossObject", {{"bossTableNumber", Kind::Int}}},
        {"SoubiDropItem", {{"dropSoubiNumber", Kind::Int}}},
        {"AvatarDropItem", {{"dropItemNumber", Kind::Int}, {"avatarGroup", Kind::Int}}},
        {"TaisenOpen", {}},
        {"TaisenMoveFloor", {{"nextFloorPointNum", Kind::Int}}},
        // The PvP field's opponent slots and the player's own defender.
        {"PlayerSet", {{"slot", Kind::Int}}},
        {"MyBossObject", {}},
    };
    return table;
}

// Collects the problems of one map; each is logged once, with the scene.
struct Problems {
    // Held by reference, so the scene name must outlive the collector; ParseTiledMap keeps both
    // within one call.
    const std::string& scene;
    // May be null, in which case problems only go to the log.
    std::vector<std::string>* out;
    void Add(std::string what) {
        Log::Warn("map {}: {}", scene, what);
        if (out) out->push_back(std::move(what));
    }
};

// Brings every JSON value into the one text form that Properties stores: true becomes "true", 7
// becomes "7", 2.5 becomes "2.5". Lists, objects and null are kept as their JSON text.
std::string ValueText(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number()) {
        // A float that holds a whole number reads back as an int too.
        const double d = v.get<double>();
        // Without this a whole number written as a float could get a text that ParseInt refuses;
        // 3.0 becomes "3". The limit of 1e9 keeps the converted value well inside the int range.
        if (std::floor(d) == d && std::abs(d) < 1e9) return std::to_string(static_cast<long long>(d));
        return fmt::format("{}", d);
    }
    return v.dump();
}

// An owner without properties is normal and gives an empty set with no report. A malformed entry
// is reported and skipped, and the entries after it are still read.
Properties ReadProperties(const Json& owner, const std::string& where, Problems& problems) {
    Properties props;
    const auto it = owner.find("properties");
    if (it == owner.end()) return props;
    if (!it->is_array()) {
        problems.Add(where + ": properties are not a list");
        return props;
    }
    for (const Json& p : *it) {
        // The contains checks must come before the indexing, since indexing a const Json with a
        // missing key is not allowed.
        if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || !p.contains("value")) {
            problems.Add(where + ": a property without name or value");
            continue;
        }
        props.Set(p["name"].get<std::string>(), ValueText(p["value"]));
    }
    return props;
}

// Goes through double, so 32 and 32.0 both give 32, and a fraction is cut off. A missing key or a
// value of another type silently gives the fallback, so callers that need the field test the
// result themselves.
int IntField(const Json& j, const char* key, int fallback = 0) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return fallback;
    return static_cast<int>(it->get<double>());
}

float FloatField(const Json& j, const char* key, float fallback = 0) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return fallback;
    return it->get<float>();
}

std::string StringField(const Json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

// "../../build/assets/Tiles/meadow.tsj" -> "meadow".
std::string ThemeOf(const std::string& source) {
    std::string name = source;
    // Both slash kinds are cut because the path may have been saved on Windows.
    if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
    // Only the last extension goes, so "meadow.v2.tsj" gives "meadow.v2". A dot in first place is
    // kept, otherwise the name would become empty.
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    return name;
}

bool ReadTileset(const Json& ts, Tileset& out, Problems& problems) {
    out.columns = IntField(ts, "columns");
    out.tileCount = IntField(ts, "tilecount");
    out.tileWidth = IntField(ts, "tilewidth");
    out.tileHeight = IntField(ts, "tileheight");
    if (out.columns <= 0 || out.tileCount <= 0 || out.tileWidth <= 0 || out.tileHeight <= 0) {
        problems.Add("tileset " + out.name + " has no columns, tile count or tile size");
        return false;
    }
    // Both lists are indexed by local tile id, which is gid minus firstGid. They get their full
    // size here because the "tiles" list need not mention every tile; an unmentioned one stays
    // non-solid and nameless.
    out.solid.assign(static_cast<size_t>(out.tileCount), false);
    out.tileNames.assign(static_cast<size_t>(out.tileCount), "");
    const auto tiles = ts.find("tiles");
    if (tiles == ts.end() || !tiles->is_array()) return true;
    for (const Json& t : *tiles) {
        if (!t.is_object()) continue;
        // The fallback of -1 sends a tile without an id into the range check below, where it is
        // reported instead of being taken for tile 0.
        const int id = IntField(t, "id", -1);
        if (id < 0 || id >= out.tileCount) {
            problems.Add(fmt::format("tileset {}: tile id {} outside its {} tiles", out.name, id, out.tileCount));
            continue;
        }
        const Properties p = ReadProperties(t, fmt::format("tileset {} tile {}", out.name, id), problems);
        out.solid[static_cast<size_t>(id)] = p.Bool("solid");
        out.tileNames[static_cast<size_t>(id)] = p.String("name");
    }
    return true;
}

// Reads a tile layer; false (with the reason) when it cannot be used.
bool ReadTileLayer(const Json& l, const TiledMap& map, TileLayer& out, Problems& problems) {
    out.name = StringField(l, "name");
    // A layer counts as visible unless the map says false outright.
    out.visible = !l.contains("visible") || !l["visible"].is_boolean() || l["visible"].get<bool>();
    out.opacity = FloatField(l, "opacity", 1);
    const std::string encoding = StringField(l, "encoding");
    if ((!encoding.empty() && encoding != "csv") || l.contains("compression") || l.contains("chunks")) {
        problems.Add("layer " + out.name + ": only uncompressed CSV tile data is read (save with Tile Layer Format CSV)");
        return false;
    }
    const auto data = l.find("data");
    if (data == l.end() || !data->is_array()) {
        problems.Add("layer " + out.name + ": no tile data list");
        return false;
    }
    const int w = IntField(l, "width", map.width), h = IntField(l, "height", map.height);
    const size_t cells = static_cast<size_t>(map.width) * static_cast<size_t>(map.height);
    // One gid per cell is required because TiledMap::Solid finds a cell by ty * width + tx; a 30 x
    // 20 map needs exactly 600 entries.
    if (w != map.width || h != map.height || data->size() != cells) {
        problems.Add(fmt::format("layer {}: {} x {} with {} tiles, the map is {} x {}", out.name, w, h, data->size(),
                                 map.width, map.height));
        return false;
    }
    out.gids.resize(cells);
    const auto first = static_cast<std::uint32_t>(map.tileset.firstGid);
    // One past the last valid gid: with firstGid 1 and 64 tiles, gids 1 to 64 are valid and last
    // is 65.
    const auto last = first + static_cast<std::uint32_t>(map.tileset.tileCount);
    int outside = 0;
    for (size_t i = 0; i < cells; ++i) {
        const Json& g = (*data)[i];
        if (!g.is_number_integer() && !g.is_number_unsigned()) {
            problems.Add(fmt::format("layer {}: tile {} is not a number", out.name, i));
            return false;
        }
        // Read as 64 bits first, since a flag in the top bit exceeds a signed 32-bit number.
        // Masking then leaves the plain gid: 2147483653 (0x80000005) becomes 5, so the tile is
        // stored without its flip.
        std::uint32_t gid = static_cast<std::uint32_t>(g.get<std::uint64_t>()) & kGidMask;
        // Gid 0 means an empty cell and is always valid. When the tileset was not found there is
        // no range to test against, so the gids stay as they are and a Collision layer still
        // blocks.
        if (gid != 0 && map.tileset.found && (gid < first || gid >= last)) {
            ++outside;
            gid = 0;
        }
        out.gids[i] = gid;
    }
    if (outside > 0) problems.Add(fmt::format("layer {}: {} tiles outside the tileset, left empty", out.name, outside));
    return true;
}

// Adds the object to out even when its type, properties or position are reported, so a mistake in
// one object does not remove it from the map.
void ReadObject(const Json& o, const TiledMap& map, std::vector<MapObject>& out, Problems& problems) {
    if (!o.is_object()) return;
    MapObject m;
    m.id = IntField(o, "id");
    m.name = StringField(o, "name");
    m.type = StringField(o, "type");
    if (m.type.empty()) m.type = StringField(o, "class");  // what later Tiled versions call it
    m.rect = {FloatField(o, "x"), FloatField(o, "y"), FloatField(o, "width"), FloatField(o, "height")};
    m.point = o.contains("point") && o["point"].is_boolean() && o["point"].get<bool>();
    // With no size, ObjectCentre returns exactly the point.
    if (m.point) m.rect.w = m.rect.h = 0;
    // A tile object's y is its bottom edge.
    if (o.contains("gid")) m.rect.y -= m.rect.h;
    const std::string where = fmt::format("object {} ({} \"{}\")", m.id, m.type.empty() ? "no type" : m.type, m.name);
    m.properties = ReadProperties(o, where, problems);
    const auto& table = ExpectedProperties();
    const auto expected = table.find(m.type);
    if (expected == table.end()) {
        problems.Add(where + ": unknown object type");
    } else {
        for (const Expected& e : expected->second) {
            if (!m.properties.Has(e.name)) {
                problems.Add(where + ": no property " + e.name);
                continue;
            }
            int ignored = 0;
            // Only Int properties have their content checked; for a String being present is
            // enough, as any text is valid.
            if (e.kind == Kind::Int && !ParseInt(m.properties.All().at(e.name), ignored))
                problems.Add(where + ": property " + e.name + " is not an int");
        }
    }
    // The bounds are in pixels, like the object's rectangle. An object that ends exactly on the
    // right or bottom edge still counts as inside.
    const float mapW = static_cast<float>(map.width * map.tileWidth), mapH = static_cast<float>(map.height * map.tileHeight);
    if (m.rect.x < 0 || m.rect.y < 0 || m.rect.x + m.rect.w > mapW || m.rect.y + m.rect.h > mapH)
        problems.Add(where + ": outside the map");
    out.push_back(std::move(m));
}

// Layers in drawing order; group layers are opened.
void CollectLayers(const Json& layers, std::vector<const Json*>& out) {
    // A group's children take the group's place in the order: Ground, a group of Decoration and
    // Above, then objects comes out as Ground, Decoration, Above, objects. The pointers refer into
    // the parsed JSON, which must outlive the list.
    for (const Json& l : layers) {
        if (!l.is_object()) continue;
        if (StringField(l, "type") == "group" && l.contains("layers") && l["layers"].is_array())
            CollectLayers(l["layers"], out);
        else out.push_back(&l);
    }
}

}  // namespace

// A missing property gives the fallback silently, while one that is present but unreadable also
// logs a warning. Float and Bool follow the same rule.
int Properties::Int(const std::string& name, int fallback) const {
    const auto it = values_.find(name);
    if (it == values_.end()) return fallback;
    int v = 0;
    if (ParseInt(it->second, v)) return v;
    BadValue(name, it->second, "an int");
    return fallback;
}

float Properties::Float(const std::string& name, float fallback) const {
    const auto it = values_.find(name);
    if (it == values_.end()) return fallback;
    float v = 0;
    if (ParseFloat(it->second, v)) return v;
    BadValue(name, it->second, "a number");
    return fallback;
}

bool Properties::Bool(const std::string& name, bool fallback) const {
    const auto it = values_.find(name);
    if (it == values_.end()) return fallback;
    bool v = false;
    if (ParseBool(it->second, v)) return v;
    BadValue(name, it->second, "true or false");
    return fallback;
}

// Cannot fail on the kind of value, since everything is stored as text; a number property reads
// back as its digits.
std::string Properties::String(const std::string& name, const std::string& fallback) const {
    const auto it = values_.find(name);
    return it == values_.end() ? fallback : it->second;
}

// With two layers of the same name the first one is returned. The pointer refers into layers and
// is valid only while that list is unchanged.
const TileLayer* TiledMap::Layer(const std::string& name) const {
    for (const TileLayer& l : layers)
        if (l.name == name) return &l;
    return nullptr;
}

// Any filled cell of the Collision layer blocks, whichever tile it holds. On Ground and Decoration
// the tile itself decides through its "solid" property. Layers with other names, Above among them,
// never block.
bool TiledMap::Solid(int tx, int ty) const {
    // Everything beyond the map is solid, which also keeps the index below within range.
    if (tx < 0 || ty < 0 || tx >= width || ty >= height) return true;
    const size_t i = static_cast<size_t>(ty) * static_cast<size_t>(width) + static_cast<size_t>(tx);
    for (const TileLayer& l : layers) {
        if (i >= l.gids.size() || l.gids[i] == 0) continue;
        if (l.name == "Collision") return true;
        if (l.name != "Ground" && l.name != "Decoration") continue;
        // Turns the gid into an index of the tileset's lists: gid 6 with firstGid 1 is local tile
        // 5. The range test that follows covers a tileset that was not found, whose solid list is
        // not filled by the parser.
        const long local = static_cast<long>(l.gids[i]) - tileset.firstGid;
        if (local >= 0 && local < static_cast<long>(tileset.solid.size()) && tileset.solid[static_cast<size_t>(local)])
            return true;
    }
    return false;
}

// Tiled measures y downwards from the top edge, the world upwards from the bottom edge, so y is
// mirrored at the map height. On a map 640 pixels high, pixel y 600 lies 40 pixels above the
// world's zero line.
Vec2 TiledMap::ToWorld(Vec2 pixels) const {
    const float mapH = static_cast<float>(height * tileHeight);
    return {pixels.x / kMapPixelsPerUnit, (mapH - pixels.y) / kMapPixelsPerUnit};
}

// The exact reverse of ToWorld; the two must change together.
Vec2 TiledMap::ToPixels(Vec2 world) const {
    const float mapH = static_cast<float>(height * tileHeight);
    return {world.x * kMapPixelsPerUnit, mapH - world.y * kMapPixelsPerUnit};
}

void TiledMap::CellAt(Vec2 world, int& tx, int& ty) const {
    const Vec2 p = ToPixels(world);
    // floor instead of a plain cast, which rounds towards zero: a point half a tile left of the
    // map gives -1, not 0, and Solid then treats it as outside. The result is not clamped to the
    // map.
    tx = static_cast<int>(std::floor(p.x / static_cast<float>(tileWidth)));
    ty = static_cast<int>(std::floor(p.y / static_cast<float>(tileHeight)));
}

// Works for tile objects too, because ReadObject has already moved their y to the top edge. The
// centre is taken in pixels before the conversion mirrors y.
Vec2 TiledMap::ObjectCentre(const MapObject& o) const {
    return ToWorld({o.rect.x + o.rect.w * 0.5f, o.rect.y + o.rect.h * 0.5f});
}

// The pointers refer into objects, so they must not be used after that list changes or the map is
// gone.
std::vector<const MapObject*> TiledMap::ObjectsOfType(const std::string& type) const {
    std::vector<const MapObject*> out;
    for (const MapObject& o : objects)
        if (o.type == type) out.push_back(&o);
    return out;
}

// Returns nullopt if the JSON, the map size, the tileset or a tile layer cannot be used; other
// problems are reported and the map is returned. loadTileset receives the bare theme name, such as
// "meadow", and returns the tileset's text. Both loadTileset and warnings may be empty or null.
std::optional<TiledMap> ParseTiledMap(const std::string& sceneName, const std::string& tmjText,
                                      const std::function<std::optional<std::string>(const std::string&)>& loadTileset,
                                      std::vector<std::string>* warnings) {
    Problems problems{sceneName, warnings};
    // With exceptions switched off, bad text yields a discarded value, which the next line tests.
    const Json j = Json::parse(tmjText, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        problems.Add("not a JSON map");
        return std::nullopt;
    }
    TiledMap map;
    map.sceneName = sceneName;
    map.width = IntField(j, "width");
    map.height = IntField(j, "height");
    map.tileWidth = IntField(j, "tilewidth");
    map.tileHeight = IntField(j, "tileheight");
    if (map.width <= 0 || map.height <= 0 || map.tileWidth <= 0 || map.tileHeight <= 0) {
        problems.Add("no width, height or tile size");
        return std::nullopt;
    }
    if (j.contains("infinite") && j["infinite"].is_boolean() && j["infinite"].get<bool>()) {
        problems.Add("an infinite map (save it with a fixed size)");
        return std::nullopt;
    }
    if (const std::string o = StringField(j, "orientation"); !o.empty() && o != "orthogonal")
        problems.Add("orientation " + o + " is drawn as orthogonal");
    map.properties = ReadProperties(j, "map", problems);
    for (const char* p : {"mapNumber", "bgmNumber"}) {
        int ignored = 0;
        if (!map.properties.Has(p)) problems.Add(std::string("no map property ") + p);
        else if (!ParseInt(map.properties.All().at(p), ignored)) problems.Add(std::string("map property ") + p + " is not an int");
    }

    const auto tilesets = j.find("tilesets");
    if (tilesets == j.end() || !tilesets->is_array() || tilesets->empty() || !(*tilesets)[0].is_object()) {
        problems.Add("no tileset");
        return std::nullopt;
    }
    if (tilesets->size() > 1) {
        problems.Add("more than one tileset");
        return std::nullopt;
    }
    const Json& ref = (*tilesets)[0];
    // Gid 0 stands for an empty cell, so the first real tile can be 1 at the lowest.
    map.tileset.firstGid = IntField(ref, "firstgid", 1);
    if (map.tileset.firstGid <= 0) {
        problems.Add("tileset first gid below 1");
        return std::nullopt;
    }
    if (const std::string source = StringField(ref, "source"); !source.empty()) {
        map.tileset.name = ThemeOf(source);
        const std::optional<std::string> text = loadTileset ? loadTileset(map.tileset.name) : std::nullopt;
        if (!text) {
            // Missing art must not cost the player the map (its battle set-up
            // and exits come with it): it loads undrawn.
            problems.Add("tileset " + map.tileset.name + " not found: the map is not drawn");
            map.tileset.found = false;
            // Takes over the map's tile size so that the size comparison further down does not
            // report a second problem for the same missing tileset.
            map.tileset.tileWidth = map.tileWidth;
            map.tileset.tileHeight = map.tileHeight;
        } else {
            const Json ts = Json::parse(*text, nullptr, false);
            if (ts.is_discarded() || !ts.is_object()) {
                problems.Add("tileset " + map.tileset.name + " is not JSON");
                return std::nullopt;
            }
            if (!ReadTileset(ts, map.tileset, problems)) return std::nullopt;
        }
    } else {
        // A tileset kept inside the map.
        map.tileset.name = StringField(ref, "name");
        if (!ReadTileset(ref, map.tileset, problems)) return std::nullopt;
    }
    if (map.tileset.tileWidth != map.tileWidth || map.tileset.tileHeight != map.tileHeight)
        problems.Add(fmt::format("tileset tiles are {} x {}, the map's {} x {}", map.tileset.tileWidth,
                                 map.tileset.tileHeight, map.tileWidth, map.tileHeight));

    const auto layers = j.find("layers");
    if (layers == j.end() || !layers->is_array()) {
        problems.Add("no layers");
        return std::nullopt;
    }
    std::vector<const Json*> flat;
    CollectLayers(*layers, flat);
    for (const Json* lp : flat) {
        const Json& l = *lp;
        const std::string type = StringField(l, "type");
        if (type == "tilelayer") {
            TileLayer layer;
            // A tile layer that cannot be read rejects the whole map, unlike a faulty object,
            // which is only reported.
            if (!ReadTileLayer(l, map, layer, problems)) return std::nullopt;
            if (layer.name != "Ground" && layer.name != "Decoration" && layer.name != "Above" && layer.name != "Collision")
                problems.Add("tile layer " + layer.name + " has no meaning here (not drawn, never blocks)");
            // Has to run before the push_back, or the layer would find itself and be reported as
            // its own duplicate.
            if (map.Layer(layer.name)) problems.Add("two tile layers named " + layer.name);
            map.layers.push_back(std::move(layer));
        } else if (type == "objectgroup") {
            const auto objects = l.find("objects");
            if (objects == l.end() || !objects->is_array()) continue;
            for (const Json& o : *objects) ReadObject(o, map, map.objects, problems);
        } else {
            problems.Add("layer " + StringField(l, "name") + " of type " + type + " is ignored");
        }
    }
    const TileLayer* ground = map.Layer("Ground");
    if (!ground) {
        problems.Add("no Ground layer");
    } else {
        int holes = 0;
        // Cells that ReadTileLayer emptied because their gid lay outside the tileset are counted
        // here as well.
        for (std::uint32_t g : ground->gids) holes += g == 0 ? 1 : 0;
        if (holes > 0) problems.Add(fmt::format("Ground has {} empty cells", holes));
    }
    if (!map.Layer("Decoration")) problems.Add("no Decoration layer");
    return map;
}

}  // namespace qv::field
