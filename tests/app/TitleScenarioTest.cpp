// Boots the whole game on the headless backend.
#include <gtest/gtest.h>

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
    EXPECT_TRUE(e.Find("TitleCanvas/LoadCanvas")->active);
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

TEST(TitleScenario, PrivacyPanelOpensAndCloses) {
    GameDriver g("qv-game-", "prapori");
    Engine& e = g.engine();
    g.Frames(1);
    ASSERT_TRUE(e.Press("TitleCanvas/PraporiButton"));
    g.Frames(1);
    EXPECT_TRUE(e.Find("TitleCanvas/PraporiPanel")->active);
    // The open panel covers the start button.
    EXPECT_FALSE(e.Press("TitleCanvas/StartButton"));
    ASSERT_TRUE(e.Press("TitleCanvas/PraporiPanel/CloseButton"));
    g.Frames(1);
    EXPECT_FALSE(e.Find("TitleCanvas/PraporiPanel")->active);
}

}  // namespace
}  // namespace qv
