// The ad manager's cycles on the scripted ads, and the desktop's house ads.
#include <gtest/gtest.h>

#include "../platform/EngineFixture.h"
#include "platform/HouseAds.h"
#include "services/AdManager.h"

namespace qv {
namespace {

// Frames as the game runs them: the backend's event pump (which delivers the
// ads' answers), then the engine's frame.
struct AdFixture : ServicesState, test::EngineFixture {
    HeadlessAds& ads = backend.adsImpl;
    AdManager& Add(const char* name = "BattleCanvas") {
        return engine.scenes().Persistent().AddChild(name).AddComponent<AdManager>();
    }
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) {
            backend.PumpEvents(engine);
            Step(1, dt);
        }
    }
};

TEST(AdManager, ALostFightBeforeTheInterstitialLoadedShowsNothingAndTheRequestRuns) {
    AdFixture f;
    f.ads.loadSeconds = 2;
    AdManager& m = f.Add();
    f.Frames(1);
    ASSERT_EQ(f.ads.interstitialRequests, 1);
    EXPECT_EQ(f.ads.interstitialUnit, m.Android_Interstitial);
    m.ShowInter();
    EXPECT_EQ(f.ads.interstitialsShown, 0);
    EXPECT_FALSE(f.ads.IsInterstitialLoaded()) << "the load is still on its way";
    f.Frames(150);  // 2.5 s: loaded
    EXPECT_EQ(f.ads.interstitialRequests, 1) << "a pending request is not asked again";
    m.ShowInter();
    EXPECT_EQ(f.ads.interstitialsShown, 1);
    m.ShowInter();  // shown once: nothing is loaded until the next one comes
    EXPECT_EQ(f.ads.interstitialsShown, 1);
    f.Frames(1);  // closed: a fresh one is asked for at once
    EXPECT_EQ(f.ads.interstitialRequests, 2);
    EXPECT_FALSE(f.ads.IsInterstitialLoaded());
}

TEST(AdManager, AFailedLoadAsksAgainOnTheNextFrameNeverInTheSame) {
    AdFixture f;
    f.ads.failLoads = true;
    f.Add();
    f.Frames(1);
    ASSERT_EQ(f.ads.interstitialRequests, 1);
    for (int frame = 2; frame <= 5; ++frame) {
        f.Frames(1);
        EXPECT_EQ(f.ads.interstitialRequests, frame) << "one new request per failure, one failure per frame";
    }
    f.ads.failLoads = false;
    f.Frames(2);
    EXPECT_TRUE(f.ads.IsInterstitialLoaded());
    EXPECT_EQ(f.ads.interstitialRequests, 5) << "the request of the last failure loaded";
}

TEST(AdManager, ASecondManagerRemovesItself) {
    AdFixture f;
    AdManager& first = f.Add("Root1");
    f.Frames(1);
    f.Add("Root2");
    f.Frames(1);
    EXPECT_EQ(AdManager::Instance(), &first);
    EXPECT_EQ(f.engine.Find("Root2"), nullptr);
    EXPECT_EQ(f.ads.interstitialRequests, 1) << "the second one asked for nothing";
    EXPECT_TRUE(f.ads.initialized);
}

TEST(AdManager, DeveNowPicksProductionOrTestUnits) {
    struct Case {
        int deveNow;
        std::string banner, rewarded;
    } cases[] = {{1, AdUnits{}.bannerProduction, ""}, {0, kTestBannerUnit, kTestRewardedUnit}};
    for (const Case& c : cases) {
        AdFixture f;
        AdManager& m = f.Add();
        m.DEVE_NOW = c.deveNow;
        f.Frames(1);
        m.RequestBanner();
        m.ShowMV();
        EXPECT_EQ(f.ads.bannerUnit, c.banner);
        EXPECT_EQ(f.ads.rewardedUnit, c.rewarded);
        EXPECT_EQ(f.ads.interstitialUnit, m.Android_Interstitial) << "the interstitial unit is the same for both";
    }
}

TEST(AdManager, TheRewardedFlowAsksOnceShowsWhenLoadedAndClearsTheRewardOnClose) {
    AdFixture f;
    AdManager& m = f.Add();
    m.DEVE_NOW = 0;
    f.ads.loadSeconds = 1;
    f.Frames(1);
    m.ShowMV();
    EXPECT_FALSE(m.MV_flg);
    const std::string unit = f.ads.rewardedUnit;
    f.ads.rewardedUnit.clear();
    m.ShowMV();  // still loading: no second request
    EXPECT_TRUE(f.ads.rewardedUnit.empty());
    f.Frames(70);
    EXPECT_EQ(unit, kTestRewardedUnit);
    EXPECT_TRUE(m.MV_flg);
    EXPECT_EQ(f.ads.rewardedShown, 1) << "shown as soon as it loaded";
    EXPECT_FALSE(m.reward_flg) << "earned, then closed: cleared again";

    // A failed load leaves nothing but the permission to ask again.
    f.ads.failLoads = true;
    m.ShowMV();
    f.Frames(70);
    EXPECT_TRUE(m.MV_flg);
    EXPECT_EQ(f.ads.rewardedShown, 1);
}

TEST(AdManager, ALoadedSceneShowsAHiddenBanner) {
    AdFixture f;
    f.engine.scenes().Register("Next", [](Node&) {});
    AdManager& m = f.Add();
    f.Frames(1);
    f.engine.scenes().LoadScene("Next");
    f.Frames(2);
    EXPECT_FALSE(f.ads.bannerVisible) << "no banner, nothing to show";
    m.RequestBanner();
    f.Frames(1);
    m.HideBN();
    f.engine.scenes().LoadScene("Next");
    f.Frames(2);
    EXPECT_TRUE(f.ads.bannerVisible);
}

// --- house ads ---

// An engine whose ad services are the house ads, as on the desktop.
struct HouseFixture : ServicesState {
    HeadlessBackend backend;
    FakeHttpClient http;
    FileResources resources{DefaultResourceRoots()};
    FilePreferenceStore prefs{std::filesystem::temp_directory_path() / ("qv-house-ads-" + std::to_string(::getpid()))};
    NullPhysics physics;
    HouseAds house;
    Engine engine{Services{resources, prefs, backend.audioImpl, http, backend.deviceImpl, house, house, physics}, 7};
    std::vector<std::string> events;
    AdEvents Record(const std::string& who) {
        AdEvents e;
        e.loaded = [this, who] { events.push_back(who + " loaded"); };
        e.failedToLoad = [this, who](const std::string&) { events.push_back(who + " failed"); };
        e.opening = [this, who] { events.push_back(who + " opening"); };
        e.failedToShow = [this, who](const std::string&) { events.push_back(who + " failedToShow"); };
        e.earnedReward = [this, who] { events.push_back(who + " earned"); };
        e.closed = [this, who] { events.push_back(who + " closed"); };
        return e;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            house.Poll(engine);
            backend.now += 1.0 / 60;
            engine.Frame(1.0f / 60, backend.now);
        }
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
    bool Active(const std::string& path) {
        Node* n = engine.Find(path);
        return n && n->ActiveInHierarchy();
    }
    std::string Text(const std::string& path) {
        Node* n = engine.Find(path);
        return n && n->text ? n->text->content : "<none>";
    }
};

TEST(HouseAds, AnInterstitialLoadsASecondLaterAndClosesOnlyAfterThreeSeconds) {
    HouseFixture f;
    f.Frames(1);
    f.house.SetLanguage("en");
    f.house.RequestInterstitial(kTestInterstitialUnit, f.Record("inter"));
    f.Frames(1);
    EXPECT_FALSE(f.house.IsInterstitialLoaded()) << "no answer within the frame";
    f.Seconds(1.1);
    ASSERT_TRUE(f.house.IsInterstitialLoaded());
    EXPECT_EQ(f.events, (std::vector<std::string>{"inter loaded"}));
    f.house.ShowInterstitial();
    f.Frames(1);
    ASSERT_NE(f.house.Card(), nullptr);
    EXPECT_TRUE(f.Active("HouseAd/TestMark"));
    EXPECT_EQ(f.Text("HouseAd/TestMark/Text"), "TEST");
    EXPECT_EQ(f.Text("HouseAd/Card/Title"), "From the developers");
    EXPECT_EQ(f.Text("HouseAd/Card/Message").rfind("Tip: ", 0), 0u);
    EXPECT_FALSE(f.engine.Press("HouseAd/CloseButton")) << "not closable yet";
    f.Seconds(2);
    EXPECT_FALSE(f.Active("HouseAd/CloseButton"));
    f.Seconds(1.1);
    ASSERT_TRUE(f.engine.Press("HouseAd/CloseButton"));
    f.Frames(1);
    EXPECT_EQ(f.house.Card(), nullptr);
    EXPECT_EQ(f.events.back(), "inter loaded") << "the close comes on a later frame";
    f.Frames(1);
    EXPECT_EQ(f.events.back(), "inter closed");
    EXPECT_EQ(f.house.InterstitialsShown(), 1);
}

TEST(HouseAds, AProductionCardIsNotMarkedAndFailingLoadsNeverLoad) {
    HouseFixture f;
    f.Frames(1);
    f.house.RequestInterstitial("house-interstitial", f.Record("inter"));
    f.Seconds(1.1);
    f.house.ShowInterstitial();
    f.Frames(1);
    EXPECT_FALSE(f.Active("HouseAd/TestMark"));
    EXPECT_EQ(f.Text("HouseAd/Card/Title"), "開発チームより") << "Japanese until told otherwise";

    HouseFixture g;
    g.house.options().failLoads = true;
    g.Frames(1);
    g.house.RequestInterstitial("house-interstitial", g.Record("inter"));
    g.house.LoadRewarded("", g.Record("rewarded"));
    g.Seconds(3);
    EXPECT_FALSE(g.house.IsInterstitialLoaded());
    EXPECT_FALSE(g.house.IsReady("rewardedVideo"));
    EXPECT_EQ(g.events, (std::vector<std::string>{"inter failed", "rewarded failed"}));
}

TEST(HouseAds, TheVideoCountsDownFifteenSecondsAndReportsFinishedSkippedOrFailed) {
    using R = IRewardedVideo::Result;
    HouseFixture f;
    std::vector<R> results;
    auto record = [&results](R r) { results.push_back(r); };
    f.house.Show("rewardedVideo", record);  // nothing loaded yet
    EXPECT_TRUE(results.empty()) << "never inside Show";
    f.Frames(1);
    EXPECT_EQ(results, (std::vector<R>{R::Failed}));
    f.Seconds(1.1);
    ASSERT_TRUE(f.house.IsReady("rewardedVideo"));

    f.house.Show("rewardedVideo", record);
    f.Frames(1);
    EXPECT_EQ(f.Text("HouseAd/Card/Countdown"), "15");
    EXPECT_TRUE(f.Active("HouseAd/SkipButton"));
    f.Seconds(10);
    EXPECT_EQ(f.Text("HouseAd/Card/Countdown"), "5");
    f.Seconds(5.1);
    EXPECT_EQ(results, (std::vector<R>{R::Failed, R::Finished}));
    EXPECT_EQ(f.house.Card(), nullptr);

    f.Seconds(1.1);  // the next one loads by itself
    ASSERT_TRUE(f.house.IsReady("rewardedVideo"));
    f.house.Show("rewardedVideo", record);
    f.Seconds(3);
    ASSERT_TRUE(f.engine.Press("HouseAd/SkipButton"));
    f.Frames(2);
    EXPECT_EQ(results, (std::vector<R>{R::Failed, R::Finished, R::Skipped}));
}

TEST(HouseAds, TheManagersInterstitialCycleRunsOnHouseAds) {
    // The loop the desktop runs: the card shows once loaded, and its close
    // brings the next request, which loads a second later.
    HouseFixture f;
    AdManager& m = f.engine.scenes().Persistent().AddChild("BattleCanvas").AddComponent<AdManager>();
    f.Frames(1);
    m.ShowInter();
    f.Frames(1);
    EXPECT_EQ(f.house.Card(), nullptr) << "not loaded yet: nothing shows";
    f.Seconds(1.1);
    m.ShowInter();
    f.Frames(1);
    ASSERT_NE(f.house.Card(), nullptr);
    f.Seconds(3.1);
    ASSERT_TRUE(f.engine.Press("HouseAd/CloseButton"));
    f.Frames(3);
    EXPECT_FALSE(f.house.IsInterstitialLoaded()) << "the fresh one is on its way";
    f.Seconds(1.1);
    EXPECT_TRUE(f.house.IsInterstitialLoaded());
    EXPECT_EQ(f.house.InterstitialsShown(), 1);
}

}  // namespace
}  // namespace qv
