#pragma once
// The menus and dialogs of the battle interface, plugged into the battle
// scene: RegisterMenus resets every menu static for a new game and registers
// the extension that builds the footer bar, the dialog host, the
// reincarnation effect and the header's equipment stock into each new battle
// canvas, binding the battle's hooks to them.
#include <functional>

namespace qv {

class Engine;

void RegisterMenus(Engine& engine);
// Adds a set-up that RegisterMenus runs for every new game after its own
// (scripted players of the app plug in here). Registrations last for the process.
void AddMenuStartup(std::function<void(Engine&)> startup);
// Every static of the menus back to its start value (RegisterMenus does it).
void ResetMenuStatics();

}  // namespace qv
