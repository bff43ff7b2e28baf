// A seeded headless run, as `quorvane --headless --seed N --server URL` makes
// it, against servers that differ only in how late they answer and in what
// time they tell: the run's summary must not change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>

#include "app/Autobuy.h"
#include "app/Autoplay.h"
#include "app/Game.h"
#include "online/BackendMaster.h"
#include "platform/headless/Headless.h"

namespace qv {
namespace {

// A game server stand-in that answers each request only on its
// delayPolls-th poll (the frame loop polls once a frame: 144 polls are three
// seconds of frames) and gives the player a record carrying `nowtime`.
class SlowServer final : public IHttpClient {
public:
    SlowServer(int delayPolls, std::int64_t nowtime) : delay_(delayPolls), nowtime_(nowtime) {}

    void Get(const std::string& url, HttpCallback done) override { queue_.push_back({url, std::move(done), delay_}); }
    void PostForm(const std::string& url, const FormFields&, HttpCallback done) override {
        queue_.push_back({url, std::move(done), delay_});
    }
    void Poll() override {
        std::deque<Pending> due;
        for (auto it = queue_.begin(); it != queue_.end();) {
            if (--it->pollsLeft <= 0) {
                due.push_back(std::move(*it));
                it = queue_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& p : due) {
            HttpResponse res;
            res.status = 200;
            if (p.url.find("mydata_get") != std::string::npos)
                res.body = R"([{"uid":"abcdefghijkl","name":"HERO","tenseicount":"0","nowtime":)" +
                           std::to_string(nowtime_) + "}]";
            else
                res.body = "null";
            if (p.done) p.done(res);
        }
    }
    size_t InFlight() const override { return queue_.size(); }

private:
    struct Pending {
        std::string url;
        HttpCallback done;
        int pollsLeft;
    };
    int delay_;
    std::int64_t nowtime_;
    std::deque<Pending> queue_;
};

// The headless loop of the game binary with --autobuy: seeded, scripted
// play, a fresh data dir, `seconds` of game time at 48 frames a second; returns the summary line.
std::string SeededRun(int delayPolls, std::int64_t nowtime, double seconds) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("qv-headless-run-" + std::to_string(delayPolls) + "-" + std::to_string(nowtime) + "-" +
                      std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::string summary;
    {
        HeadlessBackend backend;
        SlowServer server(delayPolls, nowtime);
        GameConfig config;
        config.dataDir = dir;
        config.language = "en";
        config.seed = 7;
        config.serverUrl = "http://game.test";
        config.autobuy = true;
        Game game(config, backend, server);
        game.Boot();
        AutoplayOptions options;
        options.autostart = true;
        options.tapsPerSecond = 5;
        Autoplay autoplay(game.engine(), options);
        constexpr float dt = 1.0f / 48;
        for (long i = 0, frames = static_cast<long>(seconds * 48); i < frames; ++i) {
            autoplay.BeforeFrame(dt);
            backend.now += dt;
            game.Step(dt);
        }
        game.Quit();
        summary = RunSummaryJson();
    }
    std::filesystem::remove_all(dir);
    return summary;
}

TEST(HeadlessRun, TheSummaryDoesNotDependOnTheServersLatencyOrClock) {
    // The scripted player buys, uses skills (whose cool-downs count in the
    // game clock) and taps, so every path from the server's answer into play
    // is taken. Answered at once or three seconds of frames later, at two
    // server times a month apart, the same seed plays the same game.
    const std::string base = SeededRun(0, 1'766'000'000, 150);
    EXPECT_NE(base.find("\"totalTapCount\""), std::string::npos) << base;
    EXPECT_EQ(SeededRun(144, 1'766'000'000, 150), base) << "a late answer changed the run";
    EXPECT_EQ(SeededRun(0, 1'768'600'000, 150), base) << "the server's clock changed the run";
    EXPECT_EQ(SeededRun(144, 1'768'600'000, 150), base);
}

}  // namespace
}  // namespace qv
