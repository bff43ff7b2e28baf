#pragma once
// A map scene's own set-up and the field's small pieces: the GameMaster made
// for every map scene once its objects are built (the PvP field has its
// TaisenMaster instead: field/TaisenField.h), the entry points, the
// exits, the camera fit and three one-line utilities; and the registration
// of a builder per object type of the maps (assets/Maps/README.md).
#include <string>
#include <string_view>
#include <vector>

#include "field/FieldState.h"
#include "platform/Input.h"
#include "platform/Node.h"
#include "platform/Routine.h"

namespace qv::field {
class ActorRegistry;
struct TiledMap;
}

namespace qv {

class StartPoint;

// One per map scene. At its start: music bgmNumber, the hero onto entry
// point s_StartPointNumber (entry 0 when that one is missing, logged), the
// camera onto the hero; on a map (mapNumber >= 0) the map number into the
// record (in memory) and the battle panel's Init for this map.
class GameMaster : public Component {
public:
    // The entry point for the next map scene: set by exits, 0 at start and
    // after a reincarnation, never saved.
    static constexpr StateRef<&FieldState::startPointNumber> s_StartPointNumber{};

    int mapNumber = 0;   // -1: no map number (the record's map stays)
    int bgmNumber = 0;
    std::vector<StartPoint*> startPointList;  // by entry index; null where a map has no such index
    Vec2 mapSize{};      // world units

    void Start() override;
};

// An entry point: only its position (world, the object's point) matters.
class StartPoint : public Component {
public:
    int index = 0;
    Vec2 point{};
    // The hero and the camera onto this point; the hero stops.
    void SetPoint();
};

// An exit: when the hero enters it, long sound 4, the entry point for the
// next scene, the transition cover, and 0.5 s later the scene load and the
// end of every routine of the battle panel. Fires once.
class MoveFloor : public Component {
public:
    std::string nextFloorName;
    int nextFloorPointNum = 0;
    void OnHero();

private:
    Routine Leave();
    bool leaving_ = false;
};

// The camera fit of the design (width x height at pixelPerUnit) to the
// screen the camera draws on. The window letterboxes the design screen, so
// that screen always has the design's shape and the size stays 4.
class StableAspect : public Component {
public:
    Camera* cam = nullptr;
    float width = 900, height = 1600, pixelPerUnit = 200;
    // Sets cam's orthographic size (and, on a screen wider than the design,
    // its viewport to the whole screen) for a screen of `screen` pixels.
    void Apply(Vec2 screen = {kDesignWidth, kDesignHeight});
};

// Destroys its own node as soon as it starts.
class AwakeDestroy : public Component {
public:
    void Start() override { node().Destroy(); }
};
// Moves its (top-level) node to the persistent root when it starts.
class DontDestroyObj : public Component {
public:
    void Start() override;
};
// For buttons: hide or destroy the node.
class SelfScript : public Component {
public:
    void SelfClose() { node().SetActive(false); }
    void SelfDestroy() { node().Destroy(); }
};

namespace field {
// Registers a builder for every object type of the maps and the scene
// set-up that makes each scene's GameMaster, or the PvP field's
// TaisenMaster (and the hero, the first time).
void RegisterMapActors(ActorRegistry& registry);

// The entry points among the field node's children, by index; null where
// the map has no such index. Out-of-range and repeated indices are logged
// and left out.
std::vector<StartPoint*> CollectStartPoints(Node& fieldNode, const TiledMap& map);
// A map's size in world units.
Vec2 MapWorldSize(const TiledMap& map);
// A field scene's entry: the map's size into the field state, the hero onto
// entry `wanted` (entry 0 when that one is missing, logged; else any entry;
// else the map's centre), then the camera onto the hero at once. `what`
// names the scene in the log. Changes nothing but the hero, the camera and
// FieldState::mapSize.
void EnterField(Engine& engine, const std::vector<StartPoint*>& points, int wanted, Vec2 mapSize,
                std::string_view what);
}  // namespace field

}  // namespace qv
