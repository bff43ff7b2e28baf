#pragma once
// A backend provides what the engine cannot do by itself: input, drawing,
// sound output, the device and the ad services. The game cannot tell the
// headless backend from the SDL one.
#include <memory>

#include "platform/Ads.h"
#include "platform/Audio.h"
#include "platform/Device.h"

namespace qv {

class Engine;

class IBackend {
public:
    virtual ~IBackend() = default;
    virtual IAudio& audio() = 0;
    virtual IDevice& device() = 0;
    virtual IAdService& ads() = 0;
    virtual IRewardedVideo& rewardedVideo() = 0;

    // Feeds input and lifecycle events (pause, resume) into the engine.
    // Returns false once the user asked to quit (the window closed).
    virtual bool PumpEvents(Engine& engine) = 0;
    // Draws the finished frame and serves pending screen captures.
    virtual void Present(Engine& engine) = 0;
    // Wall-clock seconds since the backend started.
    virtual double Now() = 0;
    // True when Now() is stepped by the host (headless runs, tests) rather
    // than read from the wall clock: a wait on the network then has no length
    // in game time, and waits that decide what follows are held within a frame.
    virtual bool SteppedClock() const { return false; }
    // Sleeps so that frames come at most targetFps per second.
    virtual void Pace(int targetFps) = 0;
};

}  // namespace qv
