// The header: idle gold, pause and resume, the rewarded-video offer and its
// results, and the window's video stand-in.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string_view>

#include "BattleFixture.h"
#include "app/Wiring.h"
#include "battle/BattleUtil.h"
#include "battle/RewardedVideoPanel.h"
#include "services/SoundManager.h"

namespace qv::test {
namespace {

using DC = DamageCalcMaster;

TEST(IdleGold, TheTableOfTimeAway) {
    // Proves CalcHouchiGold: up to 100 s nothing (a waiting amount stays);
    // then the latest hero level's gold times min(t, 20000) / 200 + 2, a new
    // amount replacing a waiting one; collecting pays it, saves, hides the button.
    BattleGame g("houchi");
    g.EnterBattle();
    Header& h = g.header();
    const DamageSet base = g.characters().heroGoldSet;
    h.CalcHouchiGold(100);
    EXPECT_EQ(h.houchiGoldSet, DamageSet{});
    EXPECT_FALSE(g.Active("BattleCanvas/Header/GoldGetButton"));
    struct Case {
        int seconds;
        float times;
    } cases[] = {{101, 2}, {199, 2}, {200, 3}, {400, 4}, {19999, 101}, {20000, 102}, {50000, 102}};
    for (const Case& c : cases) {
        h.CalcHouchiGold(c.seconds);
        EXPECT_EQ(h.houchiGoldSet, DC::CalcBairitu(base, c.times - 1)) << c.seconds;
    }
    h.CalcHouchiGold(50);  // too short: the waiting amount stays
    EXPECT_EQ(h.houchiGoldSet, DC::CalcBairitu(base, 101));
    EXPECT_TRUE(g.Active("BattleCanvas/Header/GoldGetButton"));

    const DamageSet gold0 = g.save().goldSet, paid = h.houchiGoldSet;
    g.ClearSounds();
    ASSERT_TRUE(g.engine().Press("BattleCanvas/Header/GoldGetButton"));
    g.Frames(1);
    EXPECT_EQ(g.save().goldSet, DC::CalcPlus(gold0, paid));
    EXPECT_EQ(h.houchiGoldSet, DamageSet{});
    EXPECT_FALSE(g.Active("BattleCanvas/Header/GoldGetButton"));
    EXPECT_EQ(g.Played("Sound/LongSE/0"), 1);
    const auto stored = SaveData::FromStoredText(*g.game->prefs().GetString("SaveData"), nullptr);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->goldSet, g.save().goldSet);
}

TEST(IdleGold, AStartAfterAQuitOffersTheTimeAwayButANewRecordHasNone) {
    // Proves the header's start: with the server record fetched, the time
    // since the last quit (stored as oldPlayTime) is offered as idle gold;
    // a new record, never paused or closed, is offered nothing.
    BattleGame g("houchistart");
    struct Fetched final : BattleQueries {
        bool ServerDataGot() const override { return true; }
        bool PvpFightRunning() const override { return false; }
    } fetched;
    g.game->wiring().battleWired.Connect([&fetched](CommonCanvas& cc) { cc.queries = &fetched; });
    g.EnterBattle();
    EXPECT_EQ(g.header().houchiGoldSet, DamageSet{});
    g.Seconds(10);
    const int quitAt = kServerTime + static_cast<int>(g.engine().time().realtimeSinceStartup);
    g.Restart(10 + 400);
    EXPECT_EQ(g.save().oldPlayTime, quitAt);
    // This time the start fetch is answered, with the server's clock.
    g.http.SetHandler([](const FakeHttpClient::Request&) {
        HttpResponse r;
        r.status = 200;
        r.body = R"([{"uid":"abcdefghijkl","name":"HERO","nowtime":)" + std::to_string(kServerTime + 410) + "}]";
        return r;
    });
    g.EnterBattle();
    EXPECT_EQ(g.header().houchiGoldSet, DC::CalcBairitu(g.characters().heroGoldSet, 3));
    EXPECT_TRUE(g.Active("BattleCanvas/Header/GoldGetButton"));
}

TEST(PauseResume, TimeAwayPaysIdleGoldAndShortensWaitingSkills) {
    // Proves pause and resume: the pause stores oldPlayTime on the game clock
    // and saves; 100 s away pay no idle gold but take 100 s off a waiting
    // skill; 250 s away pay three times the latest level's gold; the record
    // is posted to the server on resume.
    BattleGame g("pause");
    int posts = 0;
    // Counts what the wiring posts on: the scene start and each return.
    Connections probes;
    g.game->wiring().battleWired.Connect([&](CommonCanvas& cc) {
        probes.Add(cc.events.sceneStarted.ConnectScoped([&posts] { ++posts; }));
        probes.Add(cc.events.resumed.ConnectScoped([&posts] { ++posts; }));
    });
    g.EnterBattle();
    ASSERT_EQ(posts, 1);  // the scene start posts once
    Skill& s = g.skills().skillList[0];
    g.skills().SkillUse(0);
    ASSERT_TRUE(g.StepUntil([&] { return s.isWaiting; }, 31));
    const float wait = s.waitTimer;
    const double pausedAt = g.engine().time().realtimeSinceStartup;
    g.engine().SetPaused(true);
    EXPECT_EQ(g.save().oldPlayTime, kServerTime + static_cast<int>(pausedAt));
    const auto stored = SaveData::FromStoredText(*g.game->prefs().GetString("SaveData"), nullptr);
    EXPECT_EQ(stored->oldPlayTime, g.save().oldPlayTime);
    g.backend->now += 100;  // the app is away; no frame runs
    g.engine().SetPaused(false);
    g.Frames(1);
    EXPECT_EQ(g.header().houchiGoldSet, DamageSet{});
    EXPECT_NEAR(s.waitTimer, wait - 100, 0.1f);
    EXPECT_EQ(posts, 2);

    g.engine().SetPaused(true);
    g.backend->now += 250;
    g.engine().SetPaused(false);
    g.Frames(1);
    EXPECT_EQ(g.header().houchiGoldSet, DC::CalcBairitu(g.characters().heroGoldSet, 2));
}

TEST(Video, TheOfferComesAfterThreeHundredSecondsWhenAVideoIsReady) {
    // Proves the offer timer: no offer before 300 s of header time; at 300 s
    // the button shows with long effect 6 and the timer then stands still;
    // with no video ready nothing is offered and the next check is 400-1000 s on.
    {
    BattleGame g("offer");
    g.EnterBattle();
    g.panel().maxD = g.panel().d = DamageSet(20, 1);
    Header& h = g.header();
    g.Seconds(299 - g.engine().time().time);
    EXPECT_FALSE(g.Active("BattleCanvas/Header/DougaButton"));
    g.ClearSounds();
    g.Seconds(1.1);
    EXPECT_TRUE(g.Active("BattleCanvas/Header/DougaButton"));
    EXPECT_EQ(g.Played("Sound/LongSE/6"), 1);
    const float next = h.dougaTimer;
    EXPECT_GE(next, 400.0f);
    EXPECT_LE(next, 1000.0f);
    g.Seconds(5);
    EXPECT_FLOAT_EQ(h.dougaTimer, next);
    }
    BattleGame none("offernone");
    none.backend->adsImpl.videoReady = false;
    none.EnterBattle();
    none.Seconds(301);
    EXPECT_FALSE(none.Active("BattleCanvas/Header/DougaButton"));
    EXPECT_GE(none.header().dougaTimer, 390.0f);
}

TEST(Video, OnlyAFinishedVideoPaysButEveryResultGivesTapsAndMusicBack) {
    // Proves the offer through its buttons: the prompt hides the header's
    // button; "watch" stops the music and blocks taps; a finished video pays
    // 5 crystals and saves, a skipped or failed one pays nothing; each result
    // restores portrait, taps and the music; the background closes the prompt
    // after 1 s. A value outside the three results changes nothing.
    using R = IRewardedVideo::Result;
    struct Case {
        R result;
        int crystals;
    } cases[] = {{R::Finished, 5}, {R::Skipped, 0}, {R::Failed, 0}};
    for (const Case& c : cases) {
        BattleGame g("video");
        g.backend->adsImpl.videoResult = c.result;
        g.EnterBattle();
        Engine& e = g.engine();
        g.header().dougaButton->SetActive(true);
        ASSERT_TRUE(e.Press("BattleCanvas/Header/DougaButton"));
        g.Frames(1);
        ASSERT_TRUE(g.Active("BattleCanvas/DougaPanelPrefab"));
        EXPECT_FALSE(g.Active("BattleCanvas/Header/DougaButton"));
        g.Seconds(0.7);  // the prompt pops in
        g.backend->deviceImpl.orientation = IDevice::Orientation::Landscape;
        g.ClearSounds();
        const int bgm = SoundManager::Instance()->nowBGMNumber;
        ASSERT_TRUE(e.Press("BattleCanvas/DougaPanelPrefab/Child/Button"));
        g.Frames(1);
        EXPECT_EQ(g.save().crystal, c.crystals);
        EXPECT_TRUE(MainPanel::isTapEnable);
        EXPECT_EQ(g.backend->deviceImpl.orientation, IDevice::Orientation::Portrait);
        EXPECT_EQ(g.Played("Sound/BGM/" + std::to_string(bgm)), 1);
        EXPECT_FALSE(e.Press("BattleCanvas/Header/DougaButton"));  // covered and hidden
        g.Seconds(0.5);
        g.TouchAt({40, 1400});  // the dimmed background, outside the prompt
        g.Frames(1);
        EXPECT_EQ(e.Find("BattleCanvas/DougaPanelPrefab"), nullptr);
        EXPECT_EQ(g.save().crystal, c.crystals);
    }
    BattleGame g("videoother");
    g.EnterBattle();
    MainPanel::isTapEnable = false;
    g.header().HandleShowResult(3);
    EXPECT_FALSE(MainPanel::isTapEnable);
    EXPECT_EQ(g.save().crystal, 0);
}

TEST(Video, TheWindowsVideoPanelCountsDownOrIsClosed) {
    // Proves the local rewarded-video stand-in: watched to the end it reports
    // finished, its close button reports skipped, and a second request while
    // one shows fails at once.
    BattleGame g("videopanel");
    g.EnterBattle();
    LocalRewardedVideo video(2.0f);
    EXPECT_FALSE(video.IsReady(Header::kPlacement));  // no engine yet
    video.Attach(&g.engine());
    ASSERT_TRUE(video.IsReady(Header::kPlacement));
    std::vector<IRewardedVideo::Result> results;
    auto record = [&results](IRewardedVideo::Result r) { results.push_back(r); };
    video.Show(Header::kPlacement, record);
    EXPECT_TRUE(g.Active("VideoPanel"));
    EXPECT_EQ(g.Text("VideoPanel/Screen/Countdown"), "2");
    video.Show(Header::kPlacement, record);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], IRewardedVideo::Result::Failed);
    g.Seconds(1.9);
    EXPECT_EQ(results.size(), 1u);
    g.Seconds(0.2);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1], IRewardedVideo::Result::Finished);
    g.Frames(1);
    EXPECT_EQ(g.engine().Find("VideoPanel"), nullptr);

    video.Show(Header::kPlacement, record);
    g.Frames(1);
    ASSERT_TRUE(g.engine().Press("VideoPanel/CloseButton"));
    g.Frames(1);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[2], IRewardedVideo::Result::Skipped);
}

TEST(HeaderDisplay, TextsAndTheMapNameFont) {
    // Proves the display operations' formats and that the map name switches to
    // the default font for Chinese and Korean and keeps it afterwards.
    BattleGame g("display");
    g.EnterBattle();
    Header& h = g.header();
    h.SetEnemyHpBar(0.25f, "12.5 K");
    EXPECT_EQ(g.Text("BattleCanvas/Header/HpBarBG/EnemyHpText"), "12.5 K HP");
    EXPECT_FLOAT_EQ(h.enemyHpBar->image->fillAmount, 0.25f);
    h.SetTimeBar(0.5f, 4.256f);
    EXPECT_EQ(g.Text("BattleCanvas/Header/TimeBG/TimeText"), "4.26");
    // The seconds carry their unit right after them, read as one text "4.26s":
    // the number ends where the "s" begins, whatever its width.
    const Node* seconds = g.engine().Find("BattleCanvas/Header/TimeBG/TimeText");
    const Node* unit = g.engine().Find("BattleCanvas/Header/TimeBG/TimeUnitText");
    ASSERT_TRUE(seconds && unit && unit->text);
    EXPECT_EQ(unit->text->content, "s");
    EXPECT_TRUE(unit->ActiveSelf());
    EXPECT_EQ(seconds->text->align, TextWidget::Align::Right);
    EXPECT_EQ(unit->text->align, TextWidget::Align::Left);
    EXPECT_NEAR(unit->WorldRect().x, seconds->WorldRect().x + seconds->WorldRect().w, 6.0f);
    EXPECT_FALSE(h.mapNameUsesDefaultFont);
    CommonCanvas::LOCALIZE_NUMBER = 3;
    h.SetMapNameText("x");
    CommonCanvas::LOCALIZE_NUMBER = 1;
    h.SetMapNameText("y");
    EXPECT_TRUE(h.mapNameUsesDefaultFont);
    EXPECT_EQ(g.Text("BattleCanvas/Header/MapNameText"), "y");
}

TEST(HeaderDisplay, TwoDecimalsWritesWhatPrintfWrites) {
    // The boss clocks' seconds: rounded from the float's exact value, halves
    // to even (0.125 and 0.375 are exact halves), the sign kept on what rounds
    // to zero, and the values beyond the integer route handed on.
    const float cases[] = {0.0f,     -0.0f,   0.125f,   0.375f, 0.005f,  2.675f,     9.995f,  29.979166f,
                           -0.001f,  -0.005f, -0.0104f, -12.5f, 59.999f, 99999.99f, 1e13f,   3e15f,
                           -3.4e38f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (const float v : cases) {
        char buf[48];
        char want[64];
        std::snprintf(want, sizeof want, "%.2f", static_cast<double>(v));
        EXPECT_EQ(battle::TwoDecimals(v, buf), std::string_view(want)) << want;
    }
}

}  // namespace
}  // namespace qv::test
