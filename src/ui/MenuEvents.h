#pragma once
// What the menus and dialogs tell the layers above them (the field map and
// PvP), named for what happened. The dialog host owns them; the app's
// composition root decides who listens. Nobody listening means that layer is
// not in this game and the menus go on without it.
#include "platform/Signal.h"

namespace qv {

struct MenuEvents {
    // The area-boss dialog opened; the dialog host closed (every dialog at once).
    Signal<> bossPanelOpened;
    Signal<> dialogsClosed;
    // A reincarnation began (the player goes back to the first map).
    Signal<> reincarnationStarted;
    // A boss card was chosen as the player's own while the PvP field is the
    // active scene; a fight against a boss card was started.
    Signal<> ownBossChosenInPvp;
    Signal<> pvpFightChosen;
    // The hero wears another avatar (the field map's hero takes its picture).
    Signal<> avatarChanged;
};

}  // namespace qv
