// An hour of play by the scripted player with taps at 8 a second, headless:
// game seconds per wall-clock second (the time-scale a run achieves: the
// record's writer thread works beside the frames) and per CPU second (process
// time of every thread, the saves' system time included),
// and the game time of each pacing milestone (-1: not reached in the hour),
// for three seeds. buyer:0 runs the same taps without the player, for the
// battle's own share.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "app/Autobuy.h"
#include "app/Autoplay.h"
#include "app/Game.h"
#include "model/SaveData.h"
#include "platform/headless/Headless.h"
#include "../ScratchDir.h"

namespace {

void BM_AutobuyHour(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        {
            const qv::bench::ScratchDir dataDir("autobuy");
            qv::GameConfig config;
            config.dataDir = dataDir.path();
            config.language = "en";
            config.seed = static_cast<std::uint64_t>(state.range(2));
            qv::HeadlessBackend backend;
            qv::FakeHttpClient http;
            config.autobuy = state.range(1) != 0;
            qv::Game game(config, backend, http);
            game.Boot();
            qv::Autoplay taps(game.engine(), {false, 8.0});
            state.ResumeTiming();
            const std::clock_t cpu0 = std::clock();
            const auto wall0 = std::chrono::steady_clock::now();
            const float dt = 1.0f / 48;
            const long frames = static_cast<long>(seconds * 48);
            for (long i = 0; i < frames; ++i) {
                taps.BeforeFrame(dt);
                backend.now += dt;
                game.Step(dt);
            }
            const double cpu = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC;
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
            state.PauseTiming();
            state.counters["game_s_per_cpu_s"] = seconds / cpu;
            state.counters["game_s_per_wall_s"] = seconds / wall;
            qv::Node* n = game.engine().scenes().Persistent().ChildByName("Autobuy");
            if (auto* a = n ? n->GetComponent<qv::Autobuy>() : nullptr) {
                const auto& m = a->milestones();
                state.counters["firstStageBoss_s"] = m.firstStageBoss;
                state.counters["map0Cleared_s"] = m.map0Cleared;
                state.counters["areaBoss3_s"] = m.areaBoss3;
                state.counters["firstTensei_s"] = m.firstTensei;
            }
            const qv::SaveData& sd = qv::SaveData::Instance();
            state.counters["heroLevel"] = sd.heroLevel;
            state.counters["tensei"] = sd.preStageCount;
            state.counters["map"] = sd.nowMapNumber;
            game.Quit();
        }  // the game's teardown (the record's last write, its writer's join) stays out of the time
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AutobuyHour)
    ->ArgNames({"s", "buyer", "seed"})
    ->Args({3600, 1, 7})
    ->Args({3600, 1, 8})
    ->Args({3600, 1, 9})
    ->Args({3600, 0, 7})
    ->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
