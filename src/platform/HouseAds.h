#pragma once
// Our own ads, for a device without an ad network (the desktop): full-screen
// cards from the template Effect/HouseAd (a tip or a game feature in the
// display language, marked "TEST" for the network's test units), a bottom
// banner, and the rewarded videos that pay the player as a card with a
// countdown and a skip button. Loads take loadSeconds of game time and fail
// only while failLoads says so; every result comes from Poll on a later
// frame, as a network's would.
#include <functional>
#include <string>

#include "platform/AdQueue.h"
#include "platform/Ads.h"

namespace qv {

class Engine;
class Node;
class HouseAdCard;

struct HouseAdsOptions {
    double loadSeconds = 1.0;   // game seconds from a request to its answer
    bool failLoads = false;     // every load fails (tests); nothing fails otherwise
    float closableAfter = 3.0f;  // an interstitial's close button shows after this
    float videoSeconds = 15.0f;  // a rewarded video's length
};

class HouseAds final : public IAdService, public IRewardedVideo {
public:
    static constexpr const char* kTemplate = "Effect/HouseAd";

    explicit HouseAds(HouseAdsOptions options = {});
    ~HouseAds() override;
    HouseAds(const HouseAds&) = delete;
    HouseAds& operator=(const HouseAds&) = delete;

    // Once a frame, from the event pump: the engine the cards show in (a new
    // one drops what the old one showed) and its game clock. Delivers due results.
    void Poll(Engine& engine);
    // The display language ("ja", "en", "zh", "ko"); others read as "en".
    void SetLanguage(const std::string& code);
    HouseAdsOptions& options() { return options_; }

    int InterstitialsShown() const { return interstitialsShown_; }
    // The card on screen (a shown interstitial, rewarded ad or video), or nullptr.
    Node* Card() const;
    Node* Banner() const;  // the loaded banner, shown or hidden, or nullptr

    void Initialize(std::function<void()> done) override;
    void RequestInterstitial(const std::string& unit, AdEvents events) override;
    bool IsInterstitialLoaded() override { return interstitial_.loaded; }
    void ShowInterstitial() override;
    void DestroyInterstitial() override { interstitial_ = {}; }
    void RequestBanner(const std::string& unit, float width, AdEvents events) override;
    bool HasBanner() override { return bannerAd_.live; }
    void DestroyBanner() override;
    void ShowBanner() override;
    void HideBanner() override;
    void LoadRewarded(const std::string& unit, AdEvents events) override;
    bool IsRewardedLoaded() override { return rewarded_.loaded; }
    void ShowRewarded() override;

    // The video service loads its next video by itself, from the first Poll
    // and after each show.
    bool IsReady(const std::string& placement) override;
    void Show(const std::string& placement, std::function<void(Result)> done) override;

private:
    friend class HouseAdCard;
    enum class Kind { Interstitial, Rewarded, Video, Banner };
    struct Ad {
        bool live = false, loaded = false;
        int id = 0;  // a replaced ad's answers check it and stay silent
        std::string unit;
        AdEvents events;
    };
    void Load(Ad& ad, std::string unit, AdEvents events, std::function<void()> then = {});
    bool ShowCard(Kind kind, bool test);
    void CardEnded(Kind kind, bool finished);
    void SyncBanner();
    void LoadVideo();

    HouseAdsOptions options_;
    AdQueue queue_;
    Engine* engine_ = nullptr;
    int language_ = 0;
    int nextCard_ = 0;
    int lastId_ = 0;
    int interstitialsShown_ = 0;
    Ad interstitial_, bannerAd_, rewarded_, video_;
    bool bannerVisible_ = true;
    HouseAdCard* banner_ = nullptr;
    HouseAdCard* card_ = nullptr;
    std::function<void(Result)> videoDone_;
};

}  // namespace qv
