#pragma once
// The composition root of the layers: which component listens to which event
// of another layer, and who answers the battle's questions. The game owns one;
// the title hands it the server client when it creates it, and every new
// battle root passes through BattleRootBuilt before its creation set-up. Each
// subscriber keeps its connections and cuts them when it is destroyed, so no
// event reaches a component that is gone. The field map stops its hero, takes
// a beaten area boss off the map and resets its entry point on the battle's
// and the menus' events; PvP connects here once it is in the game.
#include <optional>

#include "battle/BattleEvents.h"
#include "field/MapScene.h"
#include "platform/Signal.h"

namespace qv {

class BackendMaster;
class CommonCanvas;

class Wiring final : public BattleQueries {
public:
    // The server client, made by the title; it lives as long as the engine.
    void ServerClientCreated(BackendMaster& backend);
    // Builds the menus into a new battle root and connects the root's events
    // to their subscribers (the footer, the dialog host, the header's stock,
    // the server client).
    void BattleRootBuilt(CommonCanvas& canvas);

    bool ServerDataGot() const override;
    bool PvpFightRunning() const override { return false; }  // no PvP field in this game yet

    // False leaves the menus out of the battle root (benchmarks measure the battle alone).
    bool buildMenus = true;
    // A field map to open instead of the saved one (--map: looking at maps).
    std::optional<int> startMap;
    // After each battle root is wired: tests and tools add their own listeners here.
    Signal<CommonCanvas&> battleWired;

    // The builders of the field maps' objects and their scene set-up; the
    // field scenes hold it, so it lives as long as the wiring.
    field::ActorRegistry fieldActors;

private:
    BackendMaster* backend_ = nullptr;
    // The field's subscriptions to the current battle root and its dialog
    // host: the hero and the map objects are found through the session when
    // an event comes, so these live with the wiring, not with a component.
    Connections fieldLinks_;
};

}  // namespace qv
