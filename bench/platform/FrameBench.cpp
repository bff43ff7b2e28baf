// One headless frame of a busy screen: 1,000 nodes (a tenth with an updating
// component) and 200 routines waiting on timers and conditions; a long paste
// into a text input.
#include <benchmark/benchmark.h>

#include "../../tests/platform/EngineFixture.h"
#include "../ScratchDir.h"

namespace qv {
namespace {

struct Spinner : Component {
    float t = 0;
    void Update(float dt) override {
        t += dt;
        node().scale = {1.0f + 0.01f * t, 1.0f};
    }
};

Routine Waiter(const double& now, int i) {
    for (;;) {
        co_await WaitSeconds{0.25 + (i % 7) * 0.1};
        co_await WaitUntil{[&now, i] { return static_cast<int>(now * 48) % (i % 5 + 2) == 0; }};
    }
}

void BM_HeadlessFrame(benchmark::State& state) {
    const bench::ScratchDir prefs("frame");
    test::EngineFixture f({}, prefs.path());
    Node& root = f.engine.scenes().Persistent();
    for (int p = 0; p < 50; ++p) {
        Node& panel = root.AddChild("panel" + std::to_string(p));
        panel.size = {900, 32};
        panel.image.emplace();
        for (int c = 0; c < 19; ++c) {
            Node& n = panel.AddChild("item" + std::to_string(c));
            n.size = {40, 32};
            n.pos = {c * 45.0f, 0};
            if (c % 2) n.text.emplace().content = "12.3a";
            else n.button.emplace();
            if (c % 10 == 0) n.AddComponent<Spinner>();
        }
    }
    int owner;
    for (int i = 0; i < 200; ++i) f.engine.routines().Start(&owner, Waiter(f.engine.time().time, i));
    f.engine.Press("panel49/item18");
    for (auto _ : state) {
        f.Step(1);
        benchmark::DoNotOptimize(f.engine.DrawList().size());
    }
    state.counters["nodes"] = 50 * 20;
    state.counters["routines"] = static_cast<double>(f.engine.routines().Count());
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

// A paste of n three-byte characters into a text input, applied in one frame:
// the cost must grow with n, not with its square.
void BM_TextPaste(benchmark::State& state) {
    const bench::ScratchDir prefs("frame");
    test::EngineFixture f({}, prefs.path());
    Node& n = f.engine.scenes().Persistent().AddChild("Name");
    n.size = {600, 100};
    n.input.emplace().maxLength = static_cast<int>(state.range(0));
    f.engine.Press("Name");
    f.Step(1);
    std::string paste;
    for (int64_t i = 0; i < state.range(0); ++i) paste += "\xE3\x81\x82";
    for (auto _ : state) {
        n.input->text.clear();
        f.engine.PushText(paste);
        f.Step(1);
        benchmark::DoNotOptimize(n.input->text.size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_TextPaste)->RangeMultiplier(4)->Range(256, 16384)->Complexity()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
