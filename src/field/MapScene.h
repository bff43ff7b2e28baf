#pragma once
// Map scenes from Tiled maps. Each field scene ("Map0" ... "Map17", "Taisen")
// is built from the text resource "Maps/<scene>" (a .tmj) and its tileset
// "Tiles/<theme>" (.tsj): the tile layers become world-space nodes drawn
// through the field camera, the blocked cells become static bodies (merged
// into rectangles), and each object becomes a node under the field with the
// component its type names, made by the builder registered for that type.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "field/TiledMap.h"

namespace qv {
class Engine;
class Node;
}  // namespace qv

namespace qv::field {

// Names of the top-level world-space nodes of a map scene. "Field" holds the
// floor, the decoration and every object's node (drawn under the hero);
// "FieldAbove" holds the layer drawn over the hero.
inline constexpr const char* kFieldNode = "Field";
inline constexpr const char* kFieldAboveNode = "FieldAbove";
// Draw order of the world-space roots against the hero and the interface
// (Node::sortOrder; the interface draws at 0).
inline constexpr int kFieldSortOrder = -30;
inline constexpr int kHeroSortOrder = -20;
inline constexpr int kFieldAboveSortOrder = -10;
// Tag of the static bodies of blocked cells.
inline constexpr const char* kWallTag = "Wall";

// What the scene builder hands an object's builder: the object's node (a
// child of "Field", placed on the object's rectangle in world units, named
// after the object or its type, tagged with its type), the object, and the map.
struct ActorSite {
    Engine& engine;
    Node& node;
    const MapObject& object;
    const TiledMap& map;
};

// Builders by object type, and the scene set-up run after every object is
// built (the map's GameMaster). An object of a type with no builder is
// logged as a warning and left as a bare node.
class ActorRegistry {
public:
    using Builder = std::function<void(const ActorSite&)>;
    using SceneSetup = std::function<void(Engine&, Node& field, const TiledMap&)>;

    void Add(const std::string& type, Builder builder) { builders_[type] = std::move(builder); }
    const Builder* Find(const std::string& type) const;
    void SetSceneSetup(SceneSetup setup) { setup_ = std::move(setup); }
    const SceneSetup& Setup() const { return setup_; }

private:
    std::map<std::string, Builder> builders_;
    SceneSetup setup_;
};

// A rectangle of cells (tile coordinates, row 0 at the top).
struct CellRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The map's blocked cells (TiledMap::Solid) covered by few rectangles, none
// overlapping: from the top-left, each free blocked cell starts a run to the
// right, which grows downwards while the whole row below is blocked and free.
std::vector<CellRect> MergeBlockedCells(const TiledMap& map);

// The field scenes this game has, in order: "Map0" ... "Map17", "Taisen".
std::vector<std::string> FieldSceneNames();

// Loads and parses the map of a scene from the engine's resources; nullptr
// (logged) when it is missing or unusable. Each map is read once and kept in
// the session's FieldState (a failed one too, with its reasons), so the
// pointer stays valid for the game unless another engine loads maps in the
// same session. `warnings` gets the map's problems on every call.
const TiledMap* LoadFieldMap(Engine& engine, const std::string& sceneName, std::vector<std::string>* warnings = nullptr);

// Fills a fresh scene root from a map: the top-level "Field" (children
// "Ground" and "Decoration" with their tiles, then one node per object) and
// "FieldAbove" (child "Above" when the map has that layer), both world-space
// and sized to the map with pos (0, 0) its bottom-left corner. The wall
// bodies (the merged blocked cells and four along the map's edges, tagged
// kWallTag) belong to a component on "Field" and go with it. Builders run in
// object order, then the registry's scene set-up. Touches no other node.
void BuildMapScene(Engine& engine, Node& root, const TiledMap& map, const ActorRegistry& actors);

// Registers every field scene with the engine's scene manager. The registry
// must outlive the engine's scenes.
void RegisterFieldScenes(Engine& engine, const ActorRegistry& actors);

}  // namespace qv::field
