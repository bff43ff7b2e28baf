#pragma once
// Calls from the menus into the layers above them (the field map and PvP).
// Each is empty until its owner binds it; an empty hook means the owner is not
// in this game and the menus go on without it. Reset with every other menu
// static when a game is created.
#include <functional>

namespace qv {

struct MenuHooks {
    // Field map: forget the hero's walk target (a dialog opened or closed).
    std::function<void()> defaultNextPoint;
    // Reincarnation: both field start points (map and PvP field) back to 0.
    std::function<void()> resetStartPoints;
    // PvP: start a fight against the chosen boss card; re-initialise the
    // player's own boss object when the PvP field is the active scene.
    std::function<void()> taisenInit;
    std::function<void()> myBossObjectInit;

    static MenuHooks& Get();
};

}  // namespace qv
