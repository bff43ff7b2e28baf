// Boots the whole game on the headless backend.
#include <gtest/gtest.h>

#include "app/Game.h"
#include "platform/headless/Headless.h"

namespace qv {
namespace {

struct HeadlessGame {
    explicit HeadlessGame(const std::string& name) {
        config.dataDir = std::filesystem::temp_directory_path() / ("qv-game-" + name);
        std::filesystem::remove_all(config.dataDir);
        game = std::make_unique<Game>(config, backend, http);
        game->Boot();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            backend.now += 1.0 / 48;
            game->Step(1.0f / 48);
        }
    }
    GameConfig config;
    HeadlessBackend backend;
    FakeHttpClient http;
    std::unique_ptr<Game> game;
};

TEST(TitleScenario, StartButtonOpensTheBattleScene) {
    // Proves the path from the first screen to the battle scene: the title shows
    // its name, and the start button, pressed through the hit test, shows the
    // loading cover and loads "Load" in the background.
    HeadlessGame g("title");
    Engine& e = g.game->engine();
    g.Frames(1);
    EXPECT_EQ(e.scenes().ActiveScene(), "Title");
    ASSERT_NE(e.Find("TitleCanvas/TitleText"), nullptr);
    EXPECT_EQ(e.Find("TitleCanvas/TitleText")->text->content, "Quorvane");

    ASSERT_TRUE(e.Press("TitleCanvas/StartButton"));
    g.Frames(1);
    EXPECT_TRUE(e.Find("TitleCanvas/LoadCanvas")->active);
    EXPECT_FALSE(e.scenes().IsLoaded("Load"));
    ASSERT_EQ(g.backend.audioImpl.Played().size(), 1u);
    g.Frames(2);
    EXPECT_TRUE(e.scenes().IsLoaded("Load"));
    EXPECT_EQ(e.scenes().ActiveScene(), "Load");
}

TEST(TitleScenario, PrivacyPanelOpensAndCloses) {
    HeadlessGame g("prapori");
    Engine& e = g.game->engine();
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
