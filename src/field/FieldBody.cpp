#include "field/FieldBody.h"

#include "platform/Engine.h"

namespace qv::field {

BodyId PhysicsBody::Create(const BodyDef& def) {
    DestroyBody();
    def_ = def;
    IPhysics2D& physics = engine().physics();
    id_ = physics.Create(def_);
    seenAt_ = kNotSeen;
    // The world keeps a forwarder, so a callback set or cleared later takes
    // effect at once without registering again.
    physics.OnContact(*id_, [this](BodyId other, const std::string& tag, bool trigger) {
        if (onContact_) onContact_(other, tag, trigger);
    });
    return *id_;
}

void PhysicsBody::Start() {
    if (!id_) Create(def_);
}

void PhysicsBody::FixedUpdate(float dt) {
    // A static body never moves its node: the base marks it as taking no
    // steps, so the engine stops calling it.
    if (def_.type == BodyDef::Type::Static) return Component::FixedUpdate(dt);
    SyncNode();
}

void PhysicsBody::OnDestroy() { DestroyBody(); }

void PhysicsBody::DestroyBody() {
    if (!id_) return;
    engine().physics().Destroy(*id_);
    id_.reset();
}

void PhysicsBody::SetOnContact(ContactFn fn) { onContact_ = std::move(fn); }

Vec2 PhysicsBody::Position() const {
    if (!id_) return def_.position;
    const IPhysics2D& physics = engine().physics();
    if (const std::uint64_t now = physics.Revision(); now != seenAt_) {
        seen_ = physics.Position(*id_);
        seenAt_ = now;
    }
    return seen_;
}

void PhysicsBody::SetPosition(Vec2 centre) {
    def_.position = centre;
    if (id_) engine().physics().SetPosition(*id_, centre);
}

void PhysicsBody::SetVelocity(Vec2 v) {
    if (id_) engine().physics().SetVelocity(*id_, v);
}

void PhysicsBody::SyncNode() {
    if (!id_) return;
    node().pos = Position() - node().size * 0.5f;
}

}  // namespace qv::field
