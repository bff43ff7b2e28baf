#pragma once
// The composition root of the layers: which component listens to which event
// of another layer, and who answers the battle's questions. The game owns one;
// the title hands it the server client when it creates it, and every new
// battle root passes through BattleRootBuilt before its creation set-up. Each
// subscriber keeps its connections and cuts them when it is destroyed, so no
// event reaches a component that is gone. The field map and PvP connect to the
// battle's and the menus' events here once they are in the game.
#include "battle/BattleEvents.h"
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
    // After each battle root is wired: tests and tools add their own listeners here.
    Signal<CommonCanvas&> battleWired;

private:
    BackendMaster* backend_ = nullptr;
};

}  // namespace qv
