#pragma once
// What the battle tells the layers around it (the footer menus, the dialog
// host, the field map, PvP, the server client), named for what happened, and
// what it asks them. The battle root owns the events; the app's composition
// root decides who listens. An event nobody listens to is a subsystem that is
// not in this game: the battle goes on without it.
#include "platform/Signal.h"

namespace qv {

struct BattleEvents {
    // The battle root's creation set-up has loaded the tables: the footer's set-up.
    Signal<> footerInitRequested;
    // The root's scene start (the saved map opens) and a return from a pause.
    Signal<> sceneStarted;
    Signal<> resumed;
    // Something every footer menu shows changed (a purchase, a defeat's gold).
    Signal<> menusChanged;
    // The crystal count changed (the tap gift).
    Signal<> crystalsChanged;
    // The header started; the saved equipment stock gained an item.
    Signal<> headerStarted;
    Signal<> stockChanged;
    // An area boss was beaten: first it falls (its map object goes), then,
    // after the defeat's own effects, the fight is won with the boss-table row
    // and the seconds the fight took.
    Signal<> areaBossFell;
    Signal<int /*bossTableNumber*/, float /*seconds*/> areaBossWon;
    // An area-boss fight is over: won, lost or left unfought by a new map.
    Signal<> areaBossFightEnded;
    // An area-boss fight was lost. Nobody listening: the battle shows an
    // interstitial itself when one is loaded (what the ad manager does).
    Signal<> areaBossLost;
    // The header's PvP entry and ranking buttons; the share button.
    Signal<> pvpEntryPressed;
    Signal<> rankingPressed;
    // The header's gear button: the options.
    Signal<> optionPressed;
    Signal<> shareRequested;
    // The transition cover starts and ends: the hero stops walking.
    Signal<> heroStopRequested;
};

// Answers the battle needs from the layers around it, set by the composition
// root. The battle root answers false for each while none is set.
struct BattleQueries {
    virtual ~BattleQueries() = default;
    // The player's server record was fetched at start-up (the header then pays idle gold).
    virtual bool ServerDataGot() const = 0;
    // A PvP fight is running (the boss timer and friend attacks stand still).
    virtual bool PvpFightRunning() const = 0;
};

}  // namespace qv
