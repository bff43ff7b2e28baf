#pragma once
// The menus and dialogs of the battle interface. BuildBattleMenus puts the
// footer bar, the dialog host, the reincarnation effect and the header's
// equipment stock into a new battle root; the app's composition root runs it
// and connects what it returns to the battle's events. RegisterMenus runs the
// menus' per-game set-ups.
#include <functional>

namespace qv {

class CommonCanvas;
class DialogPanel;
class Engine;
class FooterPanel;
class SoubiStok;

// What BuildBattleMenus put into a battle root; nullptr where a layout is
// missing (logged).
struct BattleMenus {
    FooterPanel* footer = nullptr;
    DialogPanel* dialogs = nullptr;
    SoubiStok* stok = nullptr;
};
BattleMenus BuildBattleMenus(CommonCanvas& canvas);

void RegisterMenus(Engine& engine);
// Adds a set-up that RegisterMenus runs for every new game after its own
// (scripted players of the app plug in here). Registrations last for the process.
void AddMenuStartup(std::function<void(Engine&)> startup);

}  // namespace qv
