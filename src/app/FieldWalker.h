#pragma once
// The scripted player's finger on the field: walks the hero to a map object
// by holding a touch over the field and moving it along a shortest way over
// the walkable cells, as a person steers with a finger. It never calls the
// actors or the dialogs: what happens on arrival (a boss dialog, a chest, an
// exit) is the actor's own reaction to the hero's contact.
//
// While it walks, the finger is busy (AppState::fingerBusy): the scripted taps
// and presses wait, since one finger cannot tap and steer at once.
#include <optional>
#include <string>
#include <vector>

#include "field/FieldPath.h"
#include "platform/Math.h"

namespace qv {

class Engine;
class Node;

class FieldWalker {
public:
    explicit FieldWalker(Engine& engine) : engine_(engine) {}

    // Starts walking to `target`, a node under the current map's "Field"
    // (an actor, an exit, or one object of an opponent slot), into it when
    // it is solid. False (and nothing
    // starts) when there is no hero, no map or no way.
    bool WalkTo(Node& target);
    // Call once before each frame: moves the finger on, lifts it when the
    // walk ends (arrived, the target is gone, the scene changed, stuck).
    void BeforeFrame(float dt);
    bool Walking() const { return walking_; }
    // Lifts the finger and forgets the walk.
    void Stop();
    // The nodes under the current map's "Field" tagged `type`, in tree order.
    std::vector<Node*> Objects(const std::string& type) const;

private:
    bool Plan();
    bool TargetAlive() const;
    // The walk's current goal: the detour cell while one is set, else the target.
    Vec2 Goal(const field::TiledMap& map) const;
    Engine& engine_;
    // The walls of the last map planned on: a map's tiles never change once
    // loaded, so its grid is made once and each plan copies it. Known by the
    // scene's name as well as the address, which a later map could reuse.
    const field::TiledMap* gridMap_ = nullptr;
    std::string gridScene_;
    field::WalkGrid walls_;
    std::string scene_;          // the scene the walk belongs to
    Node* target_ = nullptr;
    std::vector<field::Cell> path_;
    // A hero that already touches the target steps away first: a contact
    // is reported when it begins, so the hero must come into it anew.
    std::optional<field::Cell> detour_;
    size_t next_ = 0;            // index of the next waypoint
    bool walking_ = false;
    bool fingerDown_ = false;
    float sinceProgress_ = 0;    // seconds without getting closer
    float bestDistance_ = 1e9f;
    int replans_ = 0;
};

}  // namespace qv
