/*
 * Keeps each body as a bare position and velocity under its id, and bumps the revision wherever a
 * position may have changed.
 */
#include "platform/Physics.h"

namespace qv {

BodyId NullPhysics::Create(const BodyDef& def) {
    const BodyId id = ++lastId_;
    bodies_[id] = Body{def.type, def.position, {}};
    ++revision_;
    return id;
}

void NullPhysics::SetVelocity(BodyId id, Vec2 v) {
    // Static bodies are refused a velocity here, so Step can advance the whole map without
    // checking types.
    if (auto it = bodies_.find(id); it != bodies_.end() && it->second.type != BodyDef::Type::Static)
        it->second.velocity = v;
}

void NullPhysics::SetPosition(BodyId id, Vec2 p) {
    if (auto it = bodies_.find(id); it != bodies_.end()) it->second.position = p;
    // Counts even for an unknown id.
    ++revision_;
}

Vec2 NullPhysics::Position(BodyId id) const {
    auto it = bodies_.find(id);
    return it != bodies_.end() ? it->second.position : Vec2{};
}

void NullPhysics::Step(float dt) {
    for (auto& [id, b] : bodies_) b.position = b.position + b.velocity * dt;
    ++revision_;
}

}  // namespace qv
