#pragma once
// Advertising: the ad network (interstitial, banner and rewarded ads, driven by
// the ad manager) and the separate rewarded-video service that pays the player.
// Results arrive through callbacks on the main thread. The network's come from
// the backend's event pump on a later frame than the call that asked, never
// inside the call, so a handler that asks again at once cannot loop.
#include <functional>
#include <string>
#include <string_view>

namespace qv {

// What the network reports about one ad. Empty handlers are skipped.
struct AdEvents {
    std::function<void()> loaded;
    std::function<void(const std::string& why)> failedToLoad;
    std::function<void()> opening;
    std::function<void(const std::string& why)> failedToShow;
    std::function<void()> earnedReward;
    std::function<void()> closed;
};

// The network's public test units: they always serve ads marked as tests.
inline constexpr const char* kTestInterstitialUnit = "test-interstitial";
inline constexpr const char* kTestBannerUnit = "test-banner";
inline constexpr const char* kTestRewardedUnit = "test-rewarded";
inline bool IsTestAdUnit(std::string_view unit) { return unit.starts_with("test-"); }

class IAdService {
public:
    virtual ~IAdService() = default;
    // Starts the network; done (may be empty) runs once it is up.
    virtual void Initialize(std::function<void()> done) = 0;

    // One interstitial at a time: a request replaces the current one (whose
    // events then never come) and loads a new one for unit.
    virtual void RequestInterstitial(const std::string& unit, AdEvents events) = 0;
    virtual bool IsInterstitialLoaded() = 0;
    // Shows the loaded interstitial over the game; does nothing when none has loaded.
    virtual void ShowInterstitial() = 0;
    // Drops the current interstitial: none of its events come any more.
    virtual void DestroyInterstitial() = 0;

    // A banner of the given width (screen pixels) anchored at the bottom of
    // the screen, replacing the current one; it shows once loaded.
    virtual void RequestBanner(const std::string& unit, float width, AdEvents events) = 0;
    virtual bool HasBanner() = 0;
    virtual void DestroyBanner() = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;

    // One rewarded ad at a time: a load replaces the current one. An empty
    // unit never loads (it fails).
    virtual void LoadRewarded(const std::string& unit, AdEvents events) = 0;
    virtual bool IsRewardedLoaded() = 0;
    // Shows the loaded rewarded ad; failedToShow when none has loaded.
    virtual void ShowRewarded() = 0;
};

// The rewarded videos that pay the player, by placement ("rewardedVideo").
// The service keeps a video loaded by itself; done gets exactly one result
// (a scripted double may give it inside Show).
class IRewardedVideo {
public:
    enum class Result { Finished, Skipped, Failed };
    virtual ~IRewardedVideo() = default;
    virtual bool IsReady(const std::string& placement) = 0;
    virtual void Show(const std::string& placement, std::function<void(Result)> done) = 0;
};

}  // namespace qv
