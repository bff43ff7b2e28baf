// Boots the whole game on the headless backend.
#include <gtest/gtest.h>

#include <set>

#include "GameDriver.h"
#include "online/BackendMaster.h"

namespace qv {
namespace {

using test::GameDriver;

TEST(TitleScenario, StartButtonFetchesTheRecordThenOpensTheBattleScene) {
    // Proves the path from the first screen to the battle scene with the server
    // unreachable: the title shows its name, a new installation has its user id,
    // and the start button (pressed through the hit test) shows the loading
    // cover, asks for the player's record and, failing, still opens "Load".
    GameDriver g("qv-game-", "title");
    Engine& e = g.engine();
    g.Frames(1);
    EXPECT_EQ(e.scenes().ActiveScene(), "Title");
    ASSERT_NE(e.Find("TitleCanvas/TitleText"), nullptr);
    EXPECT_EQ(e.Find("TitleCanvas/TitleText")->text->content, "Quorvane");
    EXPECT_EQ(SaveData::Instance().userId.size(), 12u);

    ASSERT_TRUE(e.Press("TitleCanvas/StartButton"));
    g.Frames(1);
    EXPECT_TRUE(e.Find("TitleCanvas/LoadCanvas")->ActiveSelf());
    ASSERT_EQ(g.http.Requests().size(), 1u);
    EXPECT_NE(g.http.Requests()[0].url.find("/Brellik_Android/mydata_get.php?uid="), std::string::npos);
    EXPECT_FALSE(e.scenes().IsLoaded("Load"));
    g.Frames(2);
    EXPECT_TRUE(e.scenes().IsLoaded("Load"));
    EXPECT_FALSE(BackendMaster::Instance()->client().isServerDataGot);
}

TEST(TitleScenario, AnsweredStartFetchSetsTheGameClockFromTheServer) {
    GameDriver g("qv-game-", "title-online");
    g.http.SetHandler([](const FakeHttpClient::Request&) {
        HttpResponse r;
        r.status = 200;
        r.body = R"([{"uid":"abcdefghijkl","name":"HERO","nowtime":1766000000}])";
        return r;
    });
    Engine& e = g.engine();
    g.Frames(1);
    ASSERT_TRUE(e.Press("TitleCanvas/StartButton"));
    g.Frames(3);
    EXPECT_TRUE(e.scenes().IsLoaded("Load"));
    EXPECT_TRUE(BackendMaster::Instance()->client().isServerDataGot);
    EXPECT_EQ(GameClock::nowtime, 1766000000);
}

TEST(TitleScenario, WhileTheServerIsSilentTheCoverShowsTheTitleAndATurningSpinner) {
    // The window does not wait inside a frame: a server that never answers
    // leaves the player on the loading cover, which must read as loading.
    class Silent final : public IHttpClient {
    public:
        void Get(const std::string&, HttpCallback) override { ++asked; }
        void PostForm(const std::string&, const FormFields&, HttpCallback) override { ++asked; }
        void Poll() override {}
        size_t InFlight() const override { return static_cast<size_t>(asked); }
        int asked = 0;
    } silent;
    const auto dir = std::filesystem::temp_directory_path() / ("qv-game-silent-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        HeadlessBackend backend;
        GameConfig config;
        config.dataDir = dir;
        config.language = "ko";
        config.serverUrl = "http://game.test";
        config.waitForStartFetch = false;
        Game game(config, backend, silent);
        game.Boot();
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) {
                backend.now += test::kDt;
                game.Step(test::kDt);
            }
        };
        Engine& e = game.engine();
        frames(1);
        ASSERT_TRUE(e.Press("TitleCanvas/StartButton"));
        frames(1);
        EXPECT_EQ(silent.asked, 1);
        Node* cover = e.Find("TitleCanvas/LoadCanvas");
        ASSERT_TRUE(cover && cover->ActiveInHierarchy());
        EXPECT_EQ(e.Find("TitleCanvas/LoadCanvas/TitleText")->text->content, "Quorvane");
        EXPECT_EQ(e.Find("TitleCanvas/LoadCanvas/Text")->text->content, "로딩 중...");
        Node* spinner = e.Find("TitleCanvas/LoadCanvas/Spinner");
        ASSERT_TRUE(spinner && spinner->image);
        std::set<std::string> seen;
        std::string last = spinner->image->sprite;
        int changes = 0;
        for (int i = 0; i < 48 * 2; ++i) {
            frames(1);
            seen.insert(spinner->image->sprite);
            changes += spinner->image->sprite != last;
            last = spinner->image->sprite;
        }
        EXPECT_EQ(seen.size(), 8u) << "every frame of the ring shows";
        EXPECT_GE(changes, 16) << "it keeps turning";
        EXPECT_EQ(e.HitTest(e.Find("TitleCanvas/StartButton")->WorldRect().Center()), cover)
            << "the cover takes the touches meant for the title";
        EXPECT_FALSE(e.scenes().IsLoaded("Load"));
    }
    std::filesystem::remove_all(dir);
}

TEST(TitleScenario, PrivacyPanelOpensAndCloses) {
    GameDriver g("qv-game-", "prapori");
    Engine& e = g.engine();
    g.Frames(1);
    ASSERT_TRUE(e.Press("TitleCanvas/PraporiButton"));
    g.Frames(1);
    EXPECT_TRUE(e.Find("TitleCanvas/PraporiPanel")->ActiveSelf());
    // The open panel covers the start button.
    EXPECT_FALSE(e.Press("TitleCanvas/StartButton"));
    ASSERT_TRUE(e.Press("TitleCanvas/PraporiPanel/CloseButton"));
    g.Frames(1);
    EXPECT_FALSE(e.Find("TitleCanvas/PraporiPanel")->ActiveSelf());
}

}  // namespace
}  // namespace qv
