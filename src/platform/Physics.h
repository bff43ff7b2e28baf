#pragma once
// 2D physics contacts for the field maps: bodies with a tag, collision-begin
// and trigger-enter events carrying the other body's tag. Units are world units
// (y up). Callbacks run inside Step(), after the solver, on the main thread.
#include <functional>
#include <memory>
#include <string>

#include "platform/Math.h"

namespace qv {

using BodyId = int;

struct BodyDef {
    enum class Type { Static, Kinematic, Dynamic };
    Type type = Type::Static;
    Vec2 position{};
    Vec2 halfSize{0.5f, 0.5f};  // box
    float radius = 0;           // > 0 makes a circle instead of a box
    bool sensor = false;        // a trigger: reports entry, never pushes
    std::string tag;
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
};

std::unique_ptr<IPhysics2D> MakeBox2DPhysics();

}  // namespace qv
