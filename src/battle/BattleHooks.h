#pragma once
// Calls from the battle into the subsystems around it: the footer menus, the
// dialog host, the field map, the PvP panel and the server client. Each hook
// is empty until the subsystem that owns it binds it (from its scene builder
// or the app's integration); an empty hook means "that subsystem is not in
// this game", never a made-up answer. Reset with every other battle static when a
// game is created.
#include <functional>
#include <string>
#include <vector>

namespace qv {

class Node;

struct BattleHooks {
    // Server client: post the player's record (on scene start and on resume),
    // forget the loaded ranking (on resume), and whether the player's server
    // record was fetched at start-up (the header then pays idle gold).
    std::function<void()> postMyData;
    std::function<void()> resetRankingLoaded;
    std::function<bool()> isServerDataGot;

    // Footer bar: set-up at creation, the refresh of all menus, the crystal
    // text, and hiding the area-boss banner when an area-boss fight ends.
    std::function<void()> footerInit;
    std::function<void()> footerKoushin;
    std::function<void()> footerSetCrystalText;
    std::function<void()> hideAreaBossBanner;

    // Dialog host: the area-boss victory dialog (boss-table row, seconds the
    // fight took); the PvP entry and ranking dialogs of the header's buttons.
    std::function<void(int bossTableNumber, float gekihaTime)> openBossWinPanel;
    std::function<void()> openTaisenKakuninPanel;
    std::function<void()> openRankingPanel;

    // Field map: remove the map object of the beaten area boss; the hero's
    // stop routine that the transition cover starts.
    std::function<void()> destroyBattleBossObject;
    std::function<void()> stopHero;

    // PvP: a PvP fight is running (boss timer and friend attacks stand still).
    std::function<bool()> isTaisenNow;

    // Equipment stock button in the header: set-up when the header starts and
    // its refresh after an item was added to the saved stock.
    std::function<void()> soubiStokInit;
    std::function<void()> soubiStokRefresh;

    // Share (the achievement screen's button).
    std::function<void()> share;

    // Advertising manager: an interstitial after a lost area-boss fight. When
    // unbound the battle asks the ad service directly, which is what the
    // manager does (show one only if one is loaded).
    std::function<void()> showInter;

    // Extensions of the battle interface: run on the freshly built canvas
    // before its creation set-up, so that the layers above add their
    // components (footer, dialogs) into it and bind the hooks above.
    std::vector<std::function<void(Node& canvas)>> canvasExtensions;
};

}  // namespace qv
