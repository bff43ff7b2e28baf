#pragma once
// The battle scene "Load": the builder that fills a scene root from the
// layout resources and binds the components.
#include <functional>

#include "platform/Node.h"

namespace qv {

class Engine;
class CommonCanvas;

// Run on a freshly built battle root before its creation set-up: the layers
// above add their components into it and connect to its events.
using CanvasExtension = std::function<void(CommonCanvas&)>;

// Builds the battle interface from "Layout/Battle/BattleCanvas", binds its
// components, runs extend (when given) and the creation set-up.
void BuildBattleScene(Node& root, const CanvasExtension& extend = {});

// Registers "Load" (built with extend).
void RegisterBattleScenes(Engine& engine, CanvasExtension extend = {});

}  // namespace qv
