#pragma once
// The desktop backend on SDL2: a resizable portrait window that shows the
// design screen (900 x 1600) scaled to fit with black bars; the mouse (or the
// first finger) as the touch; SDL_image sprites, SDL_ttf texts in Noto Sans
// CJK, SDL_mixer sound. Every frame is drawn into a 900 x 1600 texture first,
// so screen captures have the design size whatever the window's size.
// This header carries no SDL include: main() and tests use it as is.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/Backend.h"
#include "platform/HouseAds.h"
#include "platform/Resources.h"
#include "platform/sdl/SdlWindowPrefs.h"

namespace qv {

struct SdlOptions {
    std::string title = "Quorvane";
    int windowWidth = 450;
    int windowHeight = 800;
    IResources* resources = nullptr;  // sprites and sounds; must outlive the backend
    bool hidden = false;              // no visible window (tests, benchmarks)
    std::string dataDir;              // PersistentDataPath()
    std::string urlOpener = "xdg-open";  // run with the URL as its one argument
    HouseAdsOptions houseAds;            // our own ads in place of a network (failLoads: for tests)
    // Where the window opens (ReadWindowGeometry), fitted onto a display that
    // is there now; none: centred at windowWidth x windowHeight.
    std::optional<WindowGeometry> geometry;
    std::string fontRegular = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    std::string fontBold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
};

// What the backend holds, for tests and benchmarks.
struct SdlStats {
    std::string rendererName;  // "software", "opengl", ...
    bool realAudio = false;    // false: no audio device, the silent stand-in plays
    size_t shapedTexts = 0;    // whole-text renders kept in the cache (CJK, several lines)
    size_t glyphs = 0;         // glyphs kept for ASCII lines
    size_t spriteTextures = 0;
    int interstitialsShown = 0;
    int fontFace = 0;  // face of the font collection in use
};

// What the window's frame loop needs of its backend beside IBackend.
class IWindowBackend : public IBackend {
public:
    // See SdlBackend::SetWindowPrefs.
    virtual void SetWindowPrefs(IPreferenceStore* store) = 0;
};

class SdlBackend final : public IWindowBackend {
public:
    // nullptr (logged) when SDL, the window or the renderer cannot be set up.
    static std::unique_ptr<SdlBackend> Create(const SdlOptions& options);
    ~SdlBackend() override;

    IAudio& audio() override;
    IDevice& device() override;
    IAdService& ads() override;
    IRewardedVideo& rewardedVideo() override;
    bool PumpEvents(Engine& engine) override;
    void Present(Engine& engine) override;
    double Now() override;
    void Pace(int targetFps) override;

    SdlStats Stats() const;
    // Writes the next presented window picture, letterbox included, at the
    // window's pixel size (for checking what the player sees).
    void CaptureWindow(const std::string& file);
    // The keyboard: Esc is the engine's Back key, Space and Enter (while no
    // text input is focused) its Confirm; F11 turns full screen (the
    // desktop's size, letterboxed) on and off.
    //
    // The store the window's size and place go to (WriteWindowGeometry): once
    // the window has stood still for half a second after a move or a resize,
    // and when the store is replaced or detached (nullptr), e.g. before the
    // game's quit flush. Full-screen and maximised sizes are never stored.
    // The store must outlive its attachment.
    void SetWindowPrefs(IPreferenceStore* store) override;

    struct Impl;

private:
    explicit SdlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The SDL backend behind the plain interface; nullptr (logged) on failure.
std::unique_ptr<IBackend> MakeSdlBackend(const SdlOptions& options);

// Why no window can be shown (no X11 or Wayland display), or "" when one can.
// SDL's invisible drivers count only when named in SDL_VIDEODRIVER. Leaves SDL
// as it found it.
std::string SdlNoDisplayReason();

}  // namespace qv
