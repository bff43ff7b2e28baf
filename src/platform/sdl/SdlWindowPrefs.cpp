/*
 * Saves the window rectangle as a small JSON object and fits a rectangle onto the displays at
 * hand. Reading is all or nothing: one missing, non-integer or out-of-range field, or an empty
 * size, gives nullopt. Fitting picks a display by overlap, then limits the size, then the
 * position.
 */
#include "platform/sdl/SdlWindowPrefs.h"

#include <algorithm>
#include <cstdlib>

#include "platform/Json.h"
#include "platform/Log.h"

namespace qv {

namespace {
// Larger than any desktop: a stored value beyond it is not a window's.
constexpr int kFar = 1 << 20;

// Area shared by two rectangles, 0 when they merely touch or lie apart. An 800 x 600 window at the
// origin and a display starting at x 700 share 100 x 600 = 60000. long long keeps the product from
// overflowing.
long long Overlap(const WindowGeometry& a, const WindowGeometry& b) {
    const long long w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const long long h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}
}  // namespace

std::optional<WindowGeometry> ReadWindowGeometry(IPreferenceStore& store) {
    const std::optional<std::string> text = store.GetString(kWindowPrefsKey);
    if (!text) return std::nullopt;
    const std::optional<Json> j = ParseJson(*text, "the window's size and place");
    if (!j) return std::nullopt;
    WindowGeometry g;
    int* const fields[] = {&g.x, &g.y, &g.w, &g.h};
    const char* const names[] = {"x", "y", "w", "h"};
    for (size_t i = 0; i < 4; ++i) {
        // Text that parses but is no object takes end() here and so fails like a missing field.
        const auto it = j->is_object() ? j->find(names[i]) : j->end();
        if (it == j->end() || !it->is_number_integer() || std::abs(it->get<long long>()) > kFar) {
            Log::Warn("the stored window place is not one (field {}); the window opens centred", names[i]);
            return std::nullopt;
        }
        *fields[i] = it->get<int>();
    }
    if (g.w <= 0 || g.h <= 0) {
        Log::Warn("the stored window size {} x {} is empty; the window opens at its default size", g.w, g.h);
        return std::nullopt;
    }
    return g;
}

void WriteWindowGeometry(IPreferenceStore& store, const WindowGeometry& g) {
    Json j;
    j["x"] = g.x;
    j["y"] = g.y;
    j["w"] = g.w;
    j["h"] = g.h;
    store.SetString(kWindowPrefsKey, j.dump());
}

WindowGeometry FitOnDisplays(WindowGeometry g, const std::vector<WindowGeometry>& usable, int minW, int minH,
                             int topMargin) {
    if (usable.empty()) return g;
    const WindowGeometry* best = &usable.front();
    long long most = 0;
    for (const WindowGeometry& d : usable)
        if (const long long o = Overlap(g, d); o > most) {
            // The strict comparison leaves a tie with the earlier display.
            most = o;
            best = &d;
        }
    WindowGeometry area = *best;
    if (area.w <= 0 || area.h <= 0) return g;  // a display that reports no area: nothing to fit to
    // The margin gives way before the minimum height does: an area 600 high with minH 580 leaves
    // 20 of a requested 40.
    const int margin = std::clamp(topMargin, 0, std::max(0, area.h - minH));
    area.y += margin;
    area.h -= margin;
    // The lower bound is capped by the area because clamp needs low <= high: minW 1280 on a 1024
    // wide area gives 1024.
    g.w = std::clamp(g.w, std::min(minW, area.w), std::max(area.w, 1));
    g.h = std::clamp(g.h, std::min(minH, area.h), std::max(area.h, 1));
    // Position comes after size, since the right limit depends on the final width: 800 wide at x
    // 1500 on a 1920 wide display moves to 1120.
    g.x = std::clamp(g.x, area.x, area.x + area.w - g.w);
    g.y = std::clamp(g.y, area.y, area.y + area.h - g.h);
    return g;
}

}  // namespace qv
