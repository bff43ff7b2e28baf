#pragma once
// Where the desktop window opens: its size and place, kept in the preference
// store from one run to the next, and brought back onto a display that is
// there now (a monitor may have gone since). This header carries no SDL
// include; nothing here calls SDL.
#include <optional>
#include <vector>

#include "platform/Prefs.h"

namespace qv {

// A rectangle in the desktop's screen coordinates: a window's client area
// (SDL's window position and size) or a display's usable area.
struct WindowGeometry {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const WindowGeometry&) const = default;
};

inline constexpr const char* kWindowPrefsKey = "window";

// The geometry stored under kWindowPrefsKey, or nullopt when there is none or
// it is not one (logged). Reads only.
std::optional<WindowGeometry> ReadWindowGeometry(IPreferenceStore& store);
// Stores g under kWindowPrefsKey, in memory: the store's flushes make it durable.
void WriteWindowGeometry(IPreferenceStore& store, const WindowGeometry& g);

// g moved, and shrunk where it must, as little as it takes to lie whole
// inside one usable area: the one it overlaps most, else the first (the
// primary display). It keeps at least minW x minH where the area is that
// large, and topMargin free above it for the title bar. With no area given,
// g as it is.
WindowGeometry FitOnDisplays(WindowGeometry g, const std::vector<WindowGeometry>& usable, int minW, int minH,
                             int topMargin = 0);

}  // namespace qv
