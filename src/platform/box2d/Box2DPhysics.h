#pragma once
// The Box2D world behind IPhysics2D (target qv_physics_box2d): top-down, no
// gravity, fixed rotation; contacts are reported by tag after each step.
// Only the composition root creates one and lends it to the engine.
#include <memory>

#include "platform/Physics.h"

namespace qv {

std::unique_ptr<IPhysics2D> MakeBox2DPhysics();

}  // namespace qv
