#pragma once
// Scripted play for both backends: presses the title's start button at once
// and taps the opponent's spot at a steady rate, routed by the same hit test
// as a finger (so a popup over it takes the tap); and the one-line summary a
// headless run ends with.
#include <memory>
#include <string>

#include "platform/Backend.h"
#include "platform/Engine.h"
#include "platform/PathCache.h"

namespace qv {


struct AutoplayOptions {
    bool autostart = false;
    double tapsPerSecond = 0;  // spread evenly over each game second
};

class Autoplay {
public:
    static constexpr const char* kStartButton = "TitleCanvas/StartButton";
    static constexpr const char* kTapArea = "BattleCanvas/MainPanel/TapArea";
    static constexpr const char* kOpponent = "BattleCanvas/MainPanel/EnemyAnim";  // where the finger goes

    Autoplay(Engine& engine, AutoplayOptions options) : engine_(engine), options_(options) {}
    // Call before each frame of dt game seconds.
    void BeforeFrame(float dt);
    long Taps() const { return taps_; }

private:
    Engine& engine_;
    AutoplayOptions options_;
    // Looked up on every frame with a tap.
    CachedPath tapArea_{kTapArea}, opponent_{kOpponent};
    bool started_ = false;
    double tapCredit_ = 0;
    long taps_ = 0;
};

// The saved record's figures as one JSON object on one line: map, stage (the
// saved index of the current map), gold (its display text), hero level,
// crystals, stones, taps, defeats by kind, friends hired, reincarnations,
// PvP fights and wins, white balls.
std::string RunSummaryJson();

}  // namespace qv
