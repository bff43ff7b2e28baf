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
#include "platform/Node.h"

namespace qv {

class Engine;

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
    // The first of Objects(type) for which pick(node) holds, else nullptr,
    // without making the list. pick may start a walk or queue a press; it
    // must not change the tree while the objects are gone through.
    template <class Pick> Node* FirstObject(const std::string& type, Pick&& pick) const {
        if (Node* field = Field())
            for (const auto& c : field->children())
                if (c->tag == type && Live(c.get()) && pick(*c)) return c.get();
        return nullptr;
    }

    // Whether n is there to walk to or press: not freed at the frame's end,
    // and active in the hierarchy.
    static bool Live(const Node* n) { return n && !n->IsDestroyed() && n->ActiveInHierarchy(); }

private:
    // The current map's "Field" node, if there is one.
    Node* Field() const;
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
    // Plans on the grid above that found no way, by everything the search
    // was given: the same question has the same answer, and an unreachable
    // object is asked about again every half minute while nothing moved.
    struct NoWay {
        std::vector<field::Cell> closed;  // the blockers' cells, in the order they were closed
        field::Cell from, to, goal;
        bool toOpened = false;
        friend bool operator==(const NoWay&, const NoWay&) = default;
    };
    std::vector<NoWay> noWay_;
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
