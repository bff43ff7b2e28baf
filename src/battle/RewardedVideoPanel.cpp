/*
 * Stands in for a video with a panel that counts down. Show keeps the caller's callback and opens
 * the panel; the end of the countdown and the close button both lead to VideoPanel::Close, which
 * reports through Ended. If the panel cannot open, the callback gets Failed at once.
 */
#include "battle/RewardedVideoPanel.h"

#include <cmath>

#include "battle/Popups.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace qv {

namespace {
constexpr const char* kLayout = "Layout/Battle/VideoPanel";
}

LocalRewardedVideo::LocalRewardedVideo(float seconds) : seconds_(seconds) {}

bool LocalRewardedVideo::IsReady(const std::string&) { return engine_ && !showing_; }

void LocalRewardedVideo::Show(const std::string&, std::function<void(Result)> done) {
    if (!engine_ || showing_) {
        if (done) done(Result::Failed);
        return;
    }
    Node* panel = InstantiateLocalized(*engine_, kLayout, engine_->scenes().Persistent());
    if (!panel) {
        Log::Warn("the video panel layout is missing; the video failed");
        if (done) done(Result::Failed);
        return;
    }
    showing_ = true;
    done_ = std::move(done);
    auto& vp = panel->AddComponent<VideoPanel>();
    vp.service = this;
    vp.countdownText = panel->Find("Screen/Countdown");
    vp.secondsLeft = seconds_;
    vp.ShowSeconds();
    if (Node* close = panel->Find("CloseButton"); close && close->button)
        close->button->onPress = [&vp] { vp.Close(Result::Skipped); };
}

void LocalRewardedVideo::Ended(Result r) {
    // The service is free again and the callback moved out before it is called, so the callback
    // may itself ask for another video.
    showing_ = false;
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(r);
}

void VideoPanel::Start() { engine().routines().Start(this, CountDown()); }

// Rounds up, so 4.2 s left reads 5 and 0.3 s still reads 1.
void VideoPanel::ShowSeconds() {
    if (countdownText && countdownText->text)
        countdownText->text->content = std::to_string(static_cast<int>(std::ceil(secondsLeft)));
}

Routine VideoPanel::CountDown() {
    while (secondsLeft > 0) {
        ShowSeconds();
        co_await NextFrame{};
        secondsLeft -= engine().time().deltaTime;
    }
    Close(IRewardedVideo::Result::Finished);
}

void VideoPanel::Close(IRewardedVideo::Result r) {
    // The countdown and the button can both get here; only the first result is reported.
    if (closed_) return;
    closed_ = true;
    node().Destroy();
    if (service) service->Ended(r);
}

}  // namespace qv
