#pragma once
// The arithmetic and small OS helpers of the SDL backend, kept free of SDL so
// that tests can check them without a display.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Node.h"

namespace qv::sdl {

// The largest 9:16 rectangle centred in an output of w x h pixels; the rest is
// the black letterbox.
Rect FitDesign(float outW, float outH);
// A window point (the window is winW x winH) in design pixels. Points on the
// letterbox land outside 0..900 x 0..1600 and hit nothing.
Vec2 WindowToDesign(Vec2 p, float winW, float winH);

// One source/destination pair of a sprite draw.
struct Blit {
    Rect src;
    Rect dst;
};

// The part of a srcW x srcH sprite that a fill shows, and where: horizontal
// fills grow from the left edge, vertical fills from the bottom edge.
Blit FillBlit(float srcW, float srcH, Rect dst, ImageWidget::Fill fill, float amount);
// dst shrunk to the sprite's aspect and centred in it.
Rect FitAspect(Rect dst, float srcW, float srcH);
// The nine pieces of a sliced sprite: corners keep `border` source pixels at
// scale (sx, sy); edges stretch one way, the middle both. Borders shrink evenly
// when dst is too small to hold them. Pieces of zero size are left empty.
std::array<Blit, 9> NineSlice(float srcW, float srcH, int border, Rect dst, Vec2 scale);

// A world-space rectangle (world units, y up: r.y is its bottom edge, as the
// engine's hit test reads it) in design pixels through the camera.
Rect WorldRectToScreen(Rect r, const Camera& camera);

// The system language from a locale environment: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and names a language ("C" and "POSIX" do
// not). Empty when none does.
std::string LanguageFromEnv(const std::function<const char*(const char*)>& getenv);

// Only http:// and https:// addresses without spaces or control characters
// may be handed to the desktop's opener.
bool IsWebUrl(const std::string& url);

// Starts program with exactly these arguments (no shell) and does not wait.
// False (logged) when it cannot be started. Finished children are reaped by
// ReapChildren, which the backend calls once per frame.
bool SpawnDetached(const std::string& program, const std::string& arg);
void ReapChildren();

// Seconds of sound in a PCM WAV file, from its header; fallback when the file
// is not a WAV the header can tell.
double WavSeconds(const std::string& file, double fallback);

// Silences the process's standard error (descriptor 2) while it lives. The
// libraries under SDL (ALSA, PulseAudio, Wayland) print their own probing
// failures there when a machine has no sound card or compositor; those are not
// the game's lines, and SDL reports the failure that matters to us anyway.
// Nothing of the game may log while one is alive.
class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace qv::sdl
