// The video offer played by the desktop's house video: the card's own result
// decides the pay, and the header pays it in one place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "app/Game.h"
#include "battle/Header.h"
#include "battle/MainPanel.h"
#include "model/GameClock.h"
#include "model/SaveData.h"
#include "platform/HouseAds.h"
#include "platform/headless/Headless.h"

namespace qv::test {
namespace {

// Runs the real game on a headless backend whose rewarded video is the house video, and compares
// the crystal balance before and after one viewing. The fixture owns the backend, an HTTP fake and
// the game, and moves time itself, so seconds of video pass as counted frames. The test goes from
// the title into the battle, opens the offer, then either skips the card or lets it finish.
constexpr float kFrame = 1.0f / 48;

// The headless backend with the house video in place of the scripted one.
class HouseVideoBackend final : public IBackend {
public:
    HeadlessBackend inner;
    HouseAds house;
    IAudio& audio() override { return inner.audio(); }
    IDevice& device() override { return inner.device(); }
    IAdService& ads() override { return inner.ads(); }
    IRewardedVideo& rewardedVideo() override { return house; }
    bool PumpEvents(Engine& engine) override {
        // Nothing else in this backend polls the house video, so without this call in the frame's
        // event pump it would never advance.
        house.Poll(engine);
        return inner.PumpEvents(engine);
    }
    void Present(Engine& engine) override { inner.Present(engine); }
    double Now() override { return inner.Now(); }
    // Time here is inner.now, which moves only when the fixture's Seconds adds to it.
    bool SteppedClock() const override { return true; }
    void Pace(int) override {}
};

struct HouseVideoGame {
    explicit HouseVideoGame(const std::string& name) {
        config.dataDir = std::filesystem::temp_directory_path() / ("qv-house-video-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(config.dataDir);
        config.language = "en";
        config.serverUrl = "http://game.test";  // offline: the fetches fail and the game goes on
        game = std::make_unique<Game>(config, backend, http);
        // Set after the Game is constructed, because a new game starts with its own clock state,
        // and before Boot, so booting already sees the fixed times.
        GameClock::nowtime = 1'700'000'000;
        GameClock::localNow = [] { return LocalDateTime{2024, 3, 9, 14, 5, 0}; };
        game->Boot();
        for (int& shown : SaveData::Instance().tutorialBoolIntList) shown = 1;
    }
    ~HouseVideoGame() {
        game->Quit();
        game.reset();
        std::error_code ignored;
        std::filesystem::remove_all(config.dataDir, ignored);
    }
    // Rounds to the nearest whole frame: 0.7 s is 33.6 frames and runs 34, while kFrame runs
    // exactly one. The clock moves before each step.
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 48 + 0.5); ++i) {
            backend.inner.now += kFrame;
            game->Step(kFrame);
        }
    }
    bool Press(const std::string& path) {
        const bool hit = game->engine().Press(path);
        Seconds(kFrame);
        return hit;
    }
    // Tests the condition before each frame, so one that already holds costs no time; 20 seconds
    // allows at most 960 frames.
    bool Until(const std::function<bool()>& cond, double maxSeconds) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 48) && !cond(); ++i) Seconds(kFrame);
        return cond();
    }

    // The game is built on the backend and the HTTP fake, so it is declared after them and
    // destroyed first.
    GameConfig config;
    HouseVideoBackend backend;
    FakeHttpClient http;
    std::unique_ptr<Game> game;
};

TEST(HouseVideo, AFinishedVideoPaysFiveCrystalsAndASkippedOneNothing) {
    struct Case {
        bool skip;
        int crystals;
    } cases[] = {{false, 5}, {true, 0}};
    for (const Case& c : cases) {
        HouseVideoGame g(c.skip ? "skip" : "watch");
        g.Seconds(kFrame);
        ASSERT_TRUE(g.Press("TitleCanvas/StartButton"));
        Engine& e = g.game->engine();
        ASSERT_TRUE(g.Until([&e] {
            // The cover is looked up afresh each time, as Find gives null until the battle scene
            // has built it.
            Node* cover = e.Find("BattleCanvas/TranditionPanel");
            return MainPanel::isTapEnable && cover && !cover->ActiveInHierarchy();
        }, 20));
        g.Seconds(1.1);  // the house video loads a second after the first frame
        ASSERT_TRUE(g.backend.house.IsReady(Header::kPlacement));
        const int before = SaveData::Instance().crystal;
        Header::s_header->dougaButton->SetActive(true);
        ASSERT_TRUE(g.Press("BattleCanvas/Header/DougaButton"));
        g.Seconds(0.7);  // the prompt pops in
        ASSERT_TRUE(g.Press("BattleCanvas/DougaPanelPrefab/Child/Button"));
        ASSERT_NE(g.backend.house.Card(), nullptr) << "the house video plays";
        if (c.skip) {
            g.Seconds(5);
            ASSERT_TRUE(g.Press("HouseAd/SkipButton"));
            g.Seconds(0.1);
        } else {
            // Together with the 1.2 s below this brackets the payment: none after 14 s, all five
            // crystals by about 15.2 s.
            g.Seconds(14);
            EXPECT_EQ(SaveData::Instance().crystal, before) << "not before the end";
            g.Seconds(1.2);
        }
        EXPECT_EQ(g.backend.house.Card(), nullptr);
        EXPECT_EQ(SaveData::Instance().crystal, before + c.crystals);
        EXPECT_TRUE(MainPanel::isTapEnable);
    }
}

}  // namespace
}  // namespace qv::test
