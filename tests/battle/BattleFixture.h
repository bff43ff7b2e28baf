#pragma once
// The whole game driven into the battle with the tutorials marked as seen
// (their popups would cover the opponent), and the battle's own handles.
#include "GameDriver.h"
#include "battle/Header.h"

namespace qv::test {

class BattleGame : public GameDriver {
public:
    // A game on the data dir of `name`; wiped first unless keep is set.
    explicit BattleGame(const std::string& name, bool keep = false) : GameDriver("qv-battle-", name, keep) {
        SeeTutorials();
    }
    // As GameDriver::Restart; the new game has seen the tutorials too.
    void Restart(std::int64_t serverSecondsLater = 0) {
        GameDriver::Restart(serverSecondsLater);
        SeeTutorials();
    }

    // One tap through the hit test, and the frame that delivers it.
    bool Tap() { return Press("BattleCanvas/MainPanel/TapArea"); }

    MainPanel& panel() { return *cc().mainPanel; }
    Header& header() { return *Header::s_header; }
    int& Stage() { return save().stageNumberList[static_cast<size_t>(save().nowMapNumber)]; }
    // Taps defeat any opponent at once.
    void StrongHero() { characters().heroDamageSet = DamageSet(30, 1); }

private:
    void SeeTutorials() {
        for (int& shown : save().tutorialBoolIntList) shown = 1;
    }
};

}  // namespace qv::test
