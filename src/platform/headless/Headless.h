#pragma once
// The headless backend: no window, no sound card, no network unless given one.
// Time is whatever the host steps; sounds are recorded; the HTTP double answers
// from a handler; ads answer from a scripted result.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/AdQueue.h"
#include "platform/Backend.h"
#include "platform/Http.h"

namespace qv {

struct PlayedSound {
    std::string_view clip;  // the log's own copy of the name, valid while the log lives
    double at;              // the backend's clock when it started
};

// The plays of a run in bounded memory however long it lasts: the latest
// kCapacity in order, and how often each clip was started since the last
// Clear, however long ago.
class PlayLog {
public:
    static constexpr std::size_t kCapacity = 256;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PlayedSound;
        using difference_type = std::ptrdiff_t;
        using pointer = const PlayedSound*;
        using reference = const PlayedSound&;
        const_iterator() = default;
        reference operator*() const { return (*log_)[i_]; }
        pointer operator->() const { return &(*log_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            auto was = *this;
            ++i_;
            return was;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        friend class PlayLog;
        const_iterator(const PlayLog* log, std::size_t i) : log_(log), i_(i) {}
        const PlayLog* log_ = nullptr;
        std::size_t i_ = 0;
    };

    // Where a clip is counted. A caller that plays the same clip again and
    // again (a channel) keeps it as a hint: Add looks the name up only when
    // the hint names another clip, and updates it.
    using Counted = std::pair<const std::string, std::uint64_t>;
    void Add(const std::string& clip, double at, Counted** hint = nullptr);
    // Forgets the kept plays and zeroes the counts without freeing anything,
    // so clearing every frame costs no allocation.
    void Clear();

    // The kept plays, oldest first: the latest min(Total(), kCapacity).
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const PlayedSound& operator[](std::size_t i) const { return ring_[(oldest_ + i) % kCapacity]; }
    const PlayedSound& back() const { return (*this)[size_ - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    // Starts of clip ("Sound/SE/3"), and of every clip, since the last Clear.
    std::uint64_t Count(std::string_view clip) const;
    std::uint64_t Total() const { return total_; }

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // A name is kept once, as a key here; the ring points at it. Keys are
    // never erased, so those views stay valid and Clear frees nothing.
    std::unordered_map<std::string, std::uint64_t, NameHash, std::equal_to<>> counts_;
    std::vector<PlayedSound> ring_;  // grows to kCapacity, then the oldest is overwritten
    std::size_t oldest_ = 0, size_ = 0;
    std::uint64_t total_ = 0;
};

class HeadlessAudio final : public IAudio {
public:
    std::unique_ptr<IAudioChannel> CreateChannel(Kind kind) override;
    void Update(float dt) override { now_ += dt; }
    // Every Play() of every channel: the latest in order, a count of all.
    const PlayLog& Played() const { return played_; }
    void ClearPlayed() { played_.Clear(); }
    // A clip "plays" for this long (seconds) unless its WAV header says otherwise.
    void SetClipLength(std::function<double(const std::string&)> fn) { length_ = std::move(fn); }

private:
    friend class HeadlessChannel;
    PlayLog played_;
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
