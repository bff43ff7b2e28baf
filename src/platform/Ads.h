#pragma once
// Advertising: interstitial ads and a rewarded-video service. Results arrive
// through callbacks on the main thread.
#include <functional>
#include <string>

namespace qv {

class IAdService {
public:
    virtual ~IAdService() = default;
    virtual void RequestInterstitial() = 0;
    virtual bool IsInterstitialLoaded() = 0;
    virtual void ShowInterstitial() = 0;
    // Prepared but never shown by the game.
    virtual void RequestBanner() {}
};

class IRewardedVideo {
public:
    enum class Result { Finished, Skipped, Failed };
    virtual ~IRewardedVideo() = default;
    virtual bool IsReady(const std::string& placement) = 0;
    virtual void Show(const std::string& placement, std::function<void(Result)> done) = 0;
};

}  // namespace qv
