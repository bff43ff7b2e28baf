// One simulated hour of a busy battle on the headless backend: how many
// simulated seconds one CPU second buys, and the p99 of one frame's logic.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

#include "BusyBattle.h"
#include "field/Hero.h"
#include "model/SaveData.h"

namespace qv::bench {
namespace {

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_SimulatedHour(benchmark::State& state) {
    const bool withMenus = state.range(0) != 0;
    const bool walking = state.range(0) == 2;
    constexpr int kFrames = 48 * 3600;
    std::vector<double> frameUs(kFrames);
    double cpu = 0;
    for (auto _ : state) {
        HeadlessBackend backend;
        BusyBattle battle(backend, backend.now, "hour", withMenus);
        if (!battle.Enter()) {
            state.SkipWithError("the battle never started");
            return;
        }
        if (walking) battle.WalkHero();
        double walked = 0;
        // One clock read ends a frame and starts the next, so a standing run
        // spends one read a frame on itself, inside the CPU figure. The hero's
        // way is measured only while it walks, and then the clock restarts,
        // so the frame times leave those reads out.
        const double cpu0 = CpuSeconds();
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) {
            const bool track = walking && Hero::s_hero;
            const float before = track ? Hero::s_hero->touchPoint->Position().x : 0;
            if (track) t0 = std::chrono::steady_clock::now();
            battle.Frame();
            const auto t1 = std::chrono::steady_clock::now();
            frameUs[static_cast<size_t>(i)] = std::chrono::duration<double, std::micro>(t1 - t0).count();
            t0 = t1;
            if (track && Hero::s_hero) walked += std::abs(Hero::s_hero->touchPoint->Position().x - before);
        }
        cpu = CpuSeconds() - cpu0;
        state.counters["hero_walked_units"] = walked;
        const SaveData& sd = SaveData::Instance();
        state.counters["defeats"] = sd.zakoGekihaCount + sd.rareGekihaCount + sd.superRareGekihaCount +
                                    sd.ultraRareGekihaCount + sd.bossGekihaCount;
        state.counters["taps"] = sd.totalTapCount;
    }
    std::vector<double> sorted = frameUs;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double v : frameUs) sum += v;
    state.counters["sim_s_per_cpu_s"] = 3600.0 / cpu;
    state.counters["frame_mean_us"] = sum / kFrames;
    state.counters["frame_p99_us"] = sorted[static_cast<size_t>(kFrames * 0.99)];
    state.counters["frame_max_us"] = sorted.back();
    state.counters["cpu_s"] = cpu;
}
// Arg 1: the whole game (the field map loaded, the hero standing); arg 2: the
// same with the hero walking; arg 0: without the footer menus (the battle's
// own share).
BENCHMARK(BM_SimulatedHour)->Arg(1)->Arg(2)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv::bench
BENCHMARK_MAIN();
