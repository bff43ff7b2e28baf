#pragma once
// The window's rewarded-video service until an ad network is wired in: a
// full-screen "video" panel with a countdown. Watched to the end it reports
// finished; closed early, skipped; asked while one is showing, failed.
#include <functional>
#include <string>

#include "platform/Ads.h"
#include "platform/Node.h"
#include "platform/Routine.h"

namespace qv {

class Engine;

class LocalRewardedVideo final : public IRewardedVideo {
public:
    explicit LocalRewardedVideo(float seconds);
    // The engine the panel is shown in; until attached nothing is ready.
    void Attach(Engine* engine) { engine_ = engine; }

    bool IsReady(const std::string& placement) override;
    void Show(const std::string& placement, std::function<void(Result)> done) override;
    bool Showing() const { return showing_; }

private:
    friend class VideoPanel;
    void Ended(Result r);
    Engine* engine_ = nullptr;
    float seconds_;
    bool showing_ = false;
    std::function<void(Result)> done_;
};

// The panel's component: counts down, then reports; its close button skips.
class VideoPanel : public Component {
public:
    LocalRewardedVideo* service = nullptr;
    Node* countdownText = nullptr;
    float secondsLeft = 0;
    void Start() override;
    void Close(IRewardedVideo::Result r);
    void ShowSeconds();

private:
    Routine CountDown();
    bool closed_ = false;
};

}  // namespace qv
