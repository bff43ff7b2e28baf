#include "app/Game.h"
#include "services/TitleMaster.h"

namespace qv {

void RegisterScenes(Engine& engine) {
    auto& scenes = engine.scenes();
    scenes.Register("Title", [](Node& root) { BuildTitleScene(root); });
    // The battle scene; its interface arrives with the battle loop.
    scenes.Register("Load", [](Node&) {});
}

}  // namespace qv
