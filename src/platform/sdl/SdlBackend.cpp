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
#include "platform/HouseAds.h"
#include "platform/Log.h"
#include "platform/Utf8.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/sdl/SdlHelpers.h"
#include "platform/sdl/SdlShareSheet.h"
#include "platform/sdl/SdlTextInput.h"

namespace qv {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;

constexpr int kMinWindowWidth = 180, kMinWindowHeight = 320;
// Kept free above a restored window: its title bar, to drag it by, stays on the screen.
constexpr int kTitleBarRoom = 32;
// A drag or a resize sends a stream of events: the place is stored once it stands this long.
constexpr double kGeometrySettleSeconds = 0.5;

// The usable areas of the displays there are now, the primary one first.
std::vector<WindowGeometry> UsableAreas() {
    std::vector<WindowGeometry> areas;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0) areas.push_back({r.x, r.y, r.w, r.h});
    }
    return areas;
}

}  // namespace

class SdlDevice final : public IDevice {
public:
    explicit SdlDevice(SdlBackend::Impl& b) : b_(b) {}
    std::string SystemLanguage() override;
    void SetOrientation(Orientation o) override;
    Vec2 ScreenSize() override;
    void OpenUrl(const std::string& url) override;
    std::string PersistentDataPath() override;
    void CaptureScreen(const std::string& file) override;
    // The desktop has no system sheet: our own opens over the game (SdlShareSheet.h).
    void Share(const std::string& text, const std::string& url, const std::string& imageFile) override;
    void SetDisplayLanguage(const std::string& code) override;
    std::string GetClipboardText() override;
    void SetClipboardText(const std::string& text) override;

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
    std::unique_ptr<sdl::ShareSheet> shareSheet;
    // The window's portrait size when it was last let turn, given back when
    // portrait is asked for again.
    std::optional<std::pair<int, int>> portraitSize;
    sdl::AudioSystem audio;
    SdlDevice device{*this};
    HouseAds ads;  // the desktop has no ad network: our own cards
    Uint64 start = 0;
    double frequency = 1;
    double nextFrame = 0;
    bool quit = false;
    // The window's size and place as last seen while neither full screen nor
    // maximised, whether the store has it yet, and since when it stands.
    IPreferenceStore* windowPrefs = nullptr;
    std::optional<WindowGeometry> windowed;
    bool geometryUnsaved = false;
    double geometryChangedAt = 0;
    // A restored place, until the window stands there: a new window may be
    // placed by its frame's corner (X11 window managers do), so once the
    // frame is known it is placed again. Given up after a few frames.
    std::optional<WindowGeometry> placeAt;
    int placeTries = 0;
    bool mouseDown = false;
    std::optional<SDL_FingerID> finger;
    std::unique_ptr<sdl::SdlTextInput> text;  // typing into the focused input
    std::vector<std::string> captures;        // of the design screen
    std::vector<std::string> windowCaptures;  // of the whole window, bars included

    ~Impl() {
        shareSheet.reset();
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
    void HandleKey(Engine& engine, const SDL_KeyboardEvent& k);
    void HandleWindow(Engine& engine, const SDL_WindowEvent& w);
    void ToggleFullscreen();
    double Seconds() const { return (SDL_GetPerformanceCounter() - start) / frequency; }
    void NoteGeometry();
    void SaveGeometry();
    void Place();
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

void SdlDevice::SetDisplayLanguage(const std::string& code) {
    b_.canvas->SetFace(sdl::FaceForLanguage(code));
    b_.shareSheet->SetLanguage(code);
    b_.ads.SetLanguage(code);
}

void SdlDevice::Share(const std::string& text, const std::string& url, const std::string& imageFile) {
    b_.shareSheet->Open(text, url, imageFile);
}

void SdlDevice::SetOrientation(Orientation o) {
    // The window takes whatever shape the player gives it and letterboxes the
    // design. Free turning (and landscape, which turns a tall window) notes
    // the portrait size; portrait gives a window that turned wide since then
    // that size back. A window the player made wide before is left as it is.
    SDL_Window* w = b_.window;
    if (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) return;  // the screen's shape is not ours
    int cw = 0, ch = 0;
    SDL_GetWindowSize(w, &cw, &ch);
    auto resize = [w](int nw, int nh) {
        if (SDL_GetWindowFlags(w) & SDL_WINDOW_MAXIMIZED) SDL_RestoreWindow(w);
        SDL_SetWindowSize(w, nw, nh);
    };
    if (o == Orientation::Portrait) {
        if (b_.portraitSize && cw > ch) resize(b_.portraitSize->first, b_.portraitSize->second);
        b_.portraitSize.reset();
        return;
    }
    if (ch >= cw) b_.portraitSize = std::pair{cw, ch};
    if (o == Orientation::Landscape && ch > cw) resize(ch, cw);
}

std::string SdlDevice::GetClipboardText() {
    // SDL's clipboard lives in its video subsystem.
    if (!b_.videoUp || !SDL_HasClipboardText()) return {};
    char* text = SDL_GetClipboardText();
    if (!text) return {};
    std::string out(text);
    SDL_free(text);
    return out;
}

void SdlDevice::SetClipboardText(const std::string& text) {
    if (!b_.videoUp) return;
    if (SDL_SetClipboardText(text.c_str()) != 0) Log::Warn("the clipboard did not take the text: {}", SDL_GetError());
}

// --- backend ---

SdlBackend::SdlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlBackend::~SdlBackend() = default;

std::unique_ptr<SdlBackend> SdlBackend::Create(const SdlOptions& options) {
    auto b = std::make_unique<Impl>();
    b->opt = options;
    b->ads.options() = options.houseAds;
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
    WindowGeometry at{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.windowWidth, options.windowHeight};
    if (options.geometry) {
        // The stored place may lie on a monitor that has gone: it is brought onto one that is there.
        if (const std::vector<WindowGeometry> areas = UsableAreas(); !areas.empty()) {
            at = FitOnDisplays(*options.geometry, areas, kMinWindowWidth, kMinWindowHeight, kTitleBarRoom);
            b->placeAt = at;
        } else {
            Log::Warn("no display reports its area; the window opens centred: {}", SDL_GetError());
        }
    }
    b->window = SDL_CreateWindow(options.title.c_str(), at.x, at.y, at.w, at.h, flags);
    if (!b->window) {
        Log::Error("no window: {}", SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowMinimumSize(b->window, kMinWindowWidth, kMinWindowHeight);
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
    b->text = std::make_unique<sdl::SdlTextInput>(b->window);
    b->audio = sdl::OpenAudio(options.resources);
    b->shareSheet = std::make_unique<sdl::ShareSheet>(
        b->renderer, sdl::FontFiles{options.fontRegular, options.fontBold},
        sdl::ShareSheet::Actions{[dev = &b->device](const std::string& t) { dev->SetClipboardText(t); },
                                 [](const std::string& fileUrl) {
                                     // SDL runs the desktop's opener with the URL as its one argument, no shell.
                                     if (SDL_OpenURL(fileUrl.c_str()) != 0)
                                         Log::Warn("the picture was not opened: {}", SDL_GetError());
                                 }});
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

void SdlBackend::Impl::HandleKey(Engine& engine, const SDL_KeyboardEvent& k) {
    // The text input has taken Enter while it is focused; Space is typed then.
    const bool repeat = k.repeat != 0;
    switch (k.keysym.sym) {
        case SDLK_ESCAPE: engine.PushKey(Key::Back, repeat); break;
        case SDLK_SPACE:
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (!text->Active()) engine.PushKey(Key::Confirm, repeat);
            break;
        case SDLK_F11:
            if (!repeat) ToggleFullscreen();
            break;
        default: break;
    }
}

void SdlBackend::Impl::ToggleFullscreen() {
    // The desktop's own size: no mode change, and Present letterboxes the design into it.
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Log::Warn("full screen could not be turned {}: {}", full ? "off" : "on", SDL_GetError());
}

void SdlBackend::Impl::NoteGeometry() {
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return;
    WindowGeometry g;
    SDL_GetWindowPosition(window, &g.x, &g.y);
    SDL_GetWindowSize(window, &g.w, &g.h);
    if (windowed == g) return;
    windowed = g;
    geometryUnsaved = true;
    geometryChangedAt = Seconds();
}

void SdlBackend::Impl::Place() {
    constexpr int kTries = 30;
    int x = 0, y = 0, top = 0;
    SDL_GetWindowPosition(window, &x, &y);
    if (x == placeAt->x && y == placeAt->y) {
        placeAt.reset();
        return;
    }
    const bool framed = SDL_GetWindowBordersSize(window, &top, nullptr, nullptr, nullptr) == 0 && top > 0;
    if (framed) SDL_SetWindowPosition(window, placeAt->x, placeAt->y);  // SDL counts the frame in now
    if (framed || ++placeTries >= kTries) placeAt.reset();
}

void SdlBackend::Impl::SaveGeometry() {
    if (!windowPrefs || !windowed) return;
    WriteWindowGeometry(*windowPrefs, *windowed);
    geometryUnsaved = false;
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
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: NoteGeometry(); break;
        default: break;
    }
}

bool SdlBackend::PumpEvents(Engine& engine) {
    Impl& b = *impl_;
    b.ads.Poll(engine);
    sdl::ReapChildren();
    b.text->Sync(engine);
    if (b.shareSheet->IsOpen()) b.Release(engine);  // the sheet takes the touch from here on
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (b.shareSheet->IsOpen()) {
            int w = 0, h = 0;
            SDL_GetWindowSize(b.window, &w, &h);
            const Vec2 size{static_cast<float>(w), static_cast<float>(h)};
            if (b.shareSheet->HandleEvent(e, size, [&b](float x, float y) { return b.ToDesign(x, y); })) continue;
        }
        if (b.text->Handle(engine, e)) continue;
        switch (e.type) {
            case SDL_QUIT: b.quit = true; break;
            case SDL_KEYDOWN: b.HandleKey(engine, e.key); break;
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
    if (b.placeAt) b.Place();
    if (b.geometryUnsaved && b.Seconds() - b.geometryChangedAt >= kGeometrySettleSeconds) b.SaveGeometry();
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
    b.shareSheet->Draw();  // after the captures: a shared picture never shows the sheet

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

void SdlBackend::SetWindowPrefs(IPreferenceStore* store) {
    impl_->NoteGeometry();  // a window never moved has a place to keep too
    if (impl_->geometryUnsaved) impl_->SaveGeometry();
    impl_->windowPrefs = store;
}

SdlStats SdlBackend::Stats() const {
    SdlStats s;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(impl_->renderer, &info) == 0 && info.name) s.rendererName = info.name;
    s.realAudio = impl_->audio.real;
    s.shapedTexts = impl_->canvas->ShapedTexts();
    s.glyphs = impl_->canvas->Glyphs();
    s.spriteTextures = impl_->canvas->SpriteTextures();
    s.interstitialsShown = impl_->ads.InterstitialsShown();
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
