#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Utf8.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/SdlHelpers.h"

namespace qv {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;

// The desktop has no ad network: interstitials are counted and logged, and a
// rewarded video counts as watched. Its result comes with the next frame's
// events, never inside Show, as a real service would answer.
class DesktopAds final : public IAdService, public IRewardedVideo {
public:
    void RequestInterstitial() override {}
    bool IsInterstitialLoaded() override { return true; }
    void ShowInterstitial() override {
        ++shown;
        Log::Info("interstitial shown (desktop: no ad network)");
    }
    bool IsReady(const std::string&) override { return true; }
    void Show(const std::string& placement, std::function<void(Result)> done) override {
        Log::Info("rewarded video '{}' (desktop: counts as finished)", placement);
        pending_.push_back(std::move(done));
    }
    void Deliver() {
        auto due = std::move(pending_);
        pending_.clear();
        for (auto& done : due)
            if (done) done(Result::Finished);
    }
    int shown = 0;

private:
    std::vector<std::function<void(Result)>> pending_;
};

// Finds a focused text input among the drawn nodes.
Node* FocusedInput(Node& n) {
    if (!n.active || n.IsDestroyed()) return nullptr;
    if (n.input && n.input->focused) return &n;
    for (const auto& c : n.children())
        if (Node* f = FocusedInput(*c)) return f;
    return nullptr;
}

}  // namespace

class SdlDevice final : public IDevice {
public:
    explicit SdlDevice(SdlBackend::Impl& b) : b_(b) {}
    std::string SystemLanguage() override;
    void SetOrientation(Orientation) override {}  // the desktop window is portrait already
    Vec2 ScreenSize() override;
    void OpenUrl(const std::string& url) override;
    std::string PersistentDataPath() override;
    void CaptureScreen(const std::string& file) override;
    void Share(const std::string& text, const std::string& url, const std::string& imageFile) override {
        // The desktop has no share sheet: say what would have been shared.
        Log::Info("share (desktop: no share sheet, nothing opened): text \"{}\" url \"{}\" image \"{}\"", text, url,
                  imageFile);
    }
    void SetDisplayLanguage(const std::string& code) override;

private:
    SdlBackend::Impl& b_;
};

struct SdlBackend::Impl {
    SdlOptions opt;
    bool videoUp = false, imgUp = false, ttfUp = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* target = nullptr;  // the design screen, 900 x 1600
    std::unique_ptr<sdl::Canvas> canvas;
    sdl::AudioSystem audio;
    SdlDevice device{*this};
    DesktopAds ads;
    Uint64 start = 0;
    double frequency = 1;
    double nextFrame = 0;
    bool quit = false;
    bool mouseDown = false;
    std::optional<SDL_FingerID> finger;
    bool textInput = false;
    std::vector<std::string> captures;        // of the design screen
    std::vector<std::string> windowCaptures;  // of the whole window, bars included

    ~Impl() {
        canvas.reset();
        if (target) SDL_DestroyTexture(target);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (ttfUp) TTF_Quit();
        if (imgUp) IMG_Quit();
        audio.audio.reset();
        if (videoUp) SDL_QuitSubSystem(kSubsystems);
    }

    Vec2 ToDesign(float x, float y) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return sdl::WindowToDesign({x, y}, static_cast<float>(w), static_cast<float>(h));
    }
    // Lifts a held touch far off the screen, so that it presses nothing.
    void Release(Engine& engine) {
        if (!mouseDown && !finger) return;
        mouseDown = false;
        finger.reset();
        engine.PushTouch(Engine::TouchPhase::Up, {-1e4f, -1e4f});
    }
    void SyncTextInput();
    void HandleKey(Engine& engine, const SDL_KeyboardEvent& k, std::string& typed);
    void HandleWindow(Engine& engine, const SDL_WindowEvent& w);
    // Writes the current render target (w x h) to every file of the list, then empties it.
    void SaveTarget(std::vector<std::string>& files, int w, int h);
};

// --- device ---

std::string SdlDevice::SystemLanguage() {
    std::string lang = sdl::LanguageFromEnv([](const char* name) { return std::getenv(name); });
    if (!lang.empty()) return lang;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        if (locales[0].language) {
            lang = locales[0].language;
            if (locales[0].country) lang += std::string("_") + locales[0].country;
        }
        SDL_free(locales);
    }
    return lang.empty() ? "en" : lang;
}

Vec2 SdlDevice::ScreenSize() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(b_.renderer, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void SdlDevice::OpenUrl(const std::string& url) {
    if (!sdl::IsWebUrl(url)) {
        Log::Warn("not opened, not a web address: {}", url.substr(0, 200));
        return;
    }
    sdl::SpawnDetached(b_.opt.urlOpener, url);
}

std::string SdlDevice::PersistentDataPath() { return b_.opt.dataDir; }

void SdlDevice::CaptureScreen(const std::string& file) { b_.captures.push_back(file); }

void SdlDevice::SetDisplayLanguage(const std::string& code) { b_.canvas->SetFace(sdl::FaceForLanguage(code)); }

// --- backend ---

SdlBackend::SdlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlBackend::~SdlBackend() = default;

std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlOptions& options) {
    auto b = std::make_unique<Impl>();
    b->opt = options;
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");  // the first click on the window already taps
    SDL_SetHint("SDL_IME_SHOW_UI", "1");
    // Only SDL's render calls touch the renderer, so batching is safe, even when
    // SDL_RENDER_DRIVER names a driver (which would turn it off by default).
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    int up;
    {
        sdl::QuietStderr quiet;
        up = SDL_InitSubSystem(kSubsystems);
    }
    if (up != 0) {
        Log::Error("SDL cannot start: {}", SDL_GetError());
        return nullptr;
    }
    b->videoUp = true;
    b->imgUp = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (!b->imgUp) Log::Warn("SDL_image has no PNG support: {}", IMG_GetError());
    b->ttfUp = TTF_Init() == 0;
    if (!b->ttfUp) Log::Warn("SDL_ttf cannot start: {}", TTF_GetError());

    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options.hidden ? SDL_WINDOW_HIDDEN : 0);
    b->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 options.windowWidth, options.windowHeight, flags);
    if (!b->window) {
        Log::Error("no window: {}", SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowMinimumSize(b->window, 180, 320);
    // No vsync: Pace() holds the game's frame rate.
    b->renderer = SDL_CreateRenderer(b->window, -1, SDL_RENDERER_TARGETTEXTURE);
    if (!b->renderer) b->renderer = SDL_CreateRenderer(b->window, -1, SDL_RENDERER_SOFTWARE);
    if (!b->renderer) {
        Log::Error("no renderer: {}", SDL_GetError());
        return nullptr;
    }
    b->target = SDL_CreateTexture(b->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                  static_cast<int>(kDesignWidth), static_cast<int>(kDesignHeight));
    if (!b->target) {
        Log::Error("no 900x1600 render target: {}", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(b->target, SDL_ScaleModeLinear);
    SDL_StopTextInput();  // SDL starts it by default; it runs only while an input is focused
    b->canvas = std::make_unique<sdl::Canvas>(b->renderer, options.resources,
                                              sdl::FontFiles{options.fontRegular, options.fontBold});
    b->audio = sdl::OpenAudio(options.resources);
    b->start = SDL_GetPerformanceCounter();
    b->frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(b)));
}

IAudio& SdlBackend::audio() { return *impl_->audio.audio; }
IDevice& SdlBackend::device() { return impl_->device; }
IAdService& SdlBackend::ads() { return impl_->ads; }
IRewardedVideo& SdlBackend::rewardedVideo() { return impl_->ads; }

double SdlBackend::Now() { return (SDL_GetPerformanceCounter() - impl_->start) / impl_->frequency; }

void SdlBackend::Pace(int targetFps) {
    if (targetFps <= 0) return;
    const double period = 1.0 / targetFps;
    const double now = Now();
    // After a stall the schedule restarts instead of rushing frames to catch up.
    if (impl_->nextFrame <= 0 || now - impl_->nextFrame > period) impl_->nextFrame = now;
    impl_->nextFrame += period;
    if (const double wait = impl_->nextFrame - now; wait > 0) SDL_Delay(static_cast<Uint32>(wait * 1000));
}

void SdlBackend::Impl::SyncTextInput() {
    const auto& focus = canvas->FocusedInput();
    if (focus && !textInput) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        const Rect fit = sdl::FitDesign(static_cast<float>(w), static_cast<float>(h));
        const float s = fit.w / kDesignWidth;
        SDL_Rect r{static_cast<int>(fit.x + focus->x * s), static_cast<int>(fit.y + focus->y * s),
                   static_cast<int>(focus->w * s), static_cast<int>(focus->h * s)};
        SDL_SetTextInputRect(&r);  // where the input method shows its candidates
        SDL_StartTextInput();
        textInput = true;
    } else if (!focus && textInput) {
        SDL_StopTextInput();
        textInput = false;
    }
}

void SdlBackend::Impl::HandleKey(Engine& engine, const SDL_KeyboardEvent& k, std::string& typed) {
    switch (k.keysym.sym) {
        case SDLK_ESCAPE: quit = true; break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (!textInput) break;
            if (!typed.empty()) engine.PushText(std::exchange(typed, {}));
            engine.PushTextCommit();
            break;
        case SDLK_BACKSPACE:
            if (!textInput) break;
            // Text typed in this same batch is not in the input yet: take it from there first.
            if (!typed.empty()) {
                utf8::PopBack(typed);
                break;
            }
            for (Node* top : engine.DrawList())
                if (Node* n = FocusedInput(*top)) {
                    utf8::PopBack(n->input->text);
                    break;
                }
            break;
        default: break;
    }
}

void SdlBackend::Impl::HandleWindow(Engine& engine, const SDL_WindowEvent& w) {
    switch (w.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            Release(engine);  // a finger held while the window went away never lifts otherwise
            engine.SetPaused(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED: engine.SetPaused(false); break;
        default: break;
    }
}

bool SdlBackend::PumpEvents(Engine& engine) {
    Impl& b = *impl_;
    b.ads.Deliver();
    sdl::ReapChildren();
    b.SyncTextInput();
    std::string typed;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: b.quit = true; break;
            case SDL_KEYDOWN: b.HandleKey(engine, e.key, typed); break;
            case SDL_TEXTINPUT:
                if (b.textInput) typed += e.text.text;
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Touches arrive as finger events; their mouse copies are dropped.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || b.finger) break;
                b.mouseDown = true;
                engine.PushTouch(Engine::TouchPhase::Down, b.ToDesign(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !b.mouseDown) break;
                engine.PushTouch(Engine::TouchPhase::Move, b.ToDesign(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !b.mouseDown) break;
                b.mouseDown = false;
                engine.PushTouch(Engine::TouchPhase::Up, b.ToDesign(e.button.x, e.button.y));
                break;
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
#if SDL_VERSION_ATLEAST(2, 0, 18)
                float notches = e.wheel.preciseY;  // touchpads turn by fractions
#else
                float notches = static_cast<float>(e.wheel.y);
#endif
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                if (notches == 0) break;  // a sideways turn
#if SDL_VERSION_ATLEAST(2, 26, 0)
                const int x = e.wheel.mouseX, y = e.wheel.mouseY;
#else
                int x = 0, y = 0;
                SDL_GetMouseState(&x, &y);
#endif
                engine.PushWheel(b.ToDesign(static_cast<float>(x), static_cast<float>(y)), notches);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Only the first finger is the touch; others are ignored until it lifts.
                const SDL_TouchFingerEvent& f = e.tfinger;
                if (e.type == SDL_FINGERDOWN) {
                    if (b.finger || b.mouseDown) break;
                    b.finger = f.fingerId;
                } else if (b.finger != f.fingerId) {
                    break;
                }
                int w = 0, h = 0;
                SDL_GetWindowSize(b.window, &w, &h);
                const Vec2 pos = b.ToDesign(f.x * w, f.y * h);  // finger positions are 0..1 of the window
                const auto phase = e.type == SDL_FINGERDOWN   ? Engine::TouchPhase::Down
                                   : e.type == SDL_FINGERUP ? Engine::TouchPhase::Up
                                                            : Engine::TouchPhase::Move;
                if (phase == Engine::TouchPhase::Up) b.finger.reset();
                engine.PushTouch(phase, pos);
                break;
            }
            case SDL_WINDOWEVENT: b.HandleWindow(engine, e.window); break;
            case SDL_APP_WILLENTERBACKGROUND: engine.SetPaused(true); break;
            case SDL_APP_DIDENTERFOREGROUND: engine.SetPaused(false); break;
            default: break;
        }
    }
    if (!typed.empty()) engine.PushText(typed);
    return !b.quit;
}

void SdlBackend::Impl::SaveTarget(std::vector<std::string>& files, int w, int h) {
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> s{
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888), SDL_FreeSurface};
    if (!s || SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch) != 0) {
        Log::Warn("screen capture failed: {}", SDL_GetError());
        files.clear();
        return;
    }
    // The screen is opaque whatever alpha the blending left in the target.
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<char*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
    }
    for (const std::string& file : files) {
        // Written beside and renamed over, so a reader never sees half a picture.
        const std::string tmp = file + ".tmp";
        std::error_code ec;
        if (IMG_SavePNG(s.get(), tmp.c_str()) != 0) {
            Log::Warn("screen capture {} not written: {}", file, IMG_GetError());
        } else if (std::filesystem::rename(tmp, file, ec); ec) {
            Log::Warn("screen capture {} not written: {}", file, ec.message());
        }
    }
    files.clear();
}

void SdlBackend::Present(Engine& engine) {
    Impl& b = *impl_;
    SDL_SetRenderTarget(b.renderer, b.target);
    SDL_SetRenderDrawColor(b.renderer, 0, 0, 0, 255);
    SDL_RenderClear(b.renderer);
    b.canvas->Draw(engine, Now());
    if (!b.captures.empty()) b.SaveTarget(b.captures, static_cast<int>(kDesignWidth), static_cast<int>(kDesignHeight));

    SDL_SetRenderTarget(b.renderer, nullptr);
    SDL_SetRenderDrawColor(b.renderer, 0, 0, 0, 255);  // the letterbox
    SDL_RenderClear(b.renderer);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(b.renderer, &w, &h);
    const Rect fit = sdl::FitDesign(static_cast<float>(w), static_cast<float>(h));
    const SDL_FRect dst{fit.x, fit.y, fit.w, fit.h};
    SDL_RenderCopyF(b.renderer, b.target, nullptr, &dst);
    if (!b.windowCaptures.empty()) b.SaveTarget(b.windowCaptures, w, h);
    SDL_RenderPresent(b.renderer);
}

void SdlBackend::CaptureWindow(const std::string& file) { impl_->windowCaptures.push_back(file); }

SdlStats SdlBackend::Stats() const {
    SdlStats s;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(impl_->renderer, &info) == 0 && info.name) s.rendererName = info.name;
    s.realAudio = impl_->audio.real;
    s.shapedTexts = impl_->canvas->ShapedTexts();
    s.glyphs = impl_->canvas->Glyphs();
    s.spriteTextures = impl_->canvas->SpriteTextures();
    s.interstitialsShown = impl_->ads.shown;
    s.fontFace = impl_->canvas->Face();
    return s;
}

std::unique_ptr<IBackend> MakeSdlBackend(const SdlOptions& options) { return SdlBackend::Create(options); }

std::string SdlNoDisplayReason() {
    int up;
    {
        sdl::QuietStderr quiet;
        up = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (up != 0) {
        std::string why = SDL_GetError();
        return why.empty() ? "SDL video cannot start" : why;
    }
    // Without X11 or Wayland, SDL falls back to drivers that show nothing. They
    // count as a display only when asked for by name (SDL_VIDEODRIVER=offscreen).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked))
        return "no X11 or Wayland display (is DISPLAY set?)";
    return {};
}

}  // namespace qv
