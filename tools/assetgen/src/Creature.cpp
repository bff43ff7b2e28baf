/*
 * Paints a symmetric creature sprite from a CreatureSpec. DrawCreature calls Compose at shrinking
 * scales on a canvas twice the frame's size, keeps the first drawing that fits and cuts the frame
 * out of it. Compose shares one Ctx among the painters: it carries the palette, the random source,
 * the anchors and three layers, with halos in back, parts behind the body in under and the body in
 * img. The family painter must run first, because the crest is traced from its outline and the
 * other features hang on the anchors. After that the layers are merged, the left half is mirrored,
 * rare grades are recoloured and the outline is laid.
 */
#include "Creature.h"

#include <algorithm>
#include <cmath>

#include "CreatureKit.h"

namespace qv::assetgen {

// The table is indexed by the enum's numeric value, so its order has to follow the declaration of
// Family; a family added or moved there needs the same change here. Family::Count has no name and
// must not be passed.
const char* FamilyName(Family f) {
    static const char* names[] = {"slime", "beast", "bird", "golem", "ghost", "plant", "insect", "bat", "skeleton",
                                  "mushroom", "elemental", "eye", "crab", "jelly", "armor", "dragon", "imp", "robot",
                                  "snake"};
    return names[int(f)];
}

namespace kit {

namespace {

Pal MakePal(const CreatureSpec& sp, Rng& rng) {
    Pal p;
    p.body = MakeRampHsv(sp.hue, sp.sat, sp.val);
    // Paler and lighter than the body: a saturation of 0.8 and value of 0.7 become 0.36 and 0.88.
    // The cap of 0.97 holds back bodies that are already bright.
    p.belly = MakeRampHsv(sp.hue + rng.Range(-25, 25), sp.sat * 0.45f, std::min(0.97f, sp.val + 0.18f));
    p.accent = MakeRampHsv(sp.accentHue, 0.55f, 0.85f);
    // Roughly the opposite hue, passed on unwrapped: a body hue of 200 gives 350 to 410 here.
    p.extra = MakeRampHsv(sp.hue + 180 + rng.Range(-30, 30), std::min(1.0f, sp.sat + 0.1f), sp.val * 0.9f);
    p.metal = MakeRampHsv(215, 0.12f, 0.72f, 1.3f);
    p.bone = MakeRampHsv(45, 0.18f, 0.92f);
    p.glow = MakeRampHsv(sp.glowHue, 0.85f, 1.0f);
    // A near-black tinted with the body's hue. Its value of 0.13 lies below the 0.2 cut-off in
    // Precious, so mouths and lid lines drawn in it survive the recolouring of rare grades.
    p.outline = Hsv(sp.hue + 10, std::min(1.0f, sp.sat + 0.3f), 0.13f);
    // Nearly colourless and bright, which is what Precious tests for when it spares eye whites and
    // teeth; a more saturated white would turn gold.
    p.white = Hex(0xF6F4EC);
    p.pupil = Hex(0x1B1426);
    p.mouth = Hex(0x3A1020);
    p.tongue = Hex(0xE0506A);
    p.blush = Hsv(350, 0.45f, 1.0f, 150);
    return p;
}

}  // namespace

// ------------------------------------------------------------------ faces

void Eye(Ctx& c, float x, float y, float r, int style, bool leftSide) {
    auto& img = c.img;
    const Pal& p = c.pal;
    switch (style) {
        case EyeGlow: {
            Glow(c.back, x, y, r * 2.6f, WithAlpha(p.glow.light, 120), 1.0f, 3);
            Ellipse(img, x, y, r, r * 0.75f, S(p.glow, true));
            if (r >= 2.2f) {  // a slit pupil keeps big glowing eyes from looking blank
                // For r = 4 this gives h = 2, a slit five pixels tall from y - 2 to y + 2.
                int h = std::max(1, int(r * 0.55f));
                Line(img, int(std::floor(x)), int(y) - h, int(std::floor(x)), int(y) + h, p.pupil);
            }
            Dot(img, int(x - r * 0.45f), int(y - r * 0.25f), p.glow.shine);
            break;
        }
        case EyeBeady: {
            DiscFlat(img, x, y, std::max(1.0f, r * 0.55f), p.pupil);
            Dot(img, int(x - r * 0.25f), int(y - r * 0.3f), p.white);
            break;
        }
        case EyeInsect: {
            Style st = S(MakeRampHsv(c.traits.glowHue, 0.7f, 0.55f), true);
            st.shine = true;
            Ellipse(img, x, y, r * 1.1f, r, st);
            break;
        }
        // Cute, angry and sleepy eyes share this white eyeball; the last two then cover part of it
        // with a lid in a body tone.
        default: {
            // Base, light and shine are the same white, so the shadow tone alone gives the eyeball
            // its shading.
            Style sc = S({p.outline, Hex(0xCFCBD8), p.white, p.white, p.white}, true);
            sc.t1 = -0.5f;
            Ellipse(img, x, y, r, r * 1.1f, sc);
            float pr = r * 0.6f;
            // Both pupils sit a little toward the nose: the left eye's moves right and the right
            // eye's moves left, by 0.15 of the radius.
            float px = x + (leftSide ? r * 0.15f : -r * 0.15f);
            DiscFlat(img, px, y + r * 0.1f, pr, p.pupil);
            // The coloured centre is left out of small eyes, where it would eat up the pupil: at r
            // = 2.5 the pupil's radius is 1.5 and this disc's is about 0.7.
            if (r >= 2.5f) DiscFlat(img, px, y + r * 0.1f, pr * 0.45f, Mix(p.glow.base, p.pupil, 0.3f));
            Dot(img, int(px - pr * 0.4f), int(y - pr * 0.3f), Hex(0xFFFFFF));
            if (style == EyeAngry) {
                // A brow cuts the eye from the inner top corner downward.
                float dir = leftSide ? 1.0f : -1.0f;
                // With dir = 1 for the left eye, +x is the inner side. For r = 4 the lid's lower
                // edge starts 4 pixels above the centre at the outer end and falls to 0.2 above it
                // at the inner end, which gives the frown. The right eye gets the same shape with
                // x reversed.
                std::vector<P2> lid = {{x - r * 1.4f * dir, y - r * 1.6f},
                                       {x + r * 1.4f * dir, y - r * 1.6f},
                                       {x + r * 1.4f * dir, y - r * 0.05f},
                                       {x - r * 1.4f * dir, y - r * 1.0f}};
                PolyFlat(img, lid, p.body.shadow);
                Line(img, int(x - r * 1.2f * dir), int(y - r * 1.1f), int(x + r * 1.2f * dir), int(y - r * 0.15f),
                     p.outline);
            } else if (style == EyeSleepy) {
                // A level lid that hides nearly the whole upper half, stopping 0.1 r above the
                // centre.
                std::vector<P2> lid = {{x - r * 1.3f, y - r * 1.3f}, {x + r * 1.3f, y - r * 1.3f},
                                       {x + r * 1.3f, y - r * 0.1f}, {x - r * 1.3f, y - r * 0.1f}};
                PolyFlat(img, lid, p.body.base);
                Line(img, int(x - r), int(y - r * 0.1f), int(x + r), int(y - r * 0.1f), p.outline);
            }
        }
    }
}

void Mouth(Ctx& c, float x, float y, float w, int style) {
    auto& img = c.img;
    const Pal& p = c.pal;
    w = std::max(w, 2.0f);
    switch (style) {
        case MouthSmile:
            // A parabola with its lowest point in the middle: w = 6 sags 2.1 pixels there and 0 at
            // the corners. Each step moves half a pixel sideways, so the line has no gaps, and the
            // limit of 1.001 lets the right corner be reached despite rounding.
            for (float t = -1; t <= 1.001f; t += 0.5f / w) {
                float px = x + t * w, py = y + (1 - t * t) * w * 0.35f;
                Dot(img, int(std::floor(px)), int(std::floor(py)), p.outline);
            }
            break;
        case MouthO:
            EllipseFlat(img, x, y + w * 0.3f, w * 0.45f, w * 0.5f, p.outline);
            EllipseFlat(img, x, y + w * 0.35f, w * 0.25f, w * 0.3f, p.mouth);
            break;
        case MouthNone: break;
        // Open, fanged and toothed mouths share a trapezoid that narrows downward to 0.6 of its
        // width; the open one is deeper.
        default: {
            float h = style == MouthOpen ? w * 0.9f : w * 0.55f;
            std::vector<P2> m = {{x - w, y}, {x + w, y}, {x + w * 0.6f, y + h}, {x - w * 0.6f, y + h}};
            PolyFlat(img, m, p.outline);
            // The same trapezoid drawn in by about a pixel, so that the outline colour painted
            // before it remains as a rim.
            std::vector<P2> in = {{x - w + 1, y + 0.8f}, {x + w - 1, y + 0.8f}, {x + w * 0.6f - 0.8f, y + h - 0.8f},
                                  {x - w * 0.6f + 0.8f, y + h - 0.8f}};
            PolyFlat(img, in, p.mouth);
            // The tongue comes before the fangs so that the fangs lie on top of it.
            if (style == MouthOpen) EllipseFlat(img, x, y + h * 0.75f, w * 0.45f, h * 0.25f, p.tongue);
            if (style == MouthFangs || style == MouthOpen) {
                // Each fang is a triangle 2 * fw wide. For w = 8, fw is 2: the left one spans x -
                // 6 to x - 2 with its tip at x - 4, and the other mirrors it.
                float fw = std::max(1.0f, w * 0.25f);
                PolyFlat(img, {{x - w * 0.75f, y}, {x - w * 0.75f + fw * 2, y}, {x - w * 0.75f + fw, y + h * 0.75f}},
                         p.white);
                PolyFlat(img, {{x + w * 0.75f, y}, {x + w * 0.75f - fw * 2, y}, {x + w * 0.75f - fw, y + h * 0.75f}},
                         p.white);
            }
            if (style == MouthTeeth) {
                // Stepping by 2 leaves a dark pixel between teeth. The lower row is shorter
                // because the mouth narrows toward its bottom edge.
                for (float tx = x - w + 1; tx < x + w - 1; tx += 2) Dot(c.img, int(tx), int(y + 1), p.white);
                for (float tx = x - w * 0.6f + 1; tx < x + w * 0.6f; tx += 2) Dot(c.img, int(tx), int(y + h - 1), p.white);
            }
        }
    }
}

void Face(Ctx& c, const FaceSpec& f) {
    if (f.cyclops) {
        // A single eye half as large again, placed in the middle; f.spacing then matters just for
        // the blush. It is drawn as a left eye, and the mirroring in Compose makes its off-centre
        // pupil and highlight symmetric.
        Eye(c, c.cx, f.ey, f.eyeR * 1.5f, f.eye, true);
    } else {
        // MirrorLeft in Compose later copies the left half over the right, so it is the left eye
        // that decides how both finally look, highlight included.
        Eye(c, c.cx - f.spacing, f.ey, f.eyeR, f.eye, true);
        Eye(c, c.cx + f.spacing, f.ey, f.eyeR, f.eye, false);
    }
    if (f.blush) {
        // One cheek is enough, because MirrorLeft supplies the other.
        EllipseFlat(c.img, c.cx - f.spacing - f.eyeR * 0.6f, f.ey + f.eyeR * 1.6f, f.eyeR * 0.7f, f.eyeR * 0.4f, c.pal.blush);
    }
    Mouth(c, c.cx, f.my, f.mw, f.mouth);
}

// Chooses a mood first and then an eye and mouth that suit it. When c.Big() holds, the mood is
// mean and no number is drawn for it; likewise the blush takes a number just for friendly faces.
// Changing these conditions changes how many numbers are used up, and with that all later draws.
FaceSpec RandomFace(Ctx& c, float ey, float spacing, float eyeR, float my, float mw) {
    FaceSpec f{ey, spacing, eyeR, my, mw, 0, 0};
    bool mean = c.Big() || c.rng.Chance(0.45f);
    // Repeated entries act as weights: a mean face is angry two times in three. Pick returns a
    // reference into the temporary list, which lives until the end of the statement, so the value
    // has to be copied within it, as here.
    f.eye = mean ? c.rng.Pick(std::vector<int>{EyeAngry, EyeAngry, EyeGlow}) : c.rng.Pick(std::vector<int>{EyeCute, EyeCute, EyeBeady, EyeSleepy});
    f.mouth = mean ? c.rng.Pick(std::vector<int>{MouthFangs, MouthTeeth, MouthOpen}) : c.rng.Pick(std::vector<int>{MouthSmile, MouthO, MouthFangs, MouthSmile});
    f.blush = !mean && c.rng.Chance(0.4f);
    return f;
}

// Dark sockets with a small light in each. The light has a radius of at least 0.8 so that narrow
// sockets still show it.
void GlowEyes(Ctx& c, float y, float spacing, float rx, float ry) {
    for (float d : {-1.0f, 1.0f}) {
        EllipseFlat(c.img, c.cx + d * spacing, y, rx, ry, c.pal.pupil);
        Glow(c.back, c.cx + d * spacing, y, rx * 2.4f, WithAlpha(c.pal.glow.light, 110), 1.0f, 2);
        DiscFlat(c.img, c.cx + d * spacing, y + ry * 0.15f, std::max(0.8f, rx * 0.4f), c.pal.glow.light);
    }
}

// ------------------------------------------------------------ ornaments

void HornPair(Ctx& c, Image& img, float x, float y, float len, const Ramp& r, Horns kind) {
    Style st = S(r);
    const float w = std::max(len * 0.22f, c.L(0.03f));  // base half-width: never a hairline
    auto one = [&](float hx) {
        float d = hx < c.cx ? -1.0f : 1.0f;
        switch (kind) {
            case Horns::Curved:
                Curve(img, {hx, y}, {hx + d * len * 0.7f, y - len * 0.2f}, {hx + d * len * 0.8f, y - len}, w, 0.6f, st);
                break;
            case Horns::Straight:
                Curve(img, {hx, y}, {hx + d * len * 0.15f, y - len * 0.5f}, {hx + d * len * 0.05f, y - len}, w * 0.9f, 0.5f, st);
                break;
            case Horns::Ram:
                // The middle point lies up and outward while the end drops 0.3 len below the root,
                // which gives the curl; the end stays thick instead of running to a point.
                Curve(img, {hx, y}, {hx + d * len * 0.9f, y - len * 0.6f}, {hx + d * len * 0.6f, y + len * 0.3f},
                      w * 1.1f, w * 0.45f, st);
                break;
            case Horns::Antlers: {
                // A beam sweeping up and out with three tines.
                float w = std::max(0.8f, len * 0.08f);
                // The w declared in this case hides the outer one and is much thinner: for a len
                // of 20 it is 1.6, where the outer is at least 4.4.
                P2 a{hx, y}, b{hx + d * len * 0.9f, y - len * 0.35f}, e{hx + d * len * 1.1f, y - len * 1.1f};
                Curve(img, a, b, e, w * 1.3f, w, st);
                for (int i = 0; i < 3; ++i) {
                    // q is the point at t on the quadratic Bezier curve through control points a,
                    // b and e, so the tines root along the bent beam at t = 0.35, 0.57 and 0.79.
                    // They shorten from 0.45 to 0.29 of len and lean back toward the middle.
                    float t = 0.35f + i * 0.22f, u = 1 - t;
                    P2 q{u * u * a.x + 2 * u * t * b.x + t * t * e.x, u * u * a.y + 2 * u * t * b.y + t * t * e.y};
                    float tl = len * (0.45f - i * 0.08f);
                    Curve(img, q, {q.x - d * tl * 0.15f, q.y - tl * 0.6f}, {q.x - d * tl * 0.35f, q.y - tl}, w, 0.5f, st);
                }
                break;
            }
            case Horns::Tufts:
                Curve(img, {hx, y + len * 0.2f}, {hx + d * len * 0.3f, y - len * 0.2f}, {hx + d * len * 0.45f, y - len * 0.6f},
                      len * 0.3f, 0.5f, st);
                break;
            default: break;
        }
    };
    if (kind == Horns::Unicorn) {
        // A single horn on the centre line; x is ignored, and the early return skips the mirrored
        // pair.
        Curve(img, {c.cx, y}, {c.cx, y - len * 0.7f}, {c.cx + 0.01f, y - len * 1.3f}, w, 0.5f, st);
        return;
    }
    one(x);
    one(2 * c.cx - x);
}

// y is the lower edge and w half the width. There are four points: the inner two rise to h, the
// outer two to 0.6 h. The jewel fills the dip in the middle.
void Crown(Ctx& c, float y, float w, float h) {
    Ramp gold = MakeRampHsv(45, 0.8f, 0.95f);
    std::vector<P2> pts = {{c.cx - w, y}, {c.cx - w, y - h * 0.6f}, {c.cx - w * 0.6f, y - h * 0.25f},
                           {c.cx - w * 0.3f, y - h},  {c.cx, y - h * 0.35f},      {c.cx + w * 0.3f, y - h},
                           {c.cx + w * 0.6f, y - h * 0.25f}, {c.cx + w, y - h * 0.6f}, {c.cx + w, y}};
    Polygon(c.img, pts, S(gold));
    Circle(c.img, c.cx, y - h * 0.3f, std::max(1.0f, h * 0.18f), S(MakeRampHsv(c.traits.accentHue + 180, 0.8f, 0.9f), false));
}

void Gem(Ctx& c, float x, float y, float r, float hue) {
    Style st = S(MakeRampHsv(hue, 0.75f, 0.95f));
    st.shine = true;
    Polygon(c.img, {{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}}, st);
}

void GroundShadow(Ctx& c, float rx) {
    EllipseFlat(c.back, c.cx, c.gy - 0.5f, rx, std::max(1.5f, rx * 0.22f), Rgba{20, 12, 30, 80});
}

void Aura(Ctx& c, float cy, float r) { Glow(c.back, c.cx, cy, r, WithAlpha(c.pal.glow.light, 110), 0.9f, 4); }

// d is the side the claw opens to, -1 or 1. The notch is cut by writing transparent pixels into
// c.img, which also erases whatever was painted there before, so parts that belong in front of the
// gap must be drawn after this call.
void Pincer(Ctx& c, float kx, float ky, float r, float d, const Ramp& ramp) {
    Ellipse(c.img, kx, ky, r, r * 1.1f, S(ramp));
    // The open pincer: a notch cut out of the top.
    for (int y = int(ky - r * 1.3f); y <= int(ky); ++y)
        for (int x = int(std::min(kx - d * r * 0.2f, kx + d * r * 1.2f)); x <= int(std::max(kx - d * r * 0.2f, kx + d * r * 1.2f)); ++x)
            if (InPolygon({{kx - d * r * 0.2f, ky - r * 1.3f}, {kx + d * r * 0.15f, ky - r * 0.1f}, {kx + d * r * 1.2f, ky - r * 1.3f}},
                          x + 0.5f, y + 0.5f))
                c.img.Set(x, y, Rgba{});
    // The movable finger crosses the notch, so it has to follow the cut or it would be erased with
    // it.
    Curve(c.img, {kx + d * r * 0.1f, ky - r * 0.2f}, {kx + d * r * 0.4f, ky - r * 1.2f}, {kx + d * r * 1.05f, ky - r * 1.45f},
          r * 0.35f, 0.6f, S(ramp));
}

// Corners of an ellipse turned by angle, in radians. As y grows downward, a positive angle lowers
// the right end and raises the left one. The first point is not repeated at the end.
std::vector<P2> Oval(float cx, float cy, float rx, float ry, float angle, int n) {
    std::vector<P2> pts;
    float ca = std::cos(angle), sa = std::sin(angle);
    for (int i = 0; i < n; ++i) {
        float a = i * 2 * kPi / n, x = std::cos(a) * rx, y = std::sin(a) * ry;
        pts.push_back({cx + x * ca - y * sa, cy + x * sa + y * ca});
    }
    return pts;
}

void Ring(Image& img, float cx, float cy, float rx, float ry, float thick, const Style& st) {
    // A thickness that reaches the radius leaves a tiny hole of 0.5 instead of a zero or negative
    // radius, which would break the division below.
    const float irx = std::max(0.5f, rx - thick), iry = std::max(0.5f, ry - thick);
    // A point is painted when it lies inside the outer ellipse and outside the inner one. With rx
    // = 20 and thick = 5, a point 17 to the right has u = 0.85 and iu = 1.13, so it belongs to the
    // ring. The outer radii must not be zero.
    PaintShape(
        img, int(cx - rx - 1), int(cy - ry - 1), int(cx + rx + 1), int(cy + ry + 1),
        [&](float x, float y, float& u, float& v) {
            u = (x - cx) / rx;
            v = (y - cy) / ry;
            float iu = (x - cx) / irx, iv = (y - cy) / iry;
            return u * u + v * v <= 1 && iu * iu + iv * iv > 1;
        },
        st);
}

// The outline runs from the shoulder over the wrist to the tip and back along a scalloped lower
// edge to a point below the shoulder. d is the side, -1 or 1, and rise is how far the tip stands
// above the shoulder.
void MembraneWing(Ctx& c, Image& img, float sx, float sy, float span, float rise, float d, const Ramp& mem) {
    float tx = c.cx + d * span, ty = sy - rise;
    float ex = (sx + tx) / 2 + d * c.L(0.02f), ey = ty - c.L(0.05f);  // the wrist
    std::vector<P2> w = {{sx, sy}, {ex, ey}, {tx, ty}};
    const int n = 3;
    float lowY = sy + c.L(0.16f);
    for (int i = 1; i <= n; ++i) {
        float t = float(i) / n;
        // The square root makes the edge drop fast near the tip: at a third of the way in it has
        // already fallen 0.58 of the height. The last point lands at x = sx, straight below the
        // shoulder.
        float px = tx + (sx - tx) * t, py = ty + (lowY - ty) * std::sqrt(t);
        w.push_back({px + d * c.L(0.02f), py - c.L(0.06f)});  // scallop between fingers
        w.push_back({px, py});
    }
    Polygon(img, w, S(mem));
    // The finger bones must end exactly on the corners of the membrane, so these formulas repeat
    // those of the loop above and have to change with them. The last corner gets no bone because
    // it lies at the body.
    for (int i = 1; i < n; ++i) {
        float t = float(i) / n;
        float px = tx + (sx - tx) * t, py = ty + (lowY - ty) * std::sqrt(t);
        Line(img, int(ex), int(ey), int(px), int(py), mem.line);
    }
    Line(img, int(sx), int(sy), int(ex), int(ey), mem.line);
    Line(img, int(ex), int(ey), int(tx), int(ty), mem.line);
    Polygon(img, {{ex - c.L(0.015f), ey}, {ex + d * c.L(0.01f), ey - c.L(0.05f)}, {ex + c.L(0.015f), ey}}, S(c.pal.bone));
}

// With lift 0 the tip reaches the full span, just above the shoulder; with lift 1 it draws in to
// 0.75 of the span and rises by a further c.L(0.32f).
void FeatherWing(Ctx& c, Image& img, float sx, float sy, float span, float lift, float d, const Ramp& r) {
    // Tip position between "spread sideways" and "raised".
    float tx = c.cx + d * span * (1 - 0.25f * lift), ty = sy - c.L(0.08f) - c.L(0.32f) * lift;
    float topx = c.cx + d * span * 0.55f, topy = sy - c.L(0.16f) - c.L(0.3f) * lift;
    std::vector<P2> w = {{sx, sy - c.L(0.06f)}, {topx, topy}, {tx, ty}};
    const int n = 4;
    for (int i = 0; i < n; ++i) {
        float t = float(i + 1) / n;
        float fx = tx + (sx - tx) * t, fy = ty + (sy + c.L(0.08f) - ty) * t;
        // The small addend keeps the divisions below finite if a feather root falls on the wing
        // tip.
        float nx = fx - tx, ny = fy - ty, len = std::sqrt(nx * nx + ny * ny) + 0.001f;
        // Feather tips stick out below the wing's lower edge.
        float ox = -ny / len * d, oy = nx / len * d;
        // Whichever way the perpendicular came out, it is turned to point down the screen, so the
        // feathers stick out below on both wings.
        if (oy < 0) ox = -ox, oy = -oy;
        // Each feather adds two corners: a tip pushed outward and slightly back toward the wing
        // tip, then the root on the lower edge. Together they form the saw-toothed edge.
        w.push_back({fx + ox * c.L(0.05f) - (nx / len) * c.L(0.03f), fy + oy * c.L(0.05f) - (ny / len) * c.L(0.03f)});
        w.push_back({fx, fy});
    }
    Polygon(img, w, S(r));
    for (int i = 1; i < n; ++i) {
        float t = float(i) / n;
        float fx = tx + (sx - tx) * t, fy = ty + (sy + c.L(0.08f) - ty) * t;
        Line(img, int(sx + (topx - sx) * 0.3f), int(sy + (topy - sy) * 0.3f), int(fx), int(fy), r.shadow);
    }
}

// ------------------------------------------------------- shared features

namespace {

// Everything here goes to c.under, so the body covers the wing roots and no clean joint is needed.
// The minimum for bw keeps the two roots apart on very narrow bodies.
void PlanWings(Ctx& c) {
    const Pal& p = c.pal;
    const Anchors& a = c.at;
    float sy = a.shoulder, bw = std::max(a.brx, c.L(0.06f));
    switch (c.plan.wings) {
        case Wings::None: break;
        case Wings::Feather:
            for (float d : {-1.0f, 1.0f}) FeatherWing(c, c.under, c.cx + d * bw * 0.3f, sy + c.L(0.04f), c.L(0.46f), 0.75f, d, p.extra);
            break;
        case Wings::Angel: {
            Ramp w = MakeRampHsv(c.traits.glowHue, 0.18f, 0.97f);
            for (float d : {-1.0f, 1.0f}) {
                // Two pairs: the upper one fully raised, the lower one spread flat from further
                // down.
                FeatherWing(c, c.under, c.cx + d * bw * 0.3f, sy + c.L(0.02f), c.L(0.47f), 1.0f, d, w);
                FeatherWing(c, c.under, c.cx + d * bw * 0.3f, sy + c.L(0.2f), c.L(0.4f), 0.0f, d, w);
            }
            break;
        }
        case Wings::Membrane: {
            Ramp mem = MakeRampHsv(c.traits.hue + 20, c.traits.sat * 0.8f, c.traits.val * 0.72f);
            for (float d : {-1.0f, 1.0f}) MembraneWing(c, c.under, c.cx + d * bw * 0.4f, sy, c.L(0.47f), c.L(0.3f), d, mem);
            break;
        }
        case Wings::Insect: {
            Ramp w = MakeRampHsv(c.traits.glowHue, 0.3f, 0.95f);
            Style st = S(w);
            st.shine = true;
            for (float d : {-1.0f, 1.0f}) {
                // The sign of d in the angle tilts both sides alike: the outer ends of the front
                // wings point up and those of the rear wings point down.
                Polygon(c.under, Oval(c.cx + d * c.L(0.25f), sy - c.L(0.12f), c.L(0.22f), c.L(0.1f), d * -0.6f), st);
                Polygon(c.under, Oval(c.cx + d * c.L(0.2f), sy + c.L(0.08f), c.L(0.16f), c.L(0.08f), d * 0.5f), st);
                Line(c.under, int(c.cx), int(sy), int(c.cx + d * c.L(0.4f)), int(sy - c.L(0.22f)), w.shadow);
            }
            break;
        }
        case Wings::Fins: {
            Ramp fin = MakeRampHsv(c.traits.accentHue, 0.5f, 0.85f);
            float fy = a.by;
            for (float d : {-1.0f, 1.0f}) {
                float root = c.cx + d * bw * 0.8f;
                std::vector<P2> f = {{root, fy - c.L(0.08f)}, {c.cx + d * (bw + c.L(0.2f)), fy - c.L(0.2f)},
                                     {c.cx + d * (bw + c.L(0.14f)), fy + c.L(0.02f)}, {c.cx + d * (bw + c.L(0.17f)), fy + c.L(0.1f)},
                                     {root, fy + c.L(0.1f)}};
                Polygon(c.under, f, S(fin));
                for (int i = 0; i < 3; ++i)
                    Line(c.under, int(root), int(fy + c.L(0.02f) * i - c.L(0.02f)), int(c.cx + d * (bw + c.L(0.16f))),
                         int(fy - c.L(0.16f) + c.L(0.1f) * i), fin.shadow);
            }
            break;
        }
    }
}

// Tails are either centred or drawn on both sides. A tail on one side would not survive, since
// MirrorLeft would double it on the left or wipe it out on the right.
void PlanTail(Ctx& c) {
    const Pal& p = c.pal;
    const Anchors& a = c.at;
    float top = a.hy - a.hr;  // top of the head
    switch (c.plan.tail) {
        case Tail::None: break;
        case Tail::Sting: {
            // Segments rising behind the body and arching over the head.
            const int n = 7;
            // y grows downward, so min picks the higher of the two positions, and the sting clears
            // a tall head.
            float y0 = a.by, y1 = std::min(top - c.L(0.16f), c.Y(0.72f));
            for (int i = 0; i < n; ++i) {
                float t = float(i) / (n - 1);
                Circle(c.under, c.cx, y0 + (y1 - y0) * t, c.L(0.07f - 0.025f * t), S(p.body));
            }
            // The triangle points down toward the head; the bulb is drawn after it and covers its
            // base.
            Polygon(c.under, {{c.cx - c.L(0.06f), y1 - c.L(0.02f)}, {c.cx + c.L(0.06f), y1 - c.L(0.02f)}, {c.cx, y1 + c.L(0.12f)}}, S(p.accent));
            Circle(c.under, c.cx, y1 - c.L(0.03f), c.L(0.06f), S(p.accent));
            break;
        }
        case Tail::Fan: {
            // A fan of long feathers behind the body, each with an eye.
            int n = 9;
            float fy = a.by, R = c.L(0.44f);
            for (int i = 0; i < n; ++i) {
                // Angles from pi to 2 pi cover the half above the body. The half step centres the
                // fan: with nine feathers, i = 4 gives 1.5 pi, straight up, and the outermost stay
                // 10 degrees off the horizontal.
                float ang = kPi + kPi * (i + 0.5f) / n;
                float ex = c.cx + std::cos(ang) * R, ey = fy + std::sin(ang) * R * 0.95f;
                Capsule(c.under, c.cx, fy, ex, ey, c.L(0.02f), c.L(0.06f), S(p.extra));
                Circle(c.under, ex, ey, c.L(0.035f), S(p.accent, false));
            }
            break;
        }
        case Tail::Snakes:
            for (float d : {-1.0f, 1.0f}) {
                P2 s0{c.cx + d * a.brx * 0.6f, a.by + a.bry * 0.5f};
                P2 e{c.cx + d * (a.brx + c.L(0.2f)), a.by - a.bry - c.L(0.12f)};
                Curve(c.under, s0, {c.cx + d * (a.brx + c.L(0.3f)), a.by + a.bry * 0.6f}, e, c.L(0.04f), c.L(0.03f), S(p.extra));
                Ellipse(c.under, e.x, e.y - c.L(0.02f), c.L(0.05f), c.L(0.04f), S(p.extra));
                Dot(c.under, int(e.x - d * c.L(0.015f)), int(e.y - c.L(0.03f)), p.glow.light);
            }
            break;
        case Tail::Vines: {
            // Thorny vines winding up from behind on either side.
            Ramp vine = MakeRampHsv(105, 0.55f, 0.55f);
            for (float d : {-1.0f, 1.0f}) {
                P2 s0{c.cx + d * a.brx * 0.5f, c.gy - c.L(0.04f)};
                P2 m{c.cx + d * (a.brx + c.L(0.14f)), a.by};
                P2 e{c.cx + d * (a.brx + c.L(0.04f)), top - c.L(0.06f)};
                // Both curves meet at m with the same thickness, so the vine has no step there.
                // The thorns are placed on the straight line from m to e, which the upper curve
                // only roughly follows.
                Curve(c.under, s0, {c.cx + d * (a.brx + c.L(0.22f)), c.gy - c.L(0.1f)}, m, c.L(0.035f), c.L(0.03f), S(vine));
                Curve(c.under, m, {c.cx + d * (a.brx + c.L(0.02f)), (a.by + top) / 2}, e, c.L(0.03f), c.L(0.015f), S(vine));
                for (float t : {0.3f, 0.7f}) {
                    float x = m.x + (e.x - m.x) * t, y = m.y + (e.y - m.y) * t;
                    Polygon(c.under, {{x, y - c.L(0.02f)}, {x + d * c.L(0.07f), y - c.L(0.03f)}, {x, y + c.L(0.02f)}}, S(c.pal.accent));
                }
                Polygon(c.under, Oval(e.x + d * c.L(0.03f), e.y, c.L(0.05f), c.L(0.025f), d * 0.5f), S(vine));
            }
            break;
        }
        case Tail::Brush:
            // A bushy tail wrapped along the ground, its tip curling up.
            for (float d : {-1.0f, 1.0f}) {
                P2 s0{c.cx + d * a.brx * 0.5f, a.by + a.bry * 0.6f};
                P2 m{c.cx + d * (a.brx + c.L(0.14f)), c.gy - c.L(0.06f)};
                P2 e{c.cx + d * (a.brx + c.L(0.22f)), c.gy - c.L(0.24f)};
                Curve(c.under, s0, {c.cx + d * (a.brx * 0.8f), c.gy - c.L(0.02f)}, m, c.L(0.05f), c.L(0.07f), S(p.body));
                Curve(c.under, m, {c.cx + d * (a.brx + c.L(0.26f)), c.gy - c.L(0.08f)}, e, c.L(0.07f), c.L(0.05f), S(p.body));
                Circle(c.under, e.x, e.y, c.L(0.05f), S(p.belly));
            }
            break;
        case Tail::Flame: {
            Style fl = S(p.glow);
            fl.t1 = -0.4f;
            Glow(c.back, c.cx, a.by - a.bry, c.L(0.3f), WithAlpha(p.glow.light, 90), 1.0f, 3);
            // Three tongues spreading outward; the middle one is the tallest, as std::abs(i)
            // lowers the tips of the outer two by c.L(0.1f).
            for (int i = -1; i <= 1; ++i)
                Capsule(c.under, c.cx + i * a.brx * 0.5f, a.by, c.cx + i * a.brx * 0.9f, top - c.L(0.12f) + std::abs(i) * c.L(0.1f),
                        c.L(0.08f), 0.6f, fl);
            break;
        }
    }
}

// Points along the top of the silhouette drawn so far (left half), every
// `step` pixels, with the outward direction there.
struct Edge {
    float x, y, nx, ny;
};
// Scans each column of c.img from the top for its first filled pixel; -1 marks an empty column.
// Columns whose top lies lower than `below` are skipped. An image with nothing in it gives an
// empty list.
std::vector<Edge> TopEdge(const Ctx& c, float step, float below) {
    const Image& img = c.img;
    std::vector<int> top(size_t(img.W()), -1);
    for (int x = 0; x < img.W(); ++x)
        for (int y = 0; y < img.H(); ++y)
            if (img.Get(x, y).a) {
                top[size_t(x)] = y;
                break;
            }
    int x0 = 0;
    while (x0 < img.W() && top[size_t(x0)] < 0) ++x0;
    std::vector<Edge> out;
    // Covers the left half alone, as the mirror supplies the rest, and stops 0.3 of a step short
    // of the centre so that the last piece does not crowd its reflection.
    for (float fx = x0 + step * 0.5f; fx < c.cx - step * 0.3f; fx += step) {
        int x = int(fx);
        if (top[size_t(x)] < 0 || top[size_t(x)] > below) continue;
        // The slope is taken across up to two columns on either side to smooth out single-pixel
        // stairs. If the top goes from 40 to 36 over 4 columns, dy is -1 and the normal points up
        // and left, away from the body on its left flank.
        int xl = std::max(x0, x - 2), xr = std::min(int(c.cx), x + 2);
        float dy = float(top[size_t(xr)] - top[size_t(xl)]) / float(std::max(1, xr - xl));
        float nx = dy, ny = -1, len = std::sqrt(nx * nx + ny * ny);
        out.push_back({float(x), float(top[size_t(x)]), nx / len, ny / len});
    }
    return out;
}

// Has to run before PlanExtras, which paints hats and crowns into c.img; the edge would otherwise
// follow those. Each piece starts slightly inside the silhouette and goes to c.under, so the body
// hides its base.
void PlanCrest(Ctx& c) {
    if (c.plan.crest == Crest::None) return;
    const Pal& p = c.pal;
    float below = c.at.by + c.at.bry * 0.2f;
    switch (c.plan.crest) {
        case Crest::Spikes:
        case Crest::Fur: {
            bool fur = c.plan.crest == Crest::Fur;
            // Half-widths of 0.6 of a step make neighbouring tufts of fur overlap into a
            // continuous coat, while 0.45 leaves small gaps between spikes.
            float step = c.L(fur ? 0.05f : 0.09f), h = c.L(fur ? 0.06f : 0.12f), w = step * (fur ? 0.6f : 0.45f);
            Ramp r = fur ? p.body : p.accent;
            for (const Edge& e : TopEdge(c, step, below)) {
                float bx = e.x - e.nx * c.L(0.03f), by = e.y - e.ny * c.L(0.03f);
                // (-ny, nx) runs along the edge, so the base corners lie w to either side of the
                // root, and the tip lies h out along the normal.
                Polygon(c.under, {{bx - e.ny * w, by + e.nx * w}, {e.x + e.nx * h, e.y + e.ny * h}, {bx + e.ny * w, by - e.nx * w}},
                        S(r));
            }
            break;
        }
        case Crest::Crystals: {
            Style cs = S(MakeRampHsv(c.traits.glowHue, 0.55f, 0.95f));
            cs.shine = true;
            auto edge = TopEdge(c, c.L(0.11f), below);
            for (size_t i = 0; i < edge.size(); ++i) {
                const Edge& e = edge[i];
                // Tall and short crystals alternate, starting with a tall one at the outer left.
                float h = c.L(i % 2 ? 0.1f : 0.16f), w = c.L(0.04f);
                float bx = e.x - e.nx * c.L(0.04f), by = e.y - e.ny * c.L(0.04f);
                // The extra corner at 0.8 h on one side gives a slanted, cut tip instead of a
                // plain spike.
                Polygon(c.under, {{bx - e.ny * w, by + e.nx * w}, {e.x + e.nx * h * 0.8f - e.ny * w * 0.8f, e.y + e.ny * h * 0.8f + e.nx * w * 0.8f},
                                  {e.x + e.nx * h, e.y + e.ny * h}, {bx + e.ny * w, by - e.nx * w}}, cs);
            }
            break;
        }
        case Crest::Flames: {
            Style fl = S(p.glow);
            fl.t1 = -0.4f;
            for (const Edge& e : TopEdge(c, c.L(0.1f), below)) {
                Glow(c.back, e.x, e.y, c.L(0.1f), WithAlpha(p.glow.light, 70), 1.0f, 2);
                Capsule(c.under, e.x - e.nx * c.L(0.03f), e.y - e.ny * c.L(0.03f), e.x + e.nx * c.L(0.12f), e.y + e.ny * c.L(0.14f),
                        c.L(0.045f), 0.5f, fl);
            }
            break;
        }
        case Crest::Moss: {
            Ramp moss = MakeRampHsv(100, 0.55f, 0.62f);
            for (const Edge& e : TopEdge(c, c.L(0.07f), below))
                Ellipse(c.under, e.x + e.nx * c.L(0.015f), e.y + e.ny * c.L(0.015f), c.L(0.05f), c.L(0.035f), S(moss));
            break;
        }
        case Crest::None: break;
    }
}

// Horns, the gear and the lantern's stalk go behind the body; the other pieces are painted on
// c.img, where later ones cover earlier ones. Sizes follow the head and body anchors, so those
// must be set by now.
void PlanExtras(Ctx& c) {
    const Pal& p = c.pal;
    const Anchors& a = c.at;
    float top = a.hy - a.hr;
    if (c.plan.horns != Horns::Auto && c.plan.horns != Horns::None) {
        // Longer on a bigger head, so that they clear it.
        float len = std::min(c.L(0.24f), c.L(c.Big() ? 0.1f : 0.08f) + a.hr * 0.6f);
        if (c.plan.horns == Horns::Antlers) len = std::max(len, c.L(0.2f));
        HornPair(c, c.under, c.cx - a.hr * 0.5f, a.hy - a.hr * 0.6f, len, c.plan.horns == Horns::Tufts ? p.body : p.bone, c.plan.horns);
    }
    if (c.Has(kGear)) {
        Ramp brass = MakeRampHsv(40, 0.55f, 0.8f, 1.2f);
        // At 1.45 times the larger body radius the gear stands out all around the body. The teeth
        // come first, and the ring then covers their inner ends.
        float gy = a.by - a.bry * 0.3f, R = std::max(a.brx, a.bry) * 1.45f;
        int teeth = 12;
        for (int i = 0; i < teeth; ++i) {
            float ang = i * 2 * kPi / teeth;
            Polygon(c.under, Oval(c.cx + std::cos(ang) * R, gy + std::sin(ang) * R, c.L(0.05f), c.L(0.035f), ang, 8), S(brass));
        }
        Ring(c.under, c.cx, gy, R, R, c.L(0.08f), S(brass));
    }
    if (c.Has(kLantern)) {
        float ly = top - c.L(0.2f);
        Curve(c.under, {c.cx, top + c.L(0.02f)}, {c.cx, top - c.L(0.1f)}, {c.cx, ly + c.L(0.04f)}, c.L(0.015f), c.L(0.012f), S(p.body));
        Glow(c.back, c.cx, ly, c.L(0.16f), WithAlpha(p.glow.light, 130), 1.0f, 3);
        Style bulb = S(p.glow);
        bulb.shine = true;
        Circle(c.img, c.cx, ly, c.L(0.05f), bulb);
    }
    if (c.Has(kTusks)) {
        // A mouth anchor of 0 means that none was set; the tusks then start halfway between the
        // head's centre and its lower edge.
        float my = a.mouth ? a.mouth : a.hy + a.hr * 0.5f;
        for (float d : {-1.0f, 1.0f})
            Curve(c.img, {c.cx + d * a.hr * 0.35f, my}, {c.cx + d * a.hr * 0.7f, my + c.L(0.02f)}, {c.cx + d * a.hr * 0.75f, my - c.L(0.1f)},
                  c.L(0.03f), 0.5f, S(p.bone));
    }
    if (c.Has(kHat)) {
        Ramp navy = MakeRampHsv(225, 0.55f, 0.38f), gold = MakeRampHsv(45, 0.8f, 0.95f);
        float hy = top + a.hr * 0.25f, w = a.hr * 1.9f;
        // The underside of the brim arches up by 0.3 of the head's radius in the middle, and the
        // two gold lines below trace that arch.
        Polygon(c.img, {{c.cx - w, hy}, {c.cx - w * 0.4f, hy - a.hr * 0.75f}, {c.cx, hy - a.hr * 0.95f}, {c.cx + w * 0.4f, hy - a.hr * 0.75f},
                        {c.cx + w, hy}, {c.cx, hy - a.hr * 0.3f}}, S(navy));
        Line(c.img, int(c.cx - w), int(hy), int(c.cx), int(hy - a.hr * 0.3f), gold.base);
        Line(c.img, int(c.cx + w), int(hy), int(c.cx), int(hy - a.hr * 0.3f), gold.base);
        Circle(c.img, c.cx, hy - a.hr * 0.55f, std::max(1.0f, a.hr * 0.15f), S(gold));
    }
    // Crown and unicorn horn both claim the middle of the head, so the horn wins.
    if (c.Has(kCrown) && c.plan.horns != Horns::Unicorn) Crown(c, top + a.hr * 0.2f, a.hr * 0.7f, a.hr * 0.7f);
    if (c.Has(kHalo)) {
        Ramp gold = MakeRampHsv(c.traits.glowHue, 0.5f, 1.0f);
        Glow(c.back, c.cx, top - c.L(0.08f), c.L(0.14f), WithAlpha(p.glow.light, 90), 1.0f, 2);
        Ring(c.img, c.cx, top - c.L(0.08f), std::max(a.hr * 0.9f, c.L(0.1f)), c.L(0.035f), c.L(0.025f), S(gold));
    }
}

// Without a default branch, a compiler that warns about unhandled enum values points here when a
// family is added.
void DrawFamily(Ctx& c) {
    switch (c.traits.family) {
        case Family::Slime: Slime(c); break;
        case Family::Beast: Beast(c); break;
        case Family::Bird: Bird(c); break;
        case Family::Golem: Golem(c); break;
        case Family::Ghost: Ghost(c); break;
        case Family::Plant: Plant(c); break;
        case Family::Insect: Insect(c); break;
        case Family::Bat: Bat(c); break;
        case Family::Skeleton: Skeleton(c); break;
        case Family::Mushroom: Mushroom(c); break;
        case Family::Elemental: Elemental(c); break;
        case Family::Eye: EyeBeast(c); break;
        case Family::Crab: Crab(c); break;
        case Family::Jelly: Jelly(c); break;
        case Family::Armor: Armor(c); break;
        case Family::Dragon: Dragon(c); break;
        case Family::Imp: Imp(c); break;
        case Family::Robot: Robot(c); break;
        case Family::Snake: Snake(c); break;
        case Family::Count: break;
    }
}

// The limits are inclusive, so the width is x1 - x0 + 1. Any pixel with nonzero alpha counts,
// faint halos too. For an empty image it returns false and leaves x1 and y1 at -1, so the result
// must be checked before the limits are used.
bool Bounds(const Image& img, int& x0, int& y0, int& x1, int& y1) {
    x0 = img.W(), y0 = img.H(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.H(); ++y)
        for (int x = 0; x < img.W(); ++x)
            if (img.Get(x, y).a) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    return x1 >= 0;
}

// When a family leaves its anchors unset, they come from what it drew.
void DefaultAnchors(Ctx& c) {
    int x0, y0, x1, y1;
    if (!Bounds(c.img, x0, y0, x1, y1)) return;
    float h = float(y1 - y0 + 1), w = float(x1 - x0 + 1);
    // A radius of zero or less counts as unset, and head and body are filled in separately. For a
    // drawing 60 wide and 100 tall whose top is at 20, the calls are Head(40, 12) and Body(80, 21,
    // 30).
    if (c.at.hr <= 0) c.Head(y0 + h * 0.2f, std::min(w, h) * 0.2f);
    if (c.at.brx <= 0) c.Body(y0 + h * 0.6f, w * 0.35f, h * 0.3f);
}

// Area bosses stand in front of a flame-like aura of their glow colour.
void SpikyAura(Image& out, Ctx& c) {
    int x0, y0, x1, y1;
    if (!Bounds(c.img, x0, y0, x1, y1)) return;
    float cy = (y0 + y1) / 2.0f + (y1 - y0) * 0.05f;
    float rx = (x1 - x0) * 0.5f + 2 * c.s, ry = (y1 - y0) * 0.5f + 3 * c.s;
    for (int layer = 0; layer < 2; ++layer) {
        std::vector<P2> pts;
        // The count must stay even so that peaks and dips alternate all the way round and point i
        // matches its mirror image n - i. Compose does not mirror this layer, so its symmetry
        // rests on that.
        const int n = 22;
        float grow = layer == 0 ? 1.0f : 0.86f;
        for (int i = 0; i < n; ++i) {
            float a = -kPi / 2 + i * 2 * kPi / n;
            float up = std::max(0.0f, -std::sin(a));  // flames reach higher above
            // Dips lie at 0.92 of the radius and peaks at 1.05, growing to 1.25 straight up. The
            // second layer repeats the shape at 0.86 in a lighter tone.
            float rr = (i % 2 ? 0.92f : 1.05f + 0.2f * up) * grow;
            pts.push_back({c.cx + std::cos(a) * rx * rr, cy + std::sin(a) * ry * rr});
        }
        PolyFlat(out, pts, WithAlpha(layer == 0 ? c.pal.glow.base : c.pal.glow.light, layer == 0 ? 90 : 110));
    }
}

void Sparkles(Ctx& c, int n) {
    for (int i = 0; i < n; ++i) {
        // Positions stay left of the middle; the caller has to mirror c.back to get the right
        // half.
        float x = c.rng.Range(c.S * 0.08f, c.S * 0.45f), y = c.rng.Range(c.S * 0.08f, c.S * 0.85f);
        int r = c.rng.Int(1, std::max(1, int(2 * c.s)));
        Rgba col = Hex(0xFFFBE0);
        for (int k = -r; k <= r; ++k) {
            Dot(c.back, int(x) + k, int(y), col);
            Dot(c.back, int(x), int(y) + k, col);
        }
    }
}

// Rare grades: recolour the finished creature by its own light values into
// gold, platinum-blue or a rainbow sweep, keeping the shading.
void Precious(Ctx& c) {
    Image& img = c.img;
    for (int y = 0; y < img.H(); ++y)
        for (int x = 0; x < img.W(); ++x) {
            Rgba px = img.Get(x, y);
            if (px.a == 0) continue;
            float h, s, v;
            ToHsv(px, h, s, v);
            if (s < 0.12f && v > 0.85f) continue;  // eye whites and teeth stay
            if (v < 0.2f) continue;                 // lines and pupils stay
            Rgba out;
            // The old value v drives the new tone, so light stays light and dark stays dark. For
            // gold, v = 0.6 gives hue 44, saturation 0.79 and value 0.74, while v = 1 gives 52,
            // 0.55 and 1. The last branch takes its hue from the position instead: up to 330
            // degrees from top to bottom, plus up to 40 toward the sides.
            if (c.tier == Tier::Rare) out = Hsv(44 + (v - 0.6f) * 20, 0.85f - (v - 0.5f) * 0.6f, std::min(1.0f, v * 1.1f + 0.08f));
            else if (c.tier == Tier::SuperRare) out = Hsv(190 + (v - 0.6f) * 30, 0.55f - (v - 0.5f) * 0.5f, std::min(1.0f, v * 1.1f + 0.12f));
            else out = Hsv(float(y) / img.H() * 330 + std::fabs(x + 0.5f - img.W() / 2.0f) / img.W() * 80, 0.6f, std::min(1.0f, v * 1.05f + 0.15f));
            // Hsv is called with its default alpha, so a recoloured pixel becomes fully opaque.
            img.Set(x, y, out);
        }
}

// Draws the whole creature once at scale k. Each call builds its own Ctx, so no pixels or anchors
// carry over from an earlier scale.
Image Compose(const CreatureSpec& traits, float k, int canvas) {
    Ctx c(traits, k, canvas);
    c.pal = MakePal(traits, c.rng);
    // Precious recolours c.img but not c.back, so the halos get their matching hue here, before
    // any painter uses the palette.
    if (c.Rare()) {
        c.pal.glow = MakeRampHsv(traits.tier == Tier::Rare ? 50 : traits.tier == Tier::SuperRare ? 190 : 300, 0.5f, 1.0f);
    }
    DrawFamily(c);
    DefaultAnchors(c);
    // The plan's features: the crest follows the body's outline, the rest hangs
    // on the anchors; all but the extras go behind the body.
    PlanCrest(c);
    PlanWings(c);
    PlanTail(c);
    PlanExtras(c);
    // The body is laid over the parts behind it and the result becomes c.img, so that mirroring,
    // recolouring and outlining treat them as one shape. c.under has been moved from and must not
    // be drawn on after this.
    Image body = std::move(c.under);
    body.Blit(c.img, 0, 0);
    c.img = std::move(body);
    c.img.MirrorLeft();
    c.back.MirrorLeft();
    if (c.Rare()) Precious(c);
    // Needs to come before the halos are added: with c.back underneath, the rim would no longer
    // touch transparent pixels and would get no line. It recolours existing pixels, so the drawing
    // does not grow.
    c.img.OutlineInside(c.pal.outline);
    Image out(canvas, canvas);
    if (c.tier == Tier::AreaBoss) SpikyAura(out, c);
    out.Blit(c.back, 0, 0);
    out.Blit(c.img, 0, 0);
    return out;
}

}  // namespace

}  // namespace kit

// Returns a frame of traits.size pixels squared. If Compose gives no visible pixel at any scale,
// best stays empty, its reads return transparent pixels, and the creature's part of the frame is
// blank.
Image DrawCreature(const CreatureSpec& traits) {
    using namespace kit;
    const int n = traits.size;
    // The double size leaves room for drawings too big for the frame, so that they can be measured
    // whole; pixels set outside an Image are dropped and would make a drawing look smaller than it
    // is.
    const int canvas = 2 * n;
    Image best;
    int by1 = 0;
    // Largest scale whose drawing fits the frame with a pixel to spare.
    for (float k = 1.5f; k >= 0.6f; k -= 0.05f) {
        Image full = Compose(traits, k, canvas);
        int x0, y0, x1, y1;
        if (!Bounds(full, x0, y0, x1, y1)) continue;
        // Kept before the test, so if no scale fits, the smallest drawing tried is used and the
        // copy below crops it.
        best = std::move(full);
        by1 = y1;
        if (x1 - x0 + 1 <= n - 2 && y1 - y0 + 1 <= n - 2) break;
    }
    // The drawing is symmetric about the canvas centre, so the centre maps to
    // the centre of the frame; its bottom rests one pixel above the frame's.
    Image out(n, n);
    const int ox = canvas / 2 - n / 2;
    // Puts the lowest filled row on row n - 2: with n = 64 and by1 = 100, oy is 38 and row 100
    // lands on 62. It may be negative, which is fine because Get returns transparent outside the
    // image.
    const int oy = by1 - (n - 2);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) out.Set(x, y, best.Get(ox + x, oy + y));
    // Sparkles are added after the fit, in frame coordinates, so they affect neither the scale nor
    // the position of the creature. The comparison relies on the rare tiers being declared last in
    // Tier.
    if (traits.tier >= Tier::Rare) {
        Ctx c(traits, 1.0f, n);
        // A separate seed makes the sparkle positions independent of how many numbers the painters
        // used.
        c.rng = Rng(traits.seed ^ 0x5151);
        Sparkles(c, traits.tier == Tier::UltraRare ? 7 : 5);
        c.back.MirrorLeft();
        // Here the back layer is laid over the finished creature, so the sparkles appear in front
        // of it.
        out.Blit(c.back, 0, 0);
    }
    return out;
}

}  // namespace qv::assetgen
