#pragma once
// A field map as the Tiled editor saves it (JSON .tmj with an external .tsj
// tileset), read into plain data: tile layers, the blocked cells, the typed
// objects with their custom properties. Nothing here draws or simulates; the
// scene builder (field/MapScene.h) turns a TiledMap into nodes and bodies.
//
// Coordinates: Tiled stores pixels with y down from the map's top-left
// corner. World units are 200 map pixels, origin at the map's bottom-left
// corner, y up (the physics world's and the field camera's convention).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace qv::field {

inline constexpr float kMapPixelsPerUnit = 200.0f;

// Custom properties of a map, an object or a tile, by name. Values keep
// Tiled's text form (bools "true"/"false", numbers as written); a getter
// returns the fallback when the property is missing, and logs too when its
// value has the wrong type.
class Properties {
public:
    void Set(std::string name, std::string value) { values_[std::move(name)] = std::move(value); }
    bool Has(const std::string& name) const { return values_.count(name) > 0; }
    int Int(const std::string& name, int fallback = 0) const;
    float Float(const std::string& name, float fallback = 0) const;
    bool Bool(const std::string& name, bool fallback = false) const;
    std::string String(const std::string& name, const std::string& fallback = "") const;
    const std::map<std::string, std::string>& All() const { return values_; }

private:
    std::map<std::string, std::string> values_;
};

struct TileLayer {
    std::string name;        // "Ground", "Decoration", "Above", "Collision"
    bool visible = true;
    float opacity = 1;
    std::vector<std::uint32_t> gids;  // width * height, row by row from the top; 0 = empty
};

struct Tileset {
    int firstGid = 1;
    std::string name;        // the theme: file name of the .tsj without extension
    int columns = 0, tileCount = 0, tileWidth = 0, tileHeight = 0;
    std::vector<bool> solid;            // per local tile id
    std::vector<std::string> tileNames; // per local tile id ("" when unnamed)
    // False when the tileset file was not found: the map still loads (its
    // objects, exits and the Collision layer work), but draws no tiles and
    // no tile blocks by its own property.
    bool found = true;
};

struct MapObject {
    int id = 0;
    std::string name;
    std::string type;        // "StartPoint", "MoveFloor", "NPC", ...
    Rect rect{};             // map pixels, top-left, y down (w = h = 0 for a point)
    bool point = false;
    Properties properties;
};

struct TiledMap {
    std::string sceneName;   // "Map3", "Taisen"
    int width = 0, height = 0;          // in tiles
    int tileWidth = 96, tileHeight = 96; // pixels
    Properties properties;   // mapNumber, bgmNumber
    Tileset tileset;
    std::vector<TileLayer> layers;      // bottom to top
    std::vector<MapObject> objects;

    const TileLayer* Layer(const std::string& name) const;
    // Blocked cell (tile coordinates, row 0 at the top); outside the map is blocked.
    bool Solid(int tx, int ty) const;
    // Map pixels (y down) to world units (y up) and back.
    Vec2 ToWorld(Vec2 pixels) const;
    Vec2 ToPixels(Vec2 world) const;
    // The cell under a world point (may be outside the map).
    void CellAt(Vec2 world, int& tx, int& ty) const;
    // The world centre of an object's rectangle (its position for a point).
    Vec2 ObjectCentre(const MapObject& o) const;
    // Objects of one type, in file order.
    std::vector<const MapObject*> ObjectsOfType(const std::string& type) const;
};

// Reads a map. `loadTileset` gets the tileset's theme name (the file name of
// the map's "source" without folders and extension) and returns the .tsj
// text, or nullopt. Returns nullopt when the map cannot be used (not JSON, no
// tileset, layers of the wrong size); every problem, fatal or not (an unknown
// object type, a missing property), is added to `warnings` when given and
// logged.
std::optional<TiledMap> ParseTiledMap(const std::string& sceneName, const std::string& tmjText,
                                      const std::function<std::optional<std::string>(const std::string&)>& loadTileset,
                                      std::vector<std::string>* warnings = nullptr);

}  // namespace qv::field
