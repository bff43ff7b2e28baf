#pragma once
// The game's side of the ad network: an interstitial always on its way (asked
// for at start-up and again after every close or failure, shown after a lost
// area-boss fight), a bottom banner and a rewarded-video flow offered as
// operations. It sits on the battle interface's root and lives for the whole
// run; a second one removes itself when it starts. The videos that pay the
// player are another service (IRewardedVideo), not this one.
#include <memory>
#include <string>

#include "platform/Ads.h"
#include "platform/Node.h"
#include "platform/Signal.h"
#include "services/ServicesState.h"

namespace qv {

// The ad units of the build. The production rewarded unit is empty: that flow
// cannot load in a production build.
struct AdUnits {
    std::string bannerProduction = "house-banner";
    std::string bannerTest = kTestBannerUnit;
    std::string rewardedProduction;
    std::string rewardedTest = kTestRewardedUnit;
};

class AdManager : public Component {
public:
    // The live manager, or nullptr when none has started.
    static AdManager* Instance() { return s_instance; }

    std::string Android_Interstitial = "house-interstitial";  // the one used
    std::string ios_Interstitial = "house-interstitial-ios";
    AdUnits units;
    int DEVE_NOW = 1;  // not 0: production banner and rewarded units; 0: the network's test units
    bool reward_flg = false;  // the user earned the reward; cleared when the video closes
    bool MV_flg = true;       // a new rewarded video may be requested

    // The start-up: removes a second manager; otherwise hooks the scene log,
    // starts the network, survives scene changes and asks for an interstitial.
    void Start() override;
    void OnDestroy() override;
    ~AdManager() override;

    // Replaces the current interstitial by a fresh request.
    void RequestInterstitial();
    // Shows the interstitial when it has loaded; otherwise nothing happens.
    void ShowInter();
    // Replaces the banner by a full-width bottom banner (production or test unit by DEVE_NOW).
    void RequestBanner();
    void ShowBN();
    void HideBN();
    // Shows the loaded rewarded video, or asks for one once while MV_flg allows.
    void ShowMV();
    // Asks for a rewarded video (test unit when DEVE_NOW is 0); shows it as soon as it loads.
    void AdsMngInitialize_Org();
    // No reward belongs to this flow.
    void Reward_Exe() {}

    bool Live() const { return s_instance == this; }

private:
    void ReRequestInterstitial();
    // Handlers reach the manager through this cell, emptied when it goes, so
    // a late event from the network finds nobody.
    template <class F> auto Guard(F f);
    std::shared_ptr<AdManager*> self_ = std::make_shared<AdManager*>(this);
    Connections sceneLinks_;
    static constexpr StateRef<&ServicesState::adManager> s_instance{};
};

}  // namespace qv
