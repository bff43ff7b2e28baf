#pragma once
// The headless backend: no window, no sound card, no network unless given one.
// Time is whatever the host steps; sounds are recorded; the HTTP double answers
// from a handler; ads answer from a scripted result.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/AdQueue.h"
#include "platform/Backend.h"
#include "platform/Http.h"

namespace qv {

struct PlayedSound {
    std::string clip;
    double at;  // the backend's clock when it started
};

class HeadlessAudio final : public IAudio {
public:
    std::unique_ptr<IAudioChannel> CreateChannel(Kind kind) override;
    void Update(float dt) override { now_ += dt; }
    // Every Play() of every channel, in order.
    const std::vector<PlayedSound>& Played() const { return played_; }
    void ClearPlayed() { played_.clear(); }
    // A clip "plays" for this long (seconds) unless its WAV header says otherwise.
    void SetClipLength(std::function<double(const std::string&)> fn) { length_ = std::move(fn); }

private:
    friend class HeadlessChannel;
    std::vector<PlayedSound> played_;
    std::function<double(const std::string&)> length_;
    double now_ = 0;
};

class HeadlessDevice final : public IDevice {
public:
    std::string language = "en_US.UTF-8";
    std::string displayLanguage;  // the last SetDisplayLanguage code
    std::string dataPath = ".";
    std::vector<std::string> openedUrls;
    std::vector<std::string> captures;
    struct ShareCall {
        std::string text, url, image;
    };
    std::vector<ShareCall> shares;
    Orientation orientation = Orientation::Portrait;
    std::vector<Orientation> orientationRequests;  // every SetOrientation, in order

    std::string SystemLanguage() override { return language; }
    void SetOrientation(Orientation o) override {
        orientation = o;
        orientationRequests.push_back(o);
    }
    void SetDisplayLanguage(const std::string& code) override { displayLanguage = code; }
    Vec2 ScreenSize() override { return {kDesignWidth, kDesignHeight}; }
    void OpenUrl(const std::string& url) override { openedUrls.push_back(url); }
    std::string PersistentDataPath() override { return dataPath; }
    void CaptureScreen(const std::string& file) override { captures.push_back(file); }
    void Share(const std::string& text, const std::string& url, const std::string& image) override {
        shares.push_back({text, url, image});
    }
    std::string clipboard;  // what the clipboard holds; tests read and set it
    std::string GetClipboardText() override { return clipboard; }
    void SetClipboardText(const std::string& text) override { clipboard = text; }
};

// Scripted ads. Each load succeeds (fails while failLoads) with the first poll
// at least loadSeconds of game time after the request, never inside it; a
// shown interstitial or rewarded ad closes with the next poll (the rewarded
// one earns first while rewardedEarns). The rewarded-video service answers
// videoResult inside Show.
class HeadlessAds final : public IAdService, public IRewardedVideo {
public:
    bool failLoads = false;
    double loadSeconds = 0;
    bool rewardedEarns = true;
    int interstitialsShown = 0;
    int interstitialRequests = 0;
    int rewardedShown = 0;
    bool initialized = false;
    bool bannerVisible = false;
    std::string interstitialUnit, bannerUnit, rewardedUnit;  // of the last requests

    bool videoReady = true;
    Result videoResult = Result::Finished;
    std::vector<std::string> videosShown;

    void Initialize(std::function<void()> done) override;
    void RequestInterstitial(const std::string& unit, AdEvents events) override;
    bool IsInterstitialLoaded() override { return interstitial_.loaded; }
    void ShowInterstitial() override;
    void DestroyInterstitial() override { interstitial_ = {}; }
    void RequestBanner(const std::string& unit, float width, AdEvents events) override;
    bool HasBanner() override { return banner_.live; }
    void DestroyBanner() override { banner_ = {}; bannerVisible = false; }
    void ShowBanner() override { bannerVisible = banner_.live; }
    void HideBanner() override { bannerVisible = false; }
    void LoadRewarded(const std::string& unit, AdEvents events) override;
    bool IsRewardedLoaded() override { return rewarded_.loaded; }
    void ShowRewarded() override;

    bool IsReady(const std::string&) override { return videoReady; }
    void Show(const std::string& placement, std::function<void(Result)> done) override {
        videosShown.push_back(placement);
        if (done) done(videoResult);
    }

    // Delivers what is due at the game time now (the event pump calls it).
    void Poll(double now) { queue_.Poll(now); }
    size_t Pending() const { return queue_.Pending(); }

private:
    struct Ad {
        bool live = false, loaded = false;
        int id = 0;  // a replaced ad's events check it and stay silent
        AdEvents events;
    };
    void Load(Ad& ad, AdEvents events);
    Ad interstitial_, banner_, rewarded_;
    int lastId_ = 0;
    AdQueue queue_;
};

// An HTTP test double: the handler answers each request; answers are delivered
// on the next Poll(), as a real network would, never inside Get/PostForm.
class FakeHttpClient final : public IHttpClient {
public:
    struct Request {
        std::string method, url, body;
    };
    using Handler = std::function<HttpResponse(const Request&)>;

    explicit FakeHttpClient(Handler handler = {}) : handler_(std::move(handler)) {}
    void SetHandler(Handler h) { handler_ = std::move(h); }
    const std::vector<Request>& Requests() const { return log_; }

    void Get(const std::string& url, HttpCallback done) override;
    void PostForm(const std::string& url, const FormFields& fields, HttpCallback done) override;
    void Poll() override;
    size_t InFlight() const override { return queue_.size(); }

private:
    void Enqueue(Request r, HttpCallback done);
    Handler handler_;
    std::vector<Request> log_;
    std::deque<std::pair<Request, HttpCallback>> queue_;
};

class HeadlessBackend final : public IBackend {
public:
    HeadlessAudio audioImpl;
    HeadlessDevice deviceImpl;
    HeadlessAds adsImpl;

    IAudio& audio() override { return audioImpl; }
    IDevice& device() override { return deviceImpl; }
    IAdService& ads() override { return adsImpl; }
    IRewardedVideo& rewardedVideo() override { return adsImpl; }
    bool PumpEvents(Engine& engine) override;  // delivers the ads' due results
    void Present(Engine&) override { ++framesPresented; }
    double Now() override { return now; }
    bool SteppedClock() const override { return true; }
    void Pace(int) override {}

    double now = 0;  // stepped by the host
    std::uint64_t framesPresented = 0;
};

}  // namespace qv
