#include "app/Game.h"
#include "battle/BattleScene.h"
#include "app/TitleMaster.h"
#include "app/Wiring.h"
#include "battle/CommonCanvas.h"
#include "ui/Menus.h"

namespace qv {

void RegisterScenes(Engine& engine, Wiring& wiring) {
    auto& scenes = engine.scenes();
    scenes.Register("Title", [&wiring](Node& root) { BuildTitleScene(root, wiring); });
    // The battle scene "Load" (its root connected by the wiring) and the map scenes "MapN".
    RegisterBattleScenes(engine, [&wiring](CommonCanvas& cc) { wiring.BattleRootBuilt(cc); });
    RegisterMenus(engine);
}

}  // namespace qv
