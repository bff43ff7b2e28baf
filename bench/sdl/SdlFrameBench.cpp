// One drawn frame on the SDL backend at 900 x 1600: 500 sprites and 100
// outlined texts, either changing every frame (damage numbers) or standing
// still. Under Xvfb. SDL_RENDER_DRIVER=software picks the software renderer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "SdlTestSupport.h"
#include "platform/Engine.h"
#include "platform/headless/Headless.h"
#include "platform/sdl/SdlBackend.h"

namespace qv {
namespace {

// Member order matters here. The engine is built from the stores, the HTTP client, the physics and
// the backend's services, and the backend is given the resources. Members are destroyed in reverse
// order, so the engine goes first, then the backend, and the resources last.
struct Scene {
    std::unique_ptr<FileResources> resources;
    std::unique_ptr<FilePreferenceStore> prefs;
    FakeHttpClient http;
    NullPhysics physics;
    std::unique_ptr<SdlBackend> backend;
    std::unique_ptr<Engine> engine;
    // Not owned: these point at nodes in the engine's tree, kept so that Run can rewrite their
    // contents without looking them up. They are valid only while those nodes live.
    std::vector<Node*> texts;

    // Returns false only when the backend could not be created. In that case the engine stays
    // null, so Frame must not be called.
    bool Boot(int sprites, int textCount) {
        resources = std::make_unique<FileResources>(std::vector<std::filesystem::path>{test::SdlTestAssets()});
        prefs = std::make_unique<FilePreferenceStore>(test::SdlTestAssets() / "prefs");  // removed at exit
        SdlOptions o;
        o.resources = resources.get();
        o.hidden = true;
        backend = SdlBackend::Create(o);
        if (!backend) return false;
        engine = std::make_unique<Engine>(Services{*resources, *prefs, backend->audio(), http, backend->device(),
                                                   backend->ads(), backend->rewardedVideo(), physics},
                                          1);
        Node& canvas = engine->scenes().Persistent().AddChild("Canvas");
        canvas.size = {900, 1600};
        for (int i = 0; i < sprites; ++i) {
            Node& s = canvas.AddChild("S" + std::to_string(i));
            // Multiplying by 37 and 53 and wrapping scatters the sprites the same way on every
            // run: sprite 23 lands at x 851 % 840 = 11, y 1219.
            s.pos = {static_cast<float>((i * 37) % 840), static_cast<float>((i * 53) % 1540)};
            s.size = {64 + i % 3 * 32.0f, 64 + i % 5 * 16.0f};
            s.image = ImageWidget{};
            // Every fourth sprite is a sliced frame and the others are plain patterns, so 500
            // sprites give 125 and 375.
            s.image->sprite = i % 4 == 0 ? "Sprite/frame" : "Sprite/pattern";
            if (i % 4 == 0) s.image->slice = 10;
            s.image->color = {255, static_cast<std::uint8_t>(155 + i % 100), 255, 230};
        }
        for (int i = 0; i < textCount; ++i) {
            Node& t = canvas.AddChild("T" + std::to_string(i));
            // A grid of five columns, using integer division for the row. A hundred texts fill the
            // 900 x 1600 canvas exactly: text 99 sits at x 720, y 1520.
            t.pos = {static_cast<float>(i % 5) * 180, static_cast<float>(i / 5) * 80};
            t.size = {180, 80};
            t.text = TextWidget{};
            t.text->fontSize = 40;
            t.text->bold = true;
            t.text->outlineWidth = 3;
            t.text->outlineColor = {255, 30, 30, 255};
            t.text->content = std::to_string(i);
            texts.push_back(&t);
        }
        return true;
    }

    void Frame() {
        // The step is a fixed 1/48 s however long the frame really took, so each frame advances
        // the engine by the same amount.
        engine->Frame(1.0f / 48, backend->Now());
        backend->Present(*engine);
    }
};

void Run(benchmark::State& state, int sprites, int texts, bool changing) {
    if (const std::string why = test::EnsureXDisplay(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    test::UseDummyAudio();
    Scene scene;
    if (!scene.Boot(sprites, texts)) {
        state.SkipWithError("SDL backend did not start");
        return;
    }
    long frame = 0;
    scene.Frame();  // sprite textures load once
    for (auto _ : state) {
        if (changing) {
            ++frame;
            // The numbers differ between texts and from one frame to the next: in frame 1, text 0
            // shows 7919K and text 1 shows 112648K. Building these strings is part of the measured
            // time.
            for (size_t i = 0; i < scene.texts.size(); ++i)
                scene.texts[i]->text->content = std::to_string(frame * 7919 + static_cast<long>(i) * 104729) + "K";
        }
        scene.Frame();
    }
    state.SetLabel(scene.backend->Stats().rendererName);
}

// The budget figure: a busy battle screen.
void BM_SdlFrame_500Sprites100ChangingTexts(benchmark::State& state) { Run(state, 500, 100, true); }
// The texts keep the contents Boot gave them, 0 to 99. Set against the changing case, this shows
// what new contents cost.
void BM_SdlFrame_500Sprites100StillTexts(benchmark::State& state) { Run(state, 500, 100, false); }
// Its parts: what the sprites, the text renders and the bare frame cost.
void BM_SdlFrame_500Sprites(benchmark::State& state) { Run(state, 500, 0, false); }
void BM_SdlFrame_100ChangingTexts(benchmark::State& state) { Run(state, 0, 100, true); }
// Only the bare canvas node remains, which gives the baseline to subtract from the other figures.
void BM_SdlFrame_Empty(benchmark::State& state) { Run(state, 0, 0, false); }
BENCHMARK(BM_SdlFrame_500Sprites100ChangingTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlFrame_500Sprites100StillTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlFrame_500Sprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlFrame_100ChangingTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlFrame_Empty)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
