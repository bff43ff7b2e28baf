#include "app/Game.h"
#include "battle/BattleScene.h"
#include "app/TitleMaster.h"
#include "ui/Menus.h"

namespace qv {

void RegisterScenes(Engine& engine) {
    auto& scenes = engine.scenes();
    scenes.Register("Title", [](Node& root) { BuildTitleScene(root); });
    // The battle scene "Load" and the map scenes "MapN".
    RegisterBattleScenes(engine);
    RegisterMenus(engine);
}

}  // namespace qv
