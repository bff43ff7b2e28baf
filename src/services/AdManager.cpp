/*
 * Requests and shows interstitials, banners and rewarded videos through the engine's ad service.
 * Start claims the shared instance, hooks the scene signals and sends the first interstitial
 * request; from then on the closed and failedToLoad events keep requesting the next. The rewarded
 * flow runs from ShowMV through a load request to its events, with MV_flg holding back further
 * requests meanwhile. Handlers that need the manager go through Guard, because the ad service may
 * call them after it has gone.
 */
#include "services/AdManager.h"

#include "platform/Engine.h"
#include "platform/Log.h"

namespace qv {

// Wraps f so that it runs with the manager as first argument while the manager lives, and does
// nothing afterwards. The weak pointer covers a released cell, the inner test a cell already
// emptied by OnDestroy.
template <class F> auto AdManager::Guard(F f) {
    return [cell = std::weak_ptr<AdManager*>(self_), f](auto&&... args) {
        if (auto c = cell.lock(); c && *c) f(**c, args...);
    };
}

void AdManager::Start() {
    if (s_instance && s_instance != this) {
        // Leaving here keeps a duplicate from hooking the scenes or initializing the network a
        // second time.
        node().Destroy();
        return;
    }
    s_instance = this;
    SceneManager& scenes = engine().scenes();
    sceneLinks_.Add(scenes.activeSceneChanged.ConnectScoped(
        [](const std::string& from, const std::string& to) { Log::Info("{}->{}", from, to); }));
    sceneLinks_.Add(scenes.sceneLoaded.ConnectScoped(Guard([](AdManager& m, const std::string& name) {
        Log::Info("{} を読み込んだ", name);
        if (m.engine().ads().HasBanner()) m.ShowBN();
    })));
    sceneLinks_.Add(scenes.sceneUnloaded.ConnectScoped(
        [](const std::string& name) { Log::Info("{} scene unloaded", name); }));
    engine().ads().Initialize({});
    scenes.DontDestroyOnLoad(node());
    RequestInterstitial();
}

// The cell is emptied first, so guarded handlers still held by the ad service turn into no-ops.
// The instance is compared before it is cleared because a duplicate is destroyed too and must not
// unregister the live manager.
void AdManager::OnDestroy() {
    *self_ = nullptr;
    sceneLinks_.Clear();
    if (s_instance == this) s_instance = nullptr;
}

AdManager::~AdManager() { *self_ = nullptr; }

void AdManager::RequestInterstitial() {
    AdEvents events;
    events.failedToLoad = Guard([](AdManager& m, const std::string& why) {
        Log::Info("interstitial failed to load: {}", why);
        m.ReRequestInterstitial();
    });
    events.closed = Guard([](AdManager& m) { m.ReRequestInterstitial(); });
    engine().ads().RequestInterstitial(Android_Interstitial, std::move(events));
}

// The network answers on a later frame, so asking again at once cannot spin
// within a frame.
void AdManager::ReRequestInterstitial() {
    engine().ads().DestroyInterstitial();
    RequestInterstitial();
}

void AdManager::ShowInter() {
    IAdService& ads = engine().ads();
    if (ads.IsInterstitialLoaded()) ads.ShowInterstitial();
}

void AdManager::RequestBanner() {
    IAdService& ads = engine().ads();
    if (ads.HasBanner()) ads.DestroyBanner();
    const std::string& unit = DEVE_NOW != 0 ? units.bannerProduction : units.bannerTest;
    AdEvents events;
    events.loaded = [] {};
    ads.RequestBanner(unit, engine().device().ScreenSize().x, std::move(events));
}

void AdManager::ShowBN() { engine().ads().ShowBanner(); }
void AdManager::HideBN() { engine().ads().HideBanner(); }

void AdManager::ShowMV() {
    IAdService& ads = engine().ads();
    if (ads.IsRewardedLoaded()) {
        ads.ShowRewarded();
    } else if (MV_flg) {
        AdsMngInitialize_Org();
        MV_flg = false;
    }
}

void AdManager::AdsMngInitialize_Org() {
    const std::string& unit = DEVE_NOW == 0 ? units.rewardedTest : units.rewardedProduction;
    AdEvents events;
    events.loaded = Guard([](AdManager& m) {
        Log::Info("Load成功");
        m.MV_flg = true;
        m.engine().ads().ShowRewarded();
    });
    events.failedToLoad = Guard([](AdManager& m, const std::string&) {
        Log::Info("Load失敗");
        m.MV_flg = true;
    });
    events.opening = [] { Log::Info("広告開始"); };
    events.failedToShow = Guard([](AdManager& m, const std::string&) {
        Log::Info("広告失敗");
        m.MV_flg = true;
    });
    // reward_flg stays true from this event until the video closes, so a reader has to look at it
    // in between.
    events.earnedReward = Guard([](AdManager& m) { m.reward_flg = true; });
    events.closed = Guard([](AdManager& m) {
        Log::Info("広告終了");
        m.reward_flg = false;
    });
    engine().ads().LoadRewarded(unit, std::move(events));
    Log::Info("Load開始");
}

}  // namespace qv
