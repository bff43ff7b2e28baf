// The battle screen at its busiest in the window (under Xvfb or any X
// display): 30 friends hitting, 10 taps per second, skills used whenever ready,
// every floating number drawn, the field map under it. Times one whole frame
// (logic and drawing) over a minute of play: with the hero walking on the
// field (arg 0), or with the friends menu open over it (arg 1).
// SDL_RENDER_DRIVER=software picks the software renderer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "BusyBattle.h"
#include "SdlTestSupport.h"
#include "platform/Resources.h"
#include "platform/sdl/SdlBackend.h"

namespace qv::bench {
namespace {

// The SDL backend with a clock the benchmark steps: frames come back to back,
// so a frame's time is what it costs, not what Pace waits.
class SteppedSdl final : public IBackend {
public:
    explicit SteppedSdl(IBackend& inner) : inner_(inner) {}
    IAudio& audio() override { return inner_.audio(); }
    IDevice& device() override { return inner_.device(); }
    IAdService& ads() override { return inner_.ads(); }
    IRewardedVideo& rewardedVideo() override { return inner_.rewardedVideo(); }
    bool PumpEvents(Engine& e) override { return inner_.PumpEvents(e); }
    void Present(Engine& e) override { inner_.Present(e); }
    double Now() override { return now; }
    void Pace(int) override {}
    double now = 0;

private:
    IBackend& inner_;
};

void BM_SdlBusyBattle(benchmark::State& state) {
    if (const std::string why = test::EnsureXDisplay(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    test::UseDummyAudio();
    FileResources resources(DefaultResourceRoots());
    SdlOptions o;
    o.resources = &resources;
    o.hidden = true;
    auto sdl = SdlBackend::Create(o);
    if (!sdl) {
        state.SkipWithError("the SDL backend did not start");
        return;
    }
    constexpr int kFrames = 48 * 60;
    std::vector<double> frameUs;
    frameUs.reserve(kFrames);
    for (auto _ : state) {
        SteppedSdl backend(*sdl);
        BusyBattle battle(backend, backend.now, "sdl");
        if (!battle.Enter()) {
            state.SkipWithError("the battle never started");
            return;
        }
        if (state.range(0) == 0) {
            battle.WalkHero();
        } else {
            battle.game().engine().Press("BattleCanvas/Footer/FooterBar/Tabs/Tab1/Button");
        }
        for (int i = 0; i < 48 * 2; ++i) battle.Frame();  // sprites and glyphs load once
        for (int i = 0; i < kFrames; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            battle.Frame();
            frameUs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    std::vector<double> sorted = frameUs;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double v : frameUs) sum += v;
    state.counters["frame_mean_ms"] = sum / static_cast<double>(frameUs.size()) / 1000;
    state.counters["frame_p99_ms"] = sorted[static_cast<size_t>(static_cast<double>(sorted.size()) * 0.99)] / 1000;
    state.counters["frame_max_ms"] = sorted.back() / 1000;
    state.SetLabel(sdl->Stats().rendererName);
}
BENCHMARK(BM_SdlBusyBattle)->ArgName("menu")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv::bench

BENCHMARK_MAIN();
