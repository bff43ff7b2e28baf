#pragma once
// 2D physics contacts for the field maps: bodies with a tag, collision-begin
// and trigger-enter events carrying the other body's tag. Units are world units
// (y up). Callbacks run inside Step(), after the solver, on the main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace qv {

using BodyId = int;

struct BodyDef {
    enum class Type { Static, Kinematic, Dynamic };
    struct Box {
        Vec2 centre;    // from the body's position
        Vec2 halfSize;
    };
    Type type = Type::Static;
    Vec2 position{};
    Vec2 halfSize{0.5f, 0.5f};  // box
    float radius = 0;           // > 0 makes a circle instead of a box
    bool sensor = false;        // a trigger: reports entry, never pushes
    std::string tag;
    // When not empty, the body is these boxes instead (a map's walls: one
    // body of many boxes costs the world a body, not one per wall).
    std::vector<Box> boxes;
};

class IPhysics2D {
public:
    using ContactFn = std::function<void(BodyId other, const std::string& otherTag, bool trigger)>;
    virtual ~IPhysics2D() = default;
    virtual BodyId Create(const BodyDef& def) = 0;
    virtual void Destroy(BodyId id) = 0;   // deferred to the end of the step when called from a callback
    virtual void SetVelocity(BodyId id, Vec2 v) = 0;
    virtual void SetPosition(BodyId id, Vec2 p) = 0;
    virtual Vec2 Position(BodyId id) const = 0;
    virtual void OnContact(BodyId id, ContactFn fn) = 0;
    virtual void Step(float dt) = 0;
    virtual void Clear() = 0;  // every body goes (a scene change)
    // Counts what may have moved a body: a step that ran (a world where
    // nothing moves may skip its steps), a body put somewhere, made or
    // removed, the world cleared. While the count stands, Position answers as
    // it did, so a caller may keep the answer (the field asks every step).
    virtual std::uint64_t Revision() const = 0;
};

// Physics without contacts, for engines that have no field map (tests and
// benchmarks of the bare engine): bodies stay where they are put and move by
// their velocities; nothing collides, so no callback ever runs. The game
// itself lends the engine the Box2D world (platform/box2d).
class NullPhysics final : public IPhysics2D {
public:
    BodyId Create(const BodyDef& def) override;
    void Destroy(BodyId id) override {
        bodies_.erase(id);
        ++revision_;
    }
    void SetVelocity(BodyId id, Vec2 v) override;
    void SetPosition(BodyId id, Vec2 p) override;
    Vec2 Position(BodyId id) const override;
    void OnContact(BodyId, ContactFn) override {}
    void Step(float dt) override;
    void Clear() override {
        bodies_.clear();
        ++revision_;
    }
    std::uint64_t Revision() const override { return revision_; }

private:
    struct Body {
        BodyDef::Type type;
        Vec2 position, velocity;
    };
    std::map<BodyId, Body> bodies_;
    BodyId lastId_ = 0;
    std::uint64_t revision_ = 0;
};

}  // namespace qv
