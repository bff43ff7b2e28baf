// Battle backgrounds ("Map/<n>"), field tilesets (Tiles/<theme>.png + .tsj)
// and the small field objects (chests, pickups, the touch marker).
#include <algorithm>
#include <cmath>
#include <string>

#include "Catalog.h"
#include "Draw.h"
#include "Themes.h"
#include "World.h"

namespace qv::assetgen {

namespace {

// Paints the battle backgrounds, theme tilesets and field objects as small art-pixel images, and
// queues each as a job that writes it enlarged. AddScenery is the entry point: it picks a theme
// per picture and stores lambdas, so nothing is drawn until a job is called with an Output and a
// seed. Background paints strictly back to front, each layer covering the foot of the one behind.
// Tileset and TilesetJson both walk kTiles with the same column count, which ties a tile's
// picture, id and properties together. The shape helpers take a foot position and a height and
// scale their parts from these.
constexpr float kPi = 3.14159265f;
const Rgba kInk = Hsv(250, 0.55f, 0.12f);
constexpr int kBgW = 150, kBgH = 160, kBgScale = 6;  // 900 x 960: the battle panel, above the field
constexpr int kTile = 24, kTileScale = 4, kTileCols = 8;  // 96-pixel tiles

// Despite the name it goes both ways: k below 1 darkens, turning the hue by +8 and raising
// saturation by a tenth, while k of 1 or more lightens, turning the hue by -6 and lowering
// saturation. A value of 0.5 with k 0.7 becomes 0.35. Saturation and value are capped at 1, and
// the alpha of c is not carried over.
Rgba Darker(Rgba c, float k) {
    float h, s, v;
    ToHsv(c, h, s, v);
    return Hsv(h + (k < 1 ? 8 : -6), std::min(1.0f, s * (k < 1 ? 1.1f : 0.85f)), std::clamp(v * k, 0.0f, 1.0f));
}

// A vertical gradient in flat bands with a checkered row between bands.
void Bands(Image& img, int y0, int y1, Rgba top, Rgba bottom, int bands) {
    // At least 1, so an empty range never becomes a divisor.
    int h = std::max(1, y1 - y0);
    for (int y = y0; y < y1; ++y) {
        float t = float(y - y0) / h * bands;
        int b = std::min(bands - 1, int(t));
        // The fraction says how far the row is into its band, and past 0.85 every other pixel
        // takes the next band's colour. For the sky, 110 rows in 8 bands, a band is 13.75 rows
        // high: row 11 gives 0.80 and stays flat, rows 12 and 13 give 0.87 and 0.95 and are
        // checkered. In the last band the next colour is clamped to the same one, so no checker
        // shows there.
        float frac = t - b;
        Rgba c0 = Mix(top, bottom, float(b) / std::max(1, bands - 1));
        Rgba c1 = Mix(top, bottom, float(std::min(bands - 1, b + 1)) / std::max(1, bands - 1));
        for (int x = 0; x < img.W(); ++x) {
            bool dither = frac > 0.85f && ((x + y) % 2 == 0);
            img.Set(x, y, dither ? c1 : c0);
        }
    }
}

// A ridge line: the sum of a few sines with random phases.
std::vector<float> Ridge(Rng& r, int w, float base, float amp, int waves) {
    // Each wave is only subtracted, and y grows downwards, so base is the lowest the ridge can get
    // and the waves lift it. Wave k has amplitude amp / (k + 1): four waves with amp 46 can rise
    // 46 * 2.083, about 96 rows, so a base of 96 just stays on the canvas.
    std::vector<float> h(size_t(w), base);
    for (int k = 0; k < waves; ++k) {
        float f = (k + 1) * r.Range(0.6f, 1.4f) * 2 * kPi / w, ph = r.Range(0, 2 * kPi), a = amp / (k + 1);
        for (int x = 0; x < w; ++x) h[size_t(x)] -= a * (0.5f + 0.5f * std::sin(x * f + ph));
    }
    return h;
}

// Fills each column from its ridge height down to yEnd, which is exclusive, with the topmost pixel
// in the edge colour. The ridge needs an entry for every image column. A height above the canvas
// is clamped for filling, and that column then shows no edge pixel.
void FillBelow(Image& img, const std::vector<float>& ridge, int yEnd, Rgba c, Rgba edge) {
    for (int x = 0; x < img.W(); ++x) {
        int top = int(std::lround(ridge[size_t(x)]));
        for (int y = std::max(0, top); y < yEnd; ++y) img.Set(x, y, y == top ? edge : c);
    }
}

void Cloud(Image& img, float x, float y, float w, Rgba c) {
    // The wide shaded ellipse goes first and sits lower, so the three light puffs cover its upper
    // part and leave a shadow along the underside.
    Rgba shade = Darker(c, 0.88f);
    EllipseFlat(img, x, y + w * 0.12f, w * 0.55f, w * 0.16f, shade);
    EllipseFlat(img, x - w * 0.25f, y, w * 0.28f, w * 0.18f, c);
    EllipseFlat(img, x + w * 0.05f, y - w * 0.08f, w * 0.3f, w * 0.24f, c);
    EllipseFlat(img, x + w * 0.32f, y + w * 0.02f, w * 0.22f, w * 0.15f, c);
}

void RoundTree(Image& img, float x, float base, float h, Rgba leaf, Rgba trunk) {
    Ramp t = MakeRamp(trunk), l = MakeRamp(leaf);
    // The trunk is drawn first and reaches up to 0.45 h, while the side crowns come down to 0.34
    // h, so the leaves hide its upper end. The crown's top lies at about 1.05 h, slightly above
    // the nominal height.
    RoundRect(img, x - h * 0.07f, base - h * 0.45f, h * 0.14f, h * 0.45f, 1, S(t));
    Circle(img, x - h * 0.18f, base - h * 0.58f, h * 0.24f, S(l));
    Circle(img, x + h * 0.18f, base - h * 0.6f, h * 0.24f, S(l));
    Circle(img, x, base - h * 0.78f, h * 0.27f, S(l));
}

void PineTree(Image& img, float x, float base, float h, Rgba leaf, bool snow) {
    Ramp l = MakeRamp(leaf);
    img.FillRect(int(x - 1), int(base - h * 0.2f), 3, int(h * 0.2f), Hex(0x5A3A28));
    // Tiers go from the widest at the bottom to the narrowest at the top. Each is 0.36 h high but
    // only 0.24 h above the last, so they overlap by 0.12 h and the upper one covers the tip
    // below. The snow cap starts 0.23 h up a tier, where the triangle is still 0.36 w to each
    // side, so its 0.35 w just fits inside.
    for (int i = 0; i < 3; ++i) {
        float ty = base - h * (0.25f + i * 0.24f), w = h * (0.36f - i * 0.08f);
        Polygon(img, {{x - w, ty}, {x + w, ty}, {x, ty - h * 0.36f}}, S(l));
        if (snow) PolyFlat(img, {{x - w * 0.35f, ty - h * 0.23f}, {x + w * 0.35f, ty - h * 0.23f}, {x, ty - h * 0.36f}}, Hex(0xF4F8FF));
    }
}

void PalmTree(Image& img, float x, float base, float h, Rgba leaf) {
    Ramp l = MakeRamp(leaf), t = MakeRampHsv(30, 0.5f, 0.6f);
    Curve(img, {x, base}, {x + h * 0.1f, base - h * 0.5f}, {x - h * 0.05f, base - h}, h * 0.05f, h * 0.035f, S(t));
    for (int i = 0; i < 5; ++i) {
        // The five angles run from pi to 2 pi, fanning the fronds from left to right. All start
        // where the trunk curve ends, at x - 0.05 h; changing one point means changing both. The
        // sine term makes the middle frond (i = 2) hang lowest, 0.27 h below the top, against 0.12
        // h for the outer two.
        float a = kPi + i * kPi / 4;
        Curve(img, {x - h * 0.05f, base - h}, {x + std::cos(a) * h * 0.3f, base - h - h * 0.12f},
              {x + std::cos(a) * h * 0.45f, base - h + std::fabs(std::sin(a)) * h * 0.15f + h * 0.12f}, h * 0.05f, 0.6f, S(l));
    }
}

void DeadTree(Image& img, float x, float base, float h, Rgba c) {
    Ramp t = MakeRamp(c);
    Curve(img, {x, base}, {x + h * 0.05f, base - h * 0.5f}, {x - h * 0.05f, base - h}, h * 0.06f, h * 0.02f, S(t));
    // Both branches start on the trunk's centre line, at 0.55 h on the right and 0.4 h on the
    // left, and taper to a thin tip.
    Curve(img, {x, base - h * 0.55f}, {x + h * 0.2f, base - h * 0.6f}, {x + h * 0.3f, base - h * 0.85f}, h * 0.03f, 0.6f, S(t));
    Curve(img, {x, base - h * 0.4f}, {x - h * 0.2f, base - h * 0.45f}, {x - h * 0.28f, base - h * 0.7f}, h * 0.03f, 0.6f, S(t));
}

void Pillar(Image& img, float x, float base, float h, Rgba c, bool broken) {
    Ramp s = MakeRamp(c);
    float w = h * 0.16f;
    RoundRect(img, x - w * 0.75f, base - h * 0.08f, w * 1.5f, h * 0.08f, 1, S(s));
    // A broken pillar has a jagged top between 0.7 h and 0.9 h and no capital. The whole one
    // overlaps its foot and capital by about 0.01 h, so rounding leaves no gap between the parts.
    if (broken) Polygon(img, {{x - w / 2, base - h * 0.08f}, {x + w / 2, base - h * 0.08f}, {x + w / 2, base - h * 0.8f}, {x, base - h * 0.7f}, {x - w / 2, base - h * 0.9f}}, S(s));
    else {
        RoundRect(img, x - w / 2, base - h * 0.92f, w, h * 0.85f, 1, S(s));
        RoundRect(img, x - w * 0.75f, base - h, w * 1.5f, h * 0.09f, 1, S(s));
    }
    // Grooves in the shaft. The step is at least 2 pixels, so they stay apart on small pillars and
    // the loop always advances.
    for (float gx = x - w * 0.2f; gx < x + w * 0.4f; gx += std::max(2.0f, w * 0.35f))
        Line(img, int(gx), int(base - h * 0.75f), int(gx), int(base - h * 0.12f), s.shadow);
}

void Crystal(Image& img, float x, float base, float h, float hue) {
    Style st = S(MakeRampHsv(hue, 0.55f, 0.95f));
    st.shine = true;
    Polygon(img, {{x - h * 0.14f, base}, {x - h * 0.16f, base - h * 0.7f}, {x, base - h}, {x + h * 0.16f, base - h * 0.7f}, {x + h * 0.14f, base}}, st);
}

void Gear(Image& img, float x, float y, float r, Rgba c) {
    Ramp m = MakeRamp(c);
    std::vector<P2> pts;
    for (int i = 0; i < 24; ++i) {
        // Points change radius in pairs: i = 0 and 1 lie at 0.82 r, 2 and 3 at r, and so on. The
        // 24 points therefore give 6 flat-topped teeth.
        float a = i * 2 * kPi / 24, rr = (i / 2) % 2 ? r : r * 0.82f;
        pts.push_back({x + std::cos(a) * rr, y + std::sin(a) * rr});
    }
    Polygon(img, pts, S(m));
    DiscFlat(img, x, y, r * 0.3f, m.line);
}

void Stars(Image& img, Rng& r, int n, int yMax) {
    for (int i = 0; i < n; ++i) {
        int x = r.Int(0, img.W() - 1), y = r.Int(0, yMax);
        Rgba c = r.Chance(0.3f) ? Hex(0xFFF4C0) : Hex(0xE8ECFF);
        img.Set(x, y, c);
        // About one star in seven becomes a small plus. Its arms can fall just off the canvas, so
        // this counts on Image::Set accepting such coordinates.
        if (r.Chance(0.15f)) img.Set(x + 1, y, c), img.Set(x - 1, y, c), img.Set(x, y + 1, c), img.Set(x, y - 1, c);
    }
}

Image Background(const Theme& t, uint64_t seed) {
    const std::string key = t.key;
    Rng r(seed);
    Image img(kBgW, kBgH);
    const int horizon = 100;
    float sh, ss, sv;
    ToHsv(t.skyTop, sh, ss, sv);
    // Night is judged from the brightness of the top sky colour, not from the theme's key. It
    // decides between stars with a moon and sun with clouds.
    const bool dark = sv < 0.4f;
    Bands(img, 0, horizon + 10, t.skyTop, t.skyBottom, 8);
    if (dark && !t.indoor) Stars(img, r, 70, horizon - 20);
    if (!t.indoor) {
        if (dark) {
            DiscFlat(img, 112, 26, 11, Hex(0xF4F0D8));
            // A second disc in the sky colour, shifted right and up, bites into the moon and
            // leaves a crescent. It must match the sky behind it, hence skyTop.
            DiscFlat(img, 117, 22, 9, t.skyTop);
        } else if (key != "deepsea") {
            Glow(img, 115, 28, 22, WithAlpha(Hex(0xFFF8D0), 120), 1.0f, 3);
            DiscFlat(img, 115, 28, 9, Hex(0xFFF4C8));
        }
        if (!dark)
            for (int i = 0; i < 5; ++i) Cloud(img, r.Range(0, 150), r.Range(12, 60), r.Range(22, 40), Mix(Hex(0xFFFFFF), t.skyBottom, 0.2f));
    }
    // Far layer.
    Rgba far = t.far, farEdge = Mix(t.far, t.skyBottom, 0.35f);
    // These two keys are tested before the indoor flag, so for them the far layer is water or
    // light shafts whatever that flag says.
    if (key == "coast" || key == "deepsea") {
        if (key == "coast") {
            Bands(img, horizon - 8, horizon + 4, Hex(0x3A8AD0), Hex(0x6AC0E8), 3);
            for (int i = 0; i < 12; ++i) img.FillRect(r.Int(0, 140), r.Int(horizon - 7, horizon + 2), r.Int(3, 8), 1, Hex(0xD8F4FF));
        } else {
            for (int i = 0; i < 6; ++i) {
                float x = r.Range(0, 150);
                PolyFlat(img, {{x, 0}, {x + 10, 0}, {x + 30, float(horizon)}, {x + 14, float(horizon)}}, WithAlpha(Hex(0xC0F0FF), 40));
            }
        }
    } else if (t.indoor) {
        // Cave or hall ceiling with hanging points.
        std::vector<float> ceil = Ridge(r, kBgW, 24, 14, 3);
        // The ceiling fills from the top down to the ridge height. The ridge can dip slightly
        // below 0 here, and such a column simply stays unpainted.
        for (int x = 0; x < kBgW; ++x)
            for (int y = 0; y < int(ceil[size_t(x)]); ++y) img.Set(x, y, Darker(far, 0.7f));
        if (key != "castle" && key != "clockwork")
            for (int i = 0; i < 9; ++i) {
                // The point starts 2 pixels inside the ceiling so that no gap opens under the
                // uneven edge. The column is clamped because x may round up to 150, one past the
                // last entry.
                float x = r.Range(0, 150), len = r.Range(10, 30), top = ceil[size_t(std::clamp(int(x), 0, kBgW - 1))] - 2;
                Polygon(img, {{x - 4, top}, {x + 4, top}, {x, top + len}}, S(MakeRamp(far)));
            }
        FillBelow(img, Ridge(r, kBgW, horizon - 6, 16, 3), horizon + 12, far, farEdge);
    } else {
        std::vector<float> ridge = Ridge(r, kBgW, horizon - 4, key == "peak" || key == "snow" ? 46 : 28, 4);
        FillBelow(img, ridge, horizon + 12, far, farEdge);
        // Snow covers the top five rows of the ridge, but only above row 76. A peak at row 50 is
        // white on rows 50 to 54, one at 74 on rows 74 and 75, and one at 80 stays bare.
        if (key == "snow" || key == "peak")
            for (int x = 0; x < kBgW; ++x)
                for (int y = int(ridge[size_t(x)]); y < int(ridge[size_t(x)]) + 5 && y < horizon - 24; ++y) img.Set(x, y, Hex(0xF4F8FF));
        if (key == "volcano") {
            Polygon(img, {{40, float(horizon)}, {66, 38}, {84, 38}, {110, float(horizon)}}, S(MakeRamp(Darker(far, 0.9f))));
            Glow(img, 75, 36, 18, WithAlpha(t.accent, 150), 1.0f, 3);
            PolyFlat(img, {{70, 38}, {80, 38}, {84, 70}, {76, 60}, {72, 80}}, t.accent);
        }
        if (key == "desert")
            for (int i = 0; i < 2; ++i) {
                float x = 30 + i * 70 + r.Range(-10, 10), w = r.Range(18, 28);
                // The factor 1.05 lightens the far colour a little, which sets the pyramids off
                // from the ridge behind them.
                Polygon(img, {{x - w, float(horizon)}, {x, float(horizon) - w * 1.1f}, {x + w, float(horizon)}}, S(MakeRamp(Darker(t.far, 1.05f))));
            }
    }
    // Mid layer: the theme's props along the horizon.
    Rgba mid = t.mid;
    // This ridge lies between about rows 89 and 104, so it closes the gap under each far layer,
    // including the sea that ends at row 104. The ground later repaints it from row 114 down.
    FillBelow(img, Ridge(r, kBgW, horizon + 4, 8, 3), kBgH, mid, Mix(mid, t.skyBottom, 0.2f));
    auto along = [&](int n, auto&& draw) {
        for (int i = 0; i < n; ++i) {
            // The width is cut into n equal slots, and each prop stands near the middle of its
            // slot, up to 6 pixels off. With n = 7 the centres are about 11, 32, 54, 75, 96, 118
            // and 139. The three middle ones usually fall in the 45 to 105 zone and are dropped
            // with a chance of 0.7, so a prop can still appear there.
            float x = (i + 0.5f) * kBgW / n + r.Range(-6, 6);
            if (x > 45 && x < 105 && r.Chance(0.7f)) continue;  // keep the middle open for the opponent
            draw(x, float(horizon + 6) + r.Range(-2, 4), r.Range(0.8f, 1.2f));
        }
    };
    // Exactly one branch runs, chosen by the key; a key that none of them lists gets the bare
    // ridge. The callbacks receive a foot position and a scale of 0.8 to 1.2. A foot below row 114
    // is cut off by the ground painted next, which plants the prop in it.
    if (key == "meadow" || key == "sky") along(7, [&](float x, float y, float k) { RoundTree(img, x, y, 26 * k, t.mid, Hex(0x6A4A30)); });
    else if (key == "forest" || key == "jungle") {
        // A back row in a lighter tint, placed without `along`, so these trees also fill the
        // middle. The larger gaps of the front row are then drawn over it.
        for (int i = 0; i < 11; ++i) RoundTree(img, r.Range(-10, 160), float(horizon + 2), r.Range(30, 50), Darker(t.far, 1.1f), Hex(0x4A3224));
        along(6, [&](float x, float y, float k) { RoundTree(img, x, y + 4, 34 * k, t.mid, Hex(0x5A3A28)); });
    } else if (key == "snow") along(8, [&](float x, float y, float k) { PineTree(img, x, y, 30 * k, Hex(0x3A6A58), true); });
    else if (key == "coast") along(4, [&](float x, float y, float k) { PalmTree(img, x, y + 6, 34 * k, Hex(0x3AA050)); });
    else if (key == "swamp" || key == "demon" || key == "chaos") along(6, [&](float x, float y, float k) { DeadTree(img, x, y, 34 * k, Darker(t.far, 0.8f)); });
    else if (key == "ruins" || key == "heaven" || key == "castle") along(6, [&](float x, float y, float k) { Pillar(img, x, y + 2, 40 * k, key == "castle" ? Hex(0x6A6478) : Hex(0xC8C0B0), r.Chance(0.4f)); });
    else if (key == "crystal" || key == "cave" || key == "abyss") along(7, [&](float x, float y, float k) { Crystal(img, x, y + 2, 22 * k, key == "cave" ? 30 : t.glowHue); });
    else if (key == "clockwork") along(5, [&](float x, float y, float k) { Gear(img, x, y - 16 * k, 14 * k, Hex(0xB08A48)); });
    else if (key == "deepsea") along(9, [&](float x, float y, float k) { Curve(img, {x, y + 6}, {x + 6, y - 10}, {x - 2, y - 24 * k}, 2.2f, 1, S(MakeRampHsv(150, 0.6f, 0.55f))); });
    else if (key == "volcano" || key == "desert" || key == "peak")
        along(6, [&](float x, float y, float k) { Ellipse(img, x, y + 2, 9 * k, 6 * k, S(MakeRamp(Darker(t.mid, 0.9f)))); });
    // Ground with perspective stripes and the arena where the opponent stands.
    const int groundTop = horizon + 14;
    for (int y = groundTop; y < kBgH; ++y) {
        float d = float(y - groundTop) / (kBgH - groundTop);
        // The square root makes stripes grow towards the viewer: stripe 2 takes 3 rows, stripe 8
        // takes 9. Odd stripes use the plain ground colour, even ones a darker mix.
        bool stripe = int(std::sqrt(d) * 9) % 2 == 1;
        for (int x = 0; x < kBgW; ++x) img.Set(x, y, stripe ? t.ground : Mix(t.ground, t.groundDark, 0.35f));
    }
    // A dark seam at the far end of the ground. It has to follow the loop above, which also writes
    // this row.
    for (int x = 0; x < kBgW; ++x) img.Set(x, groundTop, Mix(t.ground, t.groundDark, 0.7f));
    const int arena = 136;  // under the opponent's feet, above the top of an open menu
    // The larger ellipse, one row lower and mixed with the ground colour, stays visible as a soft
    // rim around the arena.
    EllipseFlat(img, 75, arena + 1, 52, 14, Mix(t.path, t.ground, 0.35f));
    EllipseFlat(img, 75, arena, 46, 11, t.path);
    for (int x = 28; x < 122; ++x) {
        float dx = (x - 75) / 46.0f;
        // Solves the arena ellipse for its far edge to lay a highlight there: row 125 at x = 75,
        // row 136 at the ends. At x = 28 the term under the root is already negative, and the max
        // keeps the root defined.
        int y = int(arena - 11 * std::sqrt(std::max(0.0f, 1 - dx * dx)));
        img.Set(x, y, Mix(t.path, Hex(0xFFFFFF), 0.3f));
    }
    // Foreground tufts and stones in the corners.
    for (int i = 0; i < 26; ++i) {
        // Tufts and stones keep to the outer 35 columns on either side and to row 146 or lower,
        // which leaves the arena's centre free.
        float x = r.Chance(0.5f) ? r.Range(0, 35) : r.Range(115, 150), y = r.Range(146, kBgH - 3);
        if (r.Chance(0.5f)) {
            Rgba g = Darker(t.groundDark, 0.9f);
            Line(img, int(x), int(y), int(x - 2), int(y - 4), g);
            Line(img, int(x), int(y), int(x), int(y - 5), g);
            Line(img, int(x), int(y), int(x + 2), int(y - 4), g);
        } else {
            Ellipse(img, x, y, r.Range(2.5f, 5), r.Range(2, 3.5f), S(MakeRamp(Darker(t.groundDark, 0.85f))));
        }
    }
    if (key == "deepsea" || key == "swamp")
        for (int i = 0; i < 20; ++i) {
            float x = r.Range(0, 150), y = r.Range(10, kBgH - 10);
            Ellipse(img, x, y, 1.5f, 1.5f, S(MakeRampHsv(190, 0.2f, 0.95f), true));
        }
    // Flakes are scattered over the whole picture as the last step, so they also fall in front of
    // props and ground.
    if (key == "snow")
        for (int i = 0; i < 60; ++i) img.Set(r.Int(0, kBgW - 1), r.Int(0, kBgH - 1), Hex(0xFFFFFF));
    return img;
}

// ------------------------------------------------------------------ tiles

struct TileDef {
    // Selects the drawing branch in Tileset and is exported as the tile's type, so a renamed tile
    // needs its branch renamed too.
    const char* name;
    // Has no effect on the drawing; it only reaches the game through the JSON property.
    bool solid;
};

// The tileset's layout, the same for every theme so that maps can change
// theme by changing their tileset.
const TileDef kTiles[] = {
    {"ground", false}, {"ground_alt", false}, {"ground_flowers", false}, {"ground_tall", false},
    {"path", false}, {"path_nw", false}, {"path_n", false}, {"path_ne", false},
    {"path_w", false}, {"path_e", false}, {"path_sw", false}, {"path_s", false},
    {"path_se", false}, {"path_inner_nw", false}, {"path_inner_ne", false}, {"path_inner_sw", false},
    {"path_inner_se", false}, {"water", true}, {"water_nw", true}, {"water_n", true},
    {"water_ne", true}, {"water_w", true}, {"water_e", true}, {"water_sw", true},
    {"water_s", true}, {"water_se", true}, {"water_inner_nw", true}, {"water_inner_ne", true},
    {"water_inner_sw", true}, {"water_inner_se", true}, {"tree", true}, {"tree_top", true},
    {"tree_bottom", true}, {"bush", true}, {"rock", true}, {"stump", true},
    {"wall_top", true}, {"wall", true}, {"roof_left", true}, {"roof", true},
    {"roof_right", true}, {"house_wall", true}, {"house_window", true}, {"house_door", false},
    {"exit_stairs", false}, {"exit_portal", false}, {"exit_arrow", false}, {"fence", true},
    {"sign", true}, {"bridge_h", false}, {"bridge_v", false}, {"flowers", false},
    {"pot", true}, {"crate", true}, {"lamp", true}, {"carpet", false},
};
// 56 tiles, which makes 7 rows of 8. A tile's index is both its cell in the picture and its id in
// the JSON, so inserting or reordering entries renumbers the tiles after them, and maps that store
// ids would show other tiles. Append new ones at the end.
constexpr int kTileCount = int(sizeof(kTiles) / sizeof(kTiles[0]));

// The palette of one tileset, worked out once from the theme so that all its tiles share the same
// colours.
struct TileColors {
    Rgba ground, groundAlt, groundDark, path, pathEdge, water, waterLight, waterDeep, leaf, trunk, wall, wallTop, roof, house;
};

TileColors Colors(const Theme& t) {
    TileColors c;
    c.ground = t.ground;
    c.groundAlt = Mix(t.ground, t.groundDark, 0.3f);
    c.groundDark = t.groundDark;
    c.path = t.path;
    c.pathEdge = Mix(t.path, t.groundDark, 0.45f);
    std::string key = t.key;
    // Water tiles keep their names and their solid flag in each theme; only the colours turn them
    // into lava or a dark void.
    bool lava = key == "volcano" || key == "demon" || key == "chaos";
    bool voidw = key == "abyss" || key == "heaven";
    c.water = lava ? Hex(0xE85020) : voidw ? Hex(0x281A60) : Hex(0x3A8AD8);
    c.waterLight = lava ? Hex(0xFFC040) : voidw ? Hex(0x8A70E0) : Hex(0x8AD0F8);
    c.waterDeep = lava ? Hex(0xA02810) : voidw ? Hex(0x100830) : Hex(0x2A60B0);
    c.leaf = key == "snow" ? Hex(0x3A6A58) : (key == "desert" ? Hex(0x5A9A48) : t.mid);
    c.trunk = Hex(0x6A4A30);
    c.wall = Mix(t.far, Hex(0x808080), 0.3f);
    c.wallTop = Mix(c.wall, Hex(0xFFFFFF), 0.25f);
    // Steps of 37 degrees set neighbouring root values clearly apart in hue, and the remainder
    // wraps it: 10 gives 370, so hue 10.
    c.roof = Hsv(float((int(t.root) * 37) % 360), 0.55f, 0.65f);
    c.house = Hex(0xE8D8B8);
    return c;
}

// Leaves the outermost ring of the tile alone. Points may coincide, so n is the most pixels that
// can change, not an exact count.
void Speckle(Image& img, int ox, int oy, Rng& r, Rgba c, int n) {
    for (int i = 0; i < n; ++i) img.Set(ox + r.Int(1, kTile - 2), oy + r.Int(1, kTile - 2), c);
}

// Draws material `fill` over `base` on one tile where the 3 x 3 block piece
// says so: edges are rounded by a few pixels so blocks read as soft shapes.
void Piece(Image& img, int ox, int oy, const std::string& piece, bool inner, Rgba fill, Rgba edge) {
    // Which sides of the tile are outside the material.
    bool n = piece.find('n') != std::string::npos, s = piece.find('s') != std::string::npos;
    // Sides are found by single letters, so callers must pass only the suffix, such as "nw". A
    // full name like "path_inner_se" would also match the n in "inner". An empty piece has no
    // outside and fills the whole tile.
    bool w = piece.find('w') != std::string::npos, e = piece.find('e') != std::string::npos;
    const int m = 6;  // margin of the material inside an edge tile
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            bool in;
            if (!inner) {
                // A positive distance means the pixel is outside on that axis, and -1 stands for
                // an axis without an edge. For a "w" piece x = 5 gives 1 and is outside, while x =
                // 6 gives 0 and is inside.
                float dx = w ? float(m - x) : e ? float(x - (kTile - 1 - m)) : -1;
                float dy = n ? float(m - y) : s ? float(y - (kTile - 1 - m)) : -1;
                if (dx > 0 && dy > 0) in = dx * dx + dy * dy <= 0.0f;
                else in = dx <= 0 && dy <= 0;
            } else {
                // Inner corner: material everywhere except a rounded notch.
                float cx = w ? 0 : kTile - 1, cy = n ? 0 : kTile - 1;
                float d = std::hypot(x - cx, y - cy);
                in = d > m;
            }
            // Pixels outside the material are left untouched rather than painted, because Tileset
            // tells the two apart with Filled.
            if (!in) continue;
            bool border = false;
            if (!inner) {
                border = (w && x == m) || (e && x == kTile - 1 - m) || (n && y == m) || (s && y == kTile - 1 - m);
            } else {
                float cx = w ? 0 : kTile - 1, cy = n ? 0 : kTile - 1;
                // The notch is a quarter circle of radius 6, and its border is the ring from there
                // out to 7. For inner "nw" on the top row, x = 6 is still notch, x = 7 is edge and
                // x = 8 is fill.
                border = std::hypot(x - cx, y - cy) <= m + 1.0f;
            }
            img.Set(ox + x, oy + y, border ? edge : fill);
        }
}

Image Tileset(const Theme& t, uint64_t seed) {
    // One generator serves all tiles in table order. Adding a random draw to one tile therefore
    // changes the look of every tile after it.
    Rng r(seed);
    TileColors c = Colors(t);
    const int rows = (kTileCount + kTileCols - 1) / kTileCols;
    Image img(kTileCols * kTile, rows * kTile);
    for (int i = 0; i < kTileCount; ++i) {
        const int ox = (i % kTileCols) * kTile, oy = (i / kTileCols) * kTile;
        const std::string name = kTiles[i].name;
        // Each tile starts as speckled ground, and its branch then paints over this or replaces
        // it. The speckles are drawn even for tiles cleared just below, which still uses up random
        // draws.
        Image tile(kTile, kTile, c.ground);
        Speckle(tile, 0, 0, r, c.groundAlt, 10);
        // Props and exit marks go on the Decoration layer over any floor
        // (path, carpet, bridge), so they carry no ground of their own.
        static const std::vector<std::string> kOverFloor = {
            "tree", "tree_bottom", "bush", "rock", "stump", "exit_stairs", "exit_portal", "exit_arrow",
            "fence", "sign", "pot", "crate", "lamp"};
        if (std::find(kOverFloor.begin(), kOverFloor.end(), name) != kOverFloor.end()) tile = Image(kTile, kTile);
        // Covers the whole tile with bands of 6 rows, then adds three short glints. The 24 rows
        // hold an even number of bands, so stacked water tiles continue the pattern without a
        // seam.
        auto water = [&](Image& im) {
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x) im.Set(x, y, (y / 6) % 2 ? c.water : Mix(c.water, c.waterDeep, 0.3f));
            for (int k = 0; k < 3; ++k) {
                int wx = r.Int(2, 16), wy = r.Int(2, 20);
                im.FillRect(wx, wy, 4, 1, c.waterLight);
            }
        };
        if (name == "ground_alt") Speckle(tile, 0, 0, r, c.groundDark, 14);
        else if (name == "ground_flowers" || name == "flowers") {
            for (int k = 0; k < (name == "flowers" ? 7 : 4); ++k) {
                int fx = r.Int(3, 20), fy = r.Int(3, 20);
                Rgba fc = Hsv(r.Pick(std::vector<float>{0, 50, 300, 200}), 0.6f, 1.0f);
                tile.Set(fx, fy, fc), tile.Set(fx + 1, fy, fc), tile.Set(fx, fy + 1, fc), tile.Set(fx + 1, fy + 1, Hex(0xFFF080));
            }
        } else if (name == "ground_tall") {
            for (int k = 0; k < 9; ++k) {
                int gx = r.Int(2, 21), gy = r.Int(6, 22);
                Line(tile, gx, gy, gx - 1, gy - 4, c.groundDark);
                Line(tile, gx, gy, gx + 1, gy - 4, c.groundDark);
            }
        } else if (name.rfind("path", 0) == 0) {
            // Keeps what follows the last underscore: "path_inner_nw" gives "nw", and plain "path"
            // gives an empty piece, the full tile.
            std::string piece = name.size() > 4 ? name.substr(name.find_last_of('_') + 1) : "";
            bool inner = name.find("inner") != std::string::npos;
            Image m(kTile, kTile);
            Piece(m, 0, 0, piece, inner, c.path, c.pathEdge);
            Speckle(m, 0, 0, r, c.pathEdge, 0);
            for (int k = 0; k < 6; ++k) {
                int px = r.Int(2, 21), py = r.Int(2, 21);
                // Flecks land only on pixels of the exact path colour, which keeps the edge line
                // whole and the outside empty.
                if (m.Filled(px, py) && m.Get(px, py) == c.path) m.Set(px, py, Mix(c.path, c.pathEdge, 0.5f));
            }
            tile.Blit(m, 0, 0);
        } else if (name.rfind("water", 0) == 0) {
            std::string piece = name.size() > 5 ? name.substr(name.find_last_of('_') + 1) : "";
            bool inner = name.find("inner") != std::string::npos;
            Image wt(kTile, kTile);
            water(wt);
            Image m(kTile, kTile);
            // Here Piece only makes a mask: white marks water, black marks the shore line. The
            // texture is drawn separately because Piece can fill with just one colour. The two
            // mask colours must stay different from each other.
            Piece(m, 0, 0, piece, inner, Hex(0xFFFFFF), Hex(0x000000));
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x) {
                    if (!m.Filled(x, y)) continue;
                    tile.Set(x, y, m.Get(x, y) == Hex(0x000000) ? c.waterLight : wt.Get(x, y));
                }
        } else if (name == "tree" || name == "tree_top" || name == "tree_bottom") {
            Image big(kTile, kTile * 2);
            Ramp leaf = MakeRamp(c.leaf), trunk = MakeRamp(c.trunk);
            EllipseFlat(big, 12, 44, 9, 3, Rgba{20, 12, 30, 70});
            RoundRect(big, 9, 30, 6, 15, 1, S(trunk));
            Circle(big, 7, 24, 7, S(leaf));
            Circle(big, 17, 24, 7, S(leaf));
            Circle(big, 12, 16, 9, S(leaf));
            // The tall tree is outlined before it is cut in two, so the outline runs on from one
            // tile to the other.
            big.OutlineInside(kInk);
            if (name == "tree") {
                // One-tile tree: a smaller crown on a short trunk.
                Image shrunk(kTile, kTile);
                RoundRect(shrunk, 10, 15, 4, 8, 1, S(trunk));
                Circle(shrunk, 7.5f, 12, 5.5f, S(leaf));
                Circle(shrunk, 16.5f, 12, 5.5f, S(leaf));
                Circle(shrunk, 12, 8, 7, S(leaf));
                shrunk.OutlineInside(kInk);
                // The shadow goes straight onto the tile after the tree was outlined on its own
                // image, so it lies beneath the tree and gets no ink line.
                EllipseFlat(tile, 12, 22, 7, 2, Rgba{20, 12, 30, 70});
                tile.Blit(shrunk, 0, 0);
            } else {
                Image half(kTile, kTile);
                // Shifting the 48-row picture up by one tile brings its lower half into view; the
                // top half needs no shift.
                half.Blit(big, 0, name == "tree_top" ? 0 : -kTile);
                if (name == "tree_top") {
                    // The top half stands over whatever is behind it: no ground.
                    tile = Image(kTile, kTile);
                }
                tile.Blit(half, 0, 0);
            }
        } else if (name == "bush") {
            // Like most props, it is drawn on an empty image of its own, so the outline follows
            // the shape and not the tile.
            Image b(kTile, kTile);
            Ellipse(b, 12, 14, 10, 7, S(MakeRamp(c.leaf)));
            b.OutlineInside(kInk);
            tile.Blit(b, 0, 0);
        } else if (name == "rock") {
            Image b(kTile, kTile);
            Ellipse(b, 12, 14, 9, 7, S(MakeRamp(Mix(c.wall, Hex(0x909090), 0.5f))));
            b.OutlineInside(kInk);
            tile.Blit(b, 0, 0);
        } else if (name == "stump") {
            Image b(kTile, kTile);
            RoundRect(b, 6, 10, 12, 9, 2, S(MakeRamp(c.trunk)));
            Ellipse(b, 12, 10, 6, 2.5f, S(MakeRampHsv(35, 0.4f, 0.8f)));
            b.OutlineInside(kInk);
            tile.Blit(b, 0, 0);
        } else if (name == "wall" || name == "wall_top") {
            Rgba base = name == "wall" ? c.wall : c.wallTop;
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x) {
                    // Mortar fills rows 7, 15 and 23. Upright joints are 12 pixels apart and move
                    // by 6 in odd courses: x = 11 and 23 in the first course, 5 and 17 in the
                    // second. Two bricks fit the width exactly, so walls join sideways.
                    bool mortar = name == "wall" && (y % 8 == 7 || (x + (y / 8 % 2) * 6) % 12 == 11);
                    tile.Set(x, y, mortar ? Darker(base, 0.7f) : base);
                }
            if (name == "wall_top") for (int x = 0; x < kTile; ++x) tile.Set(x, kTile - 1, Darker(base, 0.6f)), tile.Set(x, 0, Mix(base, Hex(0xFFFFFF), 0.3f));
        } else if (name.rfind("roof", 0) == 0) {
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x) tile.Set(x, y, y % 6 == 5 ? Darker(c.roof, 0.7f) : (y % 6 == 0 ? Mix(c.roof, Hex(0xFFFFFF), 0.2f) : c.roof));
            // Cuts the tile along its diagonal: row 0 is cleared completely, row 23 only at x = 0.
            // The ink line two steps down runs through the cleared pixels next to the slope, so it
            // has to be drawn after this.
            if (name == "roof_left") for (int y = 0; y < kTile; ++y) for (int x = 0; x < kTile - y; ++x) tile.Set(x, y, Rgba{});
            if (name == "roof_right") for (int y = 0; y < kTile; ++y) for (int x = y; x < kTile; ++x) tile.Set(x, y, Rgba{});
            if (name == "roof_left") for (int y = 0; y < kTile; ++y) tile.Set(kTile - 1 - y, y, kInk);
            if (name == "roof_right") for (int y = 0; y < kTile; ++y) tile.Set(y, y, kInk);
        } else if (name.rfind("house", 0) == 0) {
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x) tile.Set(x, y, x % 8 == 0 ? Darker(c.house, 0.8f) : c.house);
            if (name == "house_window") {
                tile.FillRect(6, 6, 12, 10, kInk);
                tile.FillRect(7, 7, 10, 8, Hex(0x88C8F0));
                tile.FillRect(11, 7, 2, 8, kInk);
                tile.FillRect(7, 10, 10, 1, kInk);
            }
            if (name == "house_door") {
                tile.FillRect(6, 4, 12, 20, kInk);
                // The wood is inset on the left, right and top but reaches the last row, so the
                // door stands open to the ground without a line below it.
                tile.FillRect(7, 5, 10, 19, MakeRamp(c.trunk).base);
                tile.Set(15, 14, Hex(0xF0D060));
            }
        } else if (name == "exit_stairs") {
            // Each step is 4 pixels narrower than the one above and 5 rows high. The factors run
            // 0.5, 0.5, 0.34, 0.3, so the stairs sink into the dark as they go down.
            for (int k = 0; k < 4; ++k) tile.FillRect(3 + k * 2, 4 + k * 5, 18 - k * 4, 5, k % 2 ? Darker(c.wall, 0.6f - k * 0.1f) : Darker(c.wall, 0.5f - k * 0.08f));
            for (int k = 0; k < 4; ++k) tile.FillRect(3 + k * 2, 4 + k * 5, 18 - k * 4, 1, kInk);
        } else if (name == "exit_portal") {
            Glow(tile, 12, 12, 11, WithAlpha(Hsv(t.glowHue, 0.6f, 1.0f), 200), 1.0f, 4);
            EllipseFlat(tile, 12, 12, 6, 8, Hsv(t.glowHue, 0.5f, 1.0f));
            EllipseFlat(tile, 12, 12, 3, 5, Hex(0xFFFFFF));
        } else if (name == "exit_arrow") {
            PolyFlat(tile, {{12, 3}, {21, 12}, {16, 12}, {16, 21}, {8, 21}, {8, 12}, {3, 12}}, Hsv(50, 0.7f, 1.0f));
            Image o(kTile, kTile);
            PolyFlat(o, {{12, 3}, {21, 12}, {16, 12}, {16, 21}, {8, 21}, {8, 12}, {3, 12}}, Hsv(50, 0.7f, 1.0f));
            o.OutlineInside(kInk);
            tile.Blit(o, 0, 0);
        } else if (name == "fence") {
            Ramp wd = MakeRamp(c.trunk);
            Image f(kTile, kTile);
            for (int x : {3, 19}) RoundRect(f, float(x), 6, 3, 16, 1, S(wd));
            // The rails span the full 24 pixels, so neighbouring fence tiles join into one.
            RoundRect(f, 0, 9, 24, 3, 0, S(wd));
            RoundRect(f, 0, 16, 24, 3, 0, S(wd));
            f.OutlineInside(kInk);
            tile.Blit(f, 0, 0);
        } else if (name == "sign") {
            Image f(kTile, kTile);
            RoundRect(f, 10.5f, 12, 3, 11, 0, S(MakeRamp(c.trunk)));
            RoundRect(f, 3, 3, 18, 11, 1, S(MakeRampHsv(35, 0.45f, 0.8f)));
            f.OutlineInside(kInk);
            // The lines of writing are added after the outline, so they stay plain strokes inside
            // the board.
            for (int y : {6, 9}) f.FillRect(6, y, 12, 1, MakeRampHsv(35, 0.45f, 0.8f).line);
            tile.Blit(f, 0, 0);
        } else if (name == "bridge_h" || name == "bridge_v") {
            water(tile);
            bool h = name == "bridge_h";
            Ramp wd = MakeRampHsv(30, 0.5f, 0.7f);
            // k runs along the bridge and q across it, and the swap below turns one pattern into
            // both directions. Starting q at 3 leaves three pixels of water on each side. Planks
            // are 6 pixels long, so four fit a tile and bridges continue without a break.
            for (int k = 0; k < kTile; ++k)
                for (int q = 3; q < kTile - 3; ++q) {
                    int x = h ? k : q, y = h ? q : k;
                    tile.Set(x, y, (k % 6 == 5) ? wd.line : (q == 3 || q == kTile - 4) ? wd.shadow : wd.base);
                }
        } else if (name == "pot" || name == "crate" || name == "lamp") {
            Image f(kTile, kTile);
            if (name == "pot") {
                Ellipse(f, 12, 15, 7, 7, S(MakeRampHsv(20, 0.55f, 0.7f)));
                RoundRect(f, 8, 5, 8, 4, 1, S(MakeRampHsv(20, 0.55f, 0.7f)));
            } else if (name == "crate") {
                RoundRect(f, 3, 4, 18, 18, 1, S(MakeRampHsv(32, 0.55f, 0.7f)));
                Line(f, 4, 5, 20, 21, MakeRampHsv(32, 0.55f, 0.7f).line);
            } else {
                RoundRect(f, 11, 8, 2, 15, 0, S(MakeRampHsv(220, 0.1f, 0.4f)));
                // The glow goes onto the tile and not onto f; otherwise it would be outlined along
                // with the lamp.
                Glow(tile, 12, 6, 9, Hsv(45, 0.6f, 1.0f, 160), 1.0f, 3);
                RoundRect(f, 8.5f, 2, 7, 7, 1, S(MakeRampHsv(45, 0.6f, 1.0f)));
            }
            f.OutlineInside(kInk);
            tile.Blit(f, 0, 0);
        } else if (name == "carpet") {
            for (int y = 0; y < kTile; ++y)
                for (int x = 0; x < kTile; ++x) tile.Set(x, y, (x < 2 || x > 21) ? Hsv(45, 0.7f, 0.9f) : Hsv(355, 0.65f, 0.6f));
        }
        img.Blit(tile, ox, oy, false);
    }
    return img;
}

// Describes the enlarged picture, so its sizes are in output pixels: 96 per tile, 768 x 672 in
// all. Columns, rows and scale must match what Tileset draws and AddScenery writes. Keys and names
// are inserted without escaping, so they must not contain quotes or backslashes.
std::string TilesetJson(const Theme& t) {
    const int rows = (kTileCount + kTileCols - 1) / kTileCols, px = kTile * kTileScale;
    // Tiled 1.8, the oldest Tiled the maps are edited in: a tile's class is "type".
    std::string j = "{\n  \"type\": \"tileset\",\n  \"version\": \"1.8\",\n  \"tiledversion\": \"1.8.2\",\n";
    j += "  \"name\": \"" + std::string(t.key) + "\",\n";
    j += "  \"image\": \"" + std::string(t.key) + ".png\",\n";
    j += "  \"imagewidth\": " + std::to_string(kTileCols * px) + ",\n  \"imageheight\": " + std::to_string(rows * px) + ",\n";
    j += "  \"tilewidth\": " + std::to_string(px) + ",\n  \"tileheight\": " + std::to_string(px) + ",\n";
    j += "  \"tilecount\": " + std::to_string(kTileCount) + ",\n  \"columns\": " + std::to_string(kTileCols) + ",\n";
    j += "  \"margin\": 0,\n  \"spacing\": 0,\n  \"tiles\": [\n";
    for (int i = 0; i < kTileCount; ++i) {
        j += "    {\"id\": " + std::to_string(i) + ", \"type\": \"" + kTiles[i].name + "\", \"properties\": [" +
             "{\"name\": \"name\", \"type\": \"string\", \"value\": \"" + kTiles[i].name + "\"}, " +
             "{\"name\": \"solid\", \"type\": \"bool\", \"value\": " + (kTiles[i].solid ? "true" : "false") + "}]}";
        // JSON allows no comma after the last element.
        j += i + 1 < kTileCount ? ",\n" : "\n";
    }
    j += "  ]\n}\n";
    return j;
}

// ------------------------------------------------------------ field objects

Image Chest(bool open) {
    Image img(24, 24);
    Ramp wood = MakeRampHsv(28, 0.6f, 0.62f), gold = MakeRampHsv(45, 0.85f, 0.98f);
    EllipseFlat(img, 12, 21, 10, 2.5f, Rgba{20, 12, 30, 70});
    Image c(24, 24);
    RoundRect(c, 3, 11, 18, 10, 1.5f, S(wood));
    // Both states share the shadow and the body at the same place, so swapping the pictures does
    // not make the chest jump. The glow is put on img, under the outlined chest, and so gets no
    // ink line.
    if (open) {
        RoundRect(c, 3, 3, 18, 7, 1.5f, S(wood));
        c.FillRect(5, 10, 14, 3, Hex(0x2A1A20));
        Glow(img, 12, 9, 10, Hsv(48, 0.5f, 1.0f, 170), 1.0f, 3);
    } else {
        Ellipse(c, 12, 11, 9, 5, S(wood));
        c.FillRect(3, 11, 18, 2, gold.base);
        RoundRect(c, 10, 11, 4, 5, 1, S(gold));
    }
    c.OutlineInside(kInk);
    img.Blit(c, 0, 0);
    return img;
}

Image AvatarPickup() {
    Image img(24, 24);
    Glow(img, 12, 12, 12, Hsv(300, 0.4f, 1.0f, 170), 1.0f, 4);
    Image c(24, 24);
    Style st = S(MakeRampHsv(290, 0.5f, 0.95f));
    st.shine = true;
    Circle(c, 12, 12, 6, st);
    c.OutlineInside(kInk);
    img.Blit(c, 0, 0);
    // A white plus centred on (12, 3), with arms of 3 pixels. It comes after the blit so that it
    // lies on top of the glow and the orb.
    for (int k = -3; k <= 3; ++k) img.Set(12 + k, 3, Hex(0xFFFFFF)), img.Set(12, 3 + k, Hex(0xFFFFFF));
    return img;
}

Image TouchMarker() {
    Image img(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Distance from the centre, with the vertical part stretched by 1.6, which flattens
            // the ring to 7.5 pixels sideways and about 4.7 up and down. On row 8, x = 14 gives
            // 6.55 and is yellow, x = 12 gives 4.57 and is the inner ink rim, and x = 11 gives
            // 3.59 and stays empty.
            float d = std::hypot(x + 0.5f - 8, (y + 0.5f - 8) * 1.6f);
            if (d <= 7.5f && d >= 5.5f) img.Set(x, y, Hsv(50, 0.6f, 1.0f, 230));
            else if (d < 7.5f && d > 4.5f) img.Set(x, y, kInk);
        }
    return img;
}

}  // namespace

void AddScenery(std::vector<Job>& jobs, const Config& cfg) {
    const World world = LoadWorld(cfg);
    int pictures = std::max(kMapCount, world.mapRows);
    // Makes sure the highest image number in use gets a picture: image 40 needs at least 41, and
    // all numbers below it are drawn too.
    for (auto& [image, theme] : world.imageTheme) pictures = std::max(pictures, image + 1);
    for (int n = 0; n < pictures; ++n) {
        std::string path = "Map/" + std::to_string(n);
        const Theme& theme = ThemeAt(ImageTheme(world, n));
        // The lambda holds a reference to the theme and runs later, so ThemeAt must return an
        // object that outlives the jobs. The path is copied because the local string ends with the
        // loop pass.
        jobs.push_back({path, "map", [&theme, path](Output& o, uint64_t seed) { o.Png(path, Background(theme, seed), kBgScale); }});
    }
    // One tileset per theme, whichever maps use it.
    for (int i = 0; i < kMapCount; ++i) {
        const Theme& theme = ThemeAt(i);
        // The key is the file name, so two themes with the same key would write to the same files.
        std::string tiles = std::string("Tiles/") + theme.key;
        jobs.push_back({tiles, "tiles", [&theme, tiles](Output& o, uint64_t seed) {
                            o.Png(tiles, Tileset(theme, seed), kTileScale);
                            // Picture and description are written by one job, so they cannot be
                            // built apart from each other.
                            o.Text(tiles + ".tsj", TilesetJson(theme));
                        }});
    }
    // The field objects ignore the seed and look the same for any value of it.
    jobs.push_back({"Field/chest_closed", "field", [](Output& o, uint64_t) { o.Png("Field/chest_closed", Chest(false), 4); }});
    jobs.push_back({"Field/chest_open", "field", [](Output& o, uint64_t) { o.Png("Field/chest_open", Chest(true), 4); }});
    jobs.push_back({"Field/avatar_pickup", "field", [](Output& o, uint64_t) { o.Png("Field/avatar_pickup", AvatarPickup(), 4); }});
    jobs.push_back({"Field/touch_marker", "field", [](Output& o, uint64_t) { o.Png("Field/touch_marker", TouchMarker(), 4); }});
}

}  // namespace qv::assetgen
