#pragma once
// One body of the engine's physics world owned by a node: made at Start from
// the definition given at construction (or earlier by an explicit Create),
// destroyed in OnDestroy. Contacts go to the owner's callback. A dynamic or
// kinematic body drives its node: each FixedUpdate the node's pos becomes the
// body's centre minus half the node's size (world units, y up, so pos is the
// node's bottom-left corner under a world-space root). A static body never
// moves its node.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Node.h"
#include "platform/Physics.h"

namespace qv::field {

class PhysicsBody : public Component {
public:
    using ContactFn = IPhysics2D::ContactFn;

    PhysicsBody() = default;
    explicit PhysicsBody(BodyDef def) : def_(std::move(def)) {}

    // Makes the body now from `def` (replacing a body made before). Start
    // then makes none. Returns the new body's id.
    BodyId Create(const BodyDef& def);
    // Makes the body from the stored definition unless one exists already.
    void Start() override;
    void FixedUpdate(float dt) override;
    // Destroys the body; the node stays. Safe to call twice.
    void OnDestroy() override;

    // Called for each contact of the body (the other's id and tag, and
    // whether either side is a trigger). May be set before or after Create.
    void SetOnContact(ContactFn fn);

    bool HasBody() const { return id_.has_value(); }
    BodyId Id() const { return id_.value_or(0); }
    const BodyDef& Def() const { return def_; }
    // Position (centre) and velocity; no-ops without a body, Position then
    // returns the stored definition's position. Position asks the world again
    // only when its revision moved (the hero and its sync read it every step).
    Vec2 Position() const;
    void SetPosition(Vec2 centre);
    void SetVelocity(Vec2 v);
    // Writes the body's centre back into the node now (what FixedUpdate does
    // for moving bodies).
    void SyncNode();
    // Destroys the body without destroying the component.
    void DestroyBody();

private:
    BodyDef def_{};
    std::optional<BodyId> id_;
    ContactFn onContact_;
    // The body's position as the world answered it at revision seenAt_.
    static constexpr std::uint64_t kNotSeen = ~std::uint64_t{0};
    mutable std::uint64_t seenAt_ = kNotSeen;
    mutable Vec2 seen_{};
};

}  // namespace qv::field
