/*
 * Runs an engine on the real SDL backend with a hidden window and reads its captures back as
 * pixels. SetUp skips the test without an X display, otherwise it makes a folder per process. Boot
 * must come before Canvas, Frame or Capture, which use the engine and backend it creates.
 */
#include "SdlFixture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <ostream>

#include "SdlTestSupport.h"

namespace qv::test {
namespace fs = std::filesystem;

std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

Png::Png(const std::string& file) {
    if (SDL_Surface* raw = IMG_Load(file.c_str())) {
        // RGBA32 means bytes in the order R, G, B, A on any byte order, which At relies on.
        surface_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
    }
}
Png::~Png() {
    if (surface_) SDL_FreeSurface(surface_);
}
int Png::width() const { return surface_ ? surface_->w : 0; }
int Png::height() const { return surface_ ? surface_->h : 0; }
Rgba Png::At(int x, int y) const {
    // A missing picture or a point outside it gives -1s, which equal no real pixel since channels
    // are 0 to 255.
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {-1, -1, -1, -1};
    // Rows are pitch bytes apart, which can be more than width * 4.
    const auto* p = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}
int Png::Count(int x, int y, int w, int h, bool (*pred)(Rgba)) const {
    int n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) n += pred(At(i, j));
    return n;
}

void SdlFixture::SetUp() {
    const std::string why = EnsureXDisplay();
    if (!why.empty()) GTEST_SKIP() << "SDL backend not tested: " << why;
    UseDummyAudio();
    outDir = fs::temp_directory_path() / ("qv-sdl-out-" + std::to_string(getpid()));
    fs::create_directories(outDir);
}

void SdlFixture::Boot(int w, int h) {
    resources = std::make_unique<FileResources>(std::vector<fs::path>{SdlTestAssets()});
    prefs = std::make_unique<FilePreferenceStore>(outDir / "prefs");
    SdlOptions o;
    o.resources = resources.get();
    o.hidden = true;
    o.windowWidth = w;
    o.windowHeight = h;
    o.dataDir = outDir.string();
    backend = SdlBackend::Create(o);
    ASSERT_NE(backend, nullptr);
    engine = std::make_unique<Engine>(Services{*resources, *prefs, backend->audio(), http, backend->device(),
                                               backend->ads(), backend->rewardedVideo(), physics},
                                      7);
    // The old node belonged to the previous engine, so Canvas must add a new one.
    canvas_ = nullptr;
}

void SdlFixture::TearDown() {
    // The engine uses the backend's audio, device and ads, so it goes first.
    engine.reset();
    backend.reset();
    // QV_KEEP_CAPTURES=1 keeps the pictures for a look.
    std::error_code ec;
    // outDir is still empty when SetUp skipped; the error code keeps a failed removal from
    // throwing.
    if (!outDir.empty() && !std::getenv("QV_KEEP_CAPTURES")) fs::remove_all(outDir, ec);
}

Node& SdlFixture::Canvas() {
    if (!canvas_) {
        canvas_ = &engine->scenes().Persistent().AddChild("Canvas");
        canvas_->size = {900, 1600};
    }
    return *canvas_;
}

void SdlFixture::Frame() {
    engine->Frame(1.0f / 48, backend->Now());
    backend->Present(*engine);
}

std::string SdlFixture::Capture(const std::string& name) {
    const std::string file = (outDir / name).string();
    // A capture left from before must not pass for the new one.
    fs::remove(file);
    // Requested before the frame, so that presenting it can fulfil the request.
    backend->device().CaptureScreen(file);
    Frame();
    return file;
}

}  // namespace qv::test

// The X and GL drivers that SDL loads with dlopen keep allocations until exit
// and are unloaded by then, so the leak checker cannot tell them from ours:
// in the sanitizer build this suite checks memory errors but not leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
