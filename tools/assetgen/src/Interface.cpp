// Interface art: nine-slice panels, buttons in their three looks, tabs, bars,
// the dimmed background. Every nine-slice picture keeps its border within the
// slice width given in the README and repeats the same colour across its
// middle rows and columns, so it stretches cleanly.
#include <algorithm>
#include <cmath>
#include <string>

#include "Catalog.h"
#include "Draw.h"

namespace qv::assetgen {

namespace {

const Rgba kInk = Hsv(250, 0.55f, 0.12f);

// Distance of a pixel from the edge of a w x h box with corner radius r:
// 0 on the outermost ring, growing inward.
int Ring(int x, int y, int w, int h, int r) {
    int d = std::min({x, y, w - 1 - x, h - 1 - y});
    int cx = x < r ? r : x > w - 1 - r ? w - 1 - r : x;
    int cy = y < r ? r : y > h - 1 - r ? h - 1 - r : y;
    if (cx != x && cy != y) {
        float dist = std::hypot(float(x - cx), float(y - cy));
        int dd = r - int(std::lround(dist));
        return dd;
    }
    return d;
}

struct Frame {
    Rgba outline = kInk, light, base, shadow, inner, fill, fillLight, fillShadow;
    int frameW = 2;  // width of the frame ring inside the outline
    int radius = 3;
    int lip = 0;     // button underside thickness
    // Shading lives only in the top and bottom slice bands, so every row of
    // the stretchable middle is the same.
    int topBand = 6, bottomBand = 6;
};

Image NineSlice(int w, int h, const Frame& f) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int d = Ring(x, y, w, h, f.radius);
            if (d < 0) continue;
            const int fromBottom = h - 1 - y;
            const bool top = y < f.topBand, bottom = fromBottom < f.bottomBand;
            Rgba c;
            if (d == 0) c = f.outline;
            else if (f.lip > 0 && fromBottom <= f.lip) c = fromBottom == f.lip ? f.inner : f.shadow;
            else if (d <= f.frameW) c = top ? (y <= 1 ? f.light : f.base) : bottom ? f.shadow : f.base;
            else if (d == f.frameW + 1) c = f.inner;
            else if (d == f.frameW + 2 && top) c = f.fillLight;
            else if (f.lip == 0 && d == f.frameW + 2 && bottom) c = f.fillShadow;
            else c = f.fill;
            img.Set(x, y, c);
        }
    return img;
}

Frame ButtonFrame(float hue, float sat, float val, bool pressed) {
    Ramp face = MakeRampHsv(hue, sat, val);
    Frame f;
    f.light = face.light;
    f.base = face.base;
    f.shadow = face.shadow;
    f.inner = face.base;
    f.fill = face.base;
    f.fillLight = face.light;
    f.fillShadow = face.base;
    f.frameW = 1;
    f.radius = 3;
    f.lip = pressed ? 1 : 3;
    if (pressed) {
        Ramp dim = MakeRampHsv(hue, sat, val * 0.85f);
        f.light = dim.base, f.base = dim.base, f.fill = dim.base, f.fillLight = dim.base, f.inner = dim.shadow, f.shadow = dim.shadow;
    }
    return f;
}

Image Button(float hue, float sat, float val, bool pressed) {
    // Pressed: the face sits two pixels lower, as if pushed into the lip; its
    // top band is two rows shorter so the middle rows still line up.
    Frame f = ButtonFrame(hue, sat, val, pressed);
    if (pressed) f.topBand = 4;
    Image face = NineSlice(24, pressed ? 14 : 16, f);
    Image img(24, 16);
    img.Blit(face, 0, pressed ? 2 : 0, false);
    return img;
}

Frame PanelFrame(Rgba frameBase, Rgba fill, Rgba fillLight) {
    Ramp fr = MakeRamp(frameBase);
    Frame f;
    f.light = fr.light, f.base = fr.base, f.shadow = fr.shadow, f.inner = fr.line;
    f.fill = fill, f.fillLight = fillLight;
    f.fillShadow = fill;
    f.frameW = 2, f.radius = 3;
    return f;
}

Image Bar(Rgba c, bool back) {
    Ramp r = MakeRamp(c);
    Image img(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            int d = Ring(x, y, 16, 8, 2);
            if (d < 0) continue;
            Rgba col;
            if (back) col = d == 0 ? kInk : (y <= 2 ? Hex(0x1A1626) : Hex(0x2A2438));
            else col = d == 0 ? r.line : y <= 2 ? r.light : y >= 6 ? r.shadow : r.base;
            img.Set(x, y, col);
        }
    return img;
}

void AddImage(std::vector<Job>& jobs, const std::string& path, Image (*make)(), int scale) {
    jobs.push_back({path, "ui", [path, make, scale](Output& o, uint64_t) { o.Png(path, make(), scale); }});
}

}  // namespace

void AddInterface(std::vector<Job>& jobs, const Config&) {
    // Panels: 24 x 24 art, slice 6 art pixels (24 screen pixels).
    AddImage(jobs, "UI/panel", [] { return NineSlice(24, 24, PanelFrame(Hex(0xB07A3A), Hex(0xF4E8C8), Hex(0xFFF8E4))); }, 4);
    AddImage(jobs, "UI/panel_dark", [] {
        Frame f = PanelFrame(Hex(0x8A94B8), Rgba{28, 30, 56, 235}, Rgba{44, 48, 84, 235});
        return NineSlice(24, 24, f);
    }, 4);
    AddImage(jobs, "UI/header_bg", [] { return NineSlice(24, 24, PanelFrame(Hex(0xC89A48), Hex(0x2A2848), Hex(0x3A3862))); }, 4);
    AddImage(jobs, "UI/footer_bg", [] { return NineSlice(24, 24, PanelFrame(Hex(0xC89A48), Hex(0x34305A), Hex(0x46427A))); }, 4);
    // Rows and cells: 16 x 16 art, slice 4 art pixels (16 screen pixels).
    AddImage(jobs, "UI/panel_row", [] {
        Frame f = PanelFrame(Hex(0xC8A070), Hex(0xFBF3DE), Hex(0xFFFFF4));
        f.frameW = 1, f.radius = 2, f.topBand = 4, f.bottomBand = 4;
        return NineSlice(16, 16, f);
    }, 4);
    AddImage(jobs, "UI/cell", [] {
        Frame f = PanelFrame(Hex(0x7A86A8), Hex(0xDCE2F0), Hex(0xF0F4FF));
        f.frameW = 1, f.radius = 2, f.topBand = 4, f.bottomBand = 4;
        return NineSlice(16, 16, f);
    }, 4);
    AddImage(jobs, "UI/cell_selected", [] {
        Frame f = PanelFrame(Hex(0xE8B020), Hex(0xFFF0A0), Hex(0xFFFAD0));
        f.frameW = 1, f.radius = 2, f.topBand = 4, f.bottomBand = 4;
        return NineSlice(16, 16, f);
    }, 4);
    // Buttons: 24 x 16 art, slice 6 art pixels (24 screen pixels).
    struct Btn { const char* name; float h, s, v; };
    static const Btn buttons[] = {{"UI/button", 38, 0.8f, 0.95f}, {"UI/button_green", 115, 0.65f, 0.78f},
                                  {"UI/button_red", 355, 0.7f, 0.85f}, {"UI/button_blue", 210, 0.65f, 0.88f}};
    for (const Btn& b : buttons) {
        std::string n = b.name, p = n + "_pressed";
        float h = b.h, s = b.s, v = b.v;
        jobs.push_back({n, "ui", [n, h, s, v](Output& o, uint64_t) { o.Png(n, Button(h, s, v, false), 4); }});
        jobs.push_back({p, "ui", [p, h, s, v](Output& o, uint64_t) { o.Png(p, Button(h, s, v, true), 4); }});
    }
    AddImage(jobs, "UI/button_disabled", [] { return Button(230, 0.08f, 0.6f, false); }, 4);
    AddImage(jobs, "UI/tab", [] {
        Frame f = ButtonFrame(230, 0.25f, 0.62f, false);
        f.lip = 0;
        Image full = NineSlice(24, 20, f);
        Image img(24, 16);
        img.Blit(full, 0, 0, false);  // the lower edge is cut: tabs sit on their panel
        return img;
    }, 4);
    AddImage(jobs, "UI/tab_selected", [] {
        Frame f = PanelFrame(Hex(0xB07A3A), Hex(0xF4E8C8), Hex(0xFFF8E4));
        Image full = NineSlice(24, 20, f);
        Image img(24, 16);
        img.Blit(full, 0, 0, false);
        return img;
    }, 4);
    // Footer buttons: 24 x 24 art, slice 6.
    AddImage(jobs, "UI/footer_button", [] { return NineSlice(24, 24, ButtonFrame(240, 0.35f, 0.55f, false)); }, 4);
    AddImage(jobs, "UI/footer_button_selected", [] { return NineSlice(24, 24, ButtonFrame(42, 0.75f, 0.95f, false)); }, 4);
    // Bars: 16 x 8 art, slice 3 art pixels (12 screen pixels).
    AddImage(jobs, "UI/bar_back", [] { return Bar(Hex(0x000000), true); }, 4);
    AddImage(jobs, "UI/bar_fill", [] { return Bar(Hex(0xE83838), false); }, 4);
    AddImage(jobs, "UI/bar_fill_time", [] { return Bar(Hex(0xF8C030), false); }, 4);
    AddImage(jobs, "UI/bar_fill_green", [] { return Bar(Hex(0x48C850), false); }, 4);
    AddImage(jobs, "UI/bar_fill_blue", [] { return Bar(Hex(0x40A0F0), false); }, 4);
    AddImage(jobs, "UI/dim", [] { return Image(4, 4, Rgba{0, 0, 0, 160}); }, 1);
    AddImage(jobs, "UI/white", [] { return Image(4, 4, Rgba{255, 255, 255, 255}); }, 1);
}

}  // namespace qv::assetgen
