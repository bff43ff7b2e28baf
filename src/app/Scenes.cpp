#include "app/Game.h"
#include "battle/BattleScene.h"
#include "app/TitleMaster.h"
#include "app/Wiring.h"
#include "battle/CommonCanvas.h"
#include "field/GameMaster.h"
#include "field/MapScene.h"
#include "ui/Menus.h"

namespace qv {

void RegisterScenes(Engine& engine, Wiring& wiring) {
    auto& scenes = engine.scenes();
    scenes.Register("Title", [&wiring](Node& root) { BuildTitleScene(root, wiring); });
    // The battle scene "Load" (its root connected by the wiring) and the
    // field scenes "Map0" ... "Map17" and "Taisen" from their Tiled maps.
    RegisterBattleScenes(engine, [&wiring](CommonCanvas& cc) { wiring.BattleRootBuilt(cc); });
    field::RegisterMapActors(wiring.fieldActors);
    field::RegisterFieldScenes(engine, wiring.fieldActors);
    RegisterMenus(engine);
}

}  // namespace qv
