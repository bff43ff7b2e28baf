#pragma once
// The battle scene "Load" and the stand-in field scenes "MapN": builders that
// fill a scene root from the layout resources and bind the components.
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

// What a map scene does for the battle when it starts: its music, the map
// number into the record (in memory) and the battle panel's Init. The field
// map's own scene set-up replaces this once it exists.
class MapSceneStart : public Component {
public:
    int mapNumber = 0;
    int bgmNumber = 0;
    void Start() override;
};

// The smallest map scene: a ground panel below the battle panel and a
// MapSceneStart for mapNumber.
void BuildMapStandIn(Node& root, int mapNumber);

// Registers "Load" (built with extend) and every "MapN" stand-in.
void RegisterBattleScenes(Engine& engine, CanvasExtension extend = {});

}  // namespace qv
