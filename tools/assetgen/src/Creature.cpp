#include "Creature.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Draw.h"

namespace qv::assetgen {

const char* FamilyName(Family f) {
    static const char* names[] = {"slime", "beast", "bird", "golem", "ghost", "plant", "insect", "bat", "skeleton",
                                  "mushroom", "elemental", "eye", "crab", "jelly", "armor", "dragon", "imp", "robot",
                                  "snake"};
    return names[int(f)];
}

namespace {

constexpr float kPi = 3.14159265f;

struct Pal {
    Ramp body, belly, accent, extra, metal, bone, glow;
    Rgba outline, white, pupil, mouth, tongue, blush;
};

struct Ctx {
    Image img;   // the creature; outlined at the end
    Image back;  // auras and ground shadow, behind everything
    Rng rng;
    float S, s, cx, gy;
    Pal pal;
    Tier tier;
    const CreatureSpec& traits;
    // The canvas is larger than the picture: the creature is drawn at scale k
    // and cut out afterwards, so that every family fills its frame.
    Ctx(const CreatureSpec& sp, float k, int canvas)
        : img(canvas, canvas), back(canvas, canvas), rng(sp.seed), S(sp.size * k), s(sp.size * k / 64.0f),
          cx(canvas / 2.0f), gy(canvas - 3.0f), tier(sp.tier), traits(sp) {}
    bool Big() const { return tier == Tier::Boss || tier == Tier::AreaBoss; }
    bool Rare() const { return tier >= Tier::Rare; }
    float X(float f) const { return cx + f * S; }   // horizontal offset from the centre
    float Y(float f) const { return gy - f * S; }   // height above the ground line
    float L(float f) const { return f * S; }        // a length
};

Pal MakePal(const CreatureSpec& sp, Rng& rng) {
    Pal p;
    p.body = MakeRampHsv(sp.hue, sp.sat, sp.val);
    p.belly = MakeRampHsv(sp.hue + rng.Range(-25, 25), sp.sat * 0.45f, std::min(0.97f, sp.val + 0.18f));
    p.accent = MakeRampHsv(sp.accentHue, 0.55f, 0.85f);
    p.extra = MakeRampHsv(sp.hue + 180 + rng.Range(-30, 30), std::min(1.0f, sp.sat + 0.1f), sp.val * 0.9f);
    p.metal = MakeRampHsv(215, 0.12f, 0.72f, 1.3f);
    p.bone = MakeRampHsv(45, 0.18f, 0.92f);
    p.glow = MakeRampHsv(sp.glowHue, 0.85f, 1.0f);
    p.outline = Hsv(sp.hue + 10, std::min(1.0f, sp.sat + 0.3f), 0.13f);
    p.white = Hex(0xF6F4EC);
    p.pupil = Hex(0x1B1426);
    p.mouth = Hex(0x3A1020);
    p.tongue = Hex(0xE0506A);
    p.blush = Hsv(350, 0.45f, 1.0f, 150);
    return p;
}

// ------------------------------------------------------------------ faces

enum EyeStyle { EyeCute, EyeAngry, EyeGlow, EyeBeady, EyeInsect, EyeSleepy, EyeCount };
enum MouthStyle { MouthSmile, MouthFangs, MouthTeeth, MouthO, MouthNone, MouthOpen, MouthCount };

void Eye(Ctx& c, float x, float y, float r, int style, bool leftSide) {
    auto& img = c.img;
    const Pal& p = c.pal;
    switch (style) {
        case EyeGlow: {
            Glow(c.back, x, y, r * 2.6f, WithAlpha(p.glow.light, 120), 1.0f, 3);
            Ellipse(img, x, y, r, r * 0.75f, S(p.glow, true));
            if (r >= 2.2f) {  // a slit pupil keeps big glowing eyes from looking blank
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
        default: {
            Style sc = S({p.outline, Hex(0xCFCBD8), p.white, p.white, p.white}, true);
            sc.t1 = -0.5f;
            Ellipse(img, x, y, r, r * 1.1f, sc);
            float pr = r * 0.6f;
            float px = x + (leftSide ? r * 0.15f : -r * 0.15f);
            DiscFlat(img, px, y + r * 0.1f, pr, p.pupil);
            if (r >= 2.5f) DiscFlat(img, px, y + r * 0.1f, pr * 0.45f, Mix(p.glow.base, p.pupil, 0.3f));
            Dot(img, int(px - pr * 0.4f), int(y - pr * 0.3f), Hex(0xFFFFFF));
            if (style == EyeAngry) {
                // A brow cuts the eye from the inner top corner downward.
                float dir = leftSide ? 1.0f : -1.0f;
                std::vector<P2> lid = {{x - r * 1.4f * dir, y - r * 1.6f},
                                       {x + r * 1.4f * dir, y - r * 1.6f},
                                       {x + r * 1.4f * dir, y - r * 0.05f},
                                       {x - r * 1.4f * dir, y - r * 1.0f}};
                PolyFlat(img, lid, p.body.shadow);
                Line(img, int(x - r * 1.2f * dir), int(y - r * 1.1f), int(x + r * 1.2f * dir), int(y - r * 0.15f),
                     p.outline);
            } else if (style == EyeSleepy) {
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
        default: {
            float h = style == MouthOpen ? w * 0.9f : w * 0.55f;
            std::vector<P2> m = {{x - w, y}, {x + w, y}, {x + w * 0.6f, y + h}, {x - w * 0.6f, y + h}};
            PolyFlat(img, m, p.outline);
            std::vector<P2> in = {{x - w + 1, y + 0.8f}, {x + w - 1, y + 0.8f}, {x + w * 0.6f - 0.8f, y + h - 0.8f},
                                  {x - w * 0.6f + 0.8f, y + h - 0.8f}};
            PolyFlat(img, in, p.mouth);
            if (style == MouthOpen) EllipseFlat(img, x, y + h * 0.75f, w * 0.45f, h * 0.25f, p.tongue);
            if (style == MouthFangs || style == MouthOpen) {
                float fw = std::max(1.0f, w * 0.25f);
                PolyFlat(img, {{x - w * 0.75f, y}, {x - w * 0.75f + fw * 2, y}, {x - w * 0.75f + fw, y + h * 0.75f}},
                         p.white);
                PolyFlat(img, {{x + w * 0.75f, y}, {x + w * 0.75f - fw * 2, y}, {x + w * 0.75f - fw, y + h * 0.75f}},
                         p.white);
            }
            if (style == MouthTeeth) {
                for (float tx = x - w + 1; tx < x + w - 1; tx += 2) Dot(c.img, int(tx), int(y + 1), p.white);
                for (float tx = x - w * 0.6f + 1; tx < x + w * 0.6f; tx += 2) Dot(c.img, int(tx), int(y + h - 1), p.white);
            }
        }
    }
}

struct FaceSpec {
    float ey, spacing, eyeR, my, mw;
    int eye, mouth;
    bool blush = false, cyclops = false;
};

void Face(Ctx& c, const FaceSpec& f) {
    if (f.cyclops) {
        Eye(c, c.cx, f.ey, f.eyeR * 1.5f, f.eye, true);
    } else {
        Eye(c, c.cx - f.spacing, f.ey, f.eyeR, f.eye, true);
        Eye(c, c.cx + f.spacing, f.ey, f.eyeR, f.eye, false);
    }
    if (f.blush) {
        EllipseFlat(c.img, c.cx - f.spacing - f.eyeR * 0.6f, f.ey + f.eyeR * 1.6f, f.eyeR * 0.7f, f.eyeR * 0.4f, c.pal.blush);
    }
    Mouth(c, c.cx, f.my, f.mw, f.mouth);
}

FaceSpec RandomFace(Ctx& c, float ey, float spacing, float eyeR, float my, float mw) {
    FaceSpec f{ey, spacing, eyeR, my, mw, 0, 0};
    bool mean = c.Big() || c.rng.Chance(0.45f);
    f.eye = mean ? c.rng.Pick(std::vector<int>{EyeAngry, EyeAngry, EyeGlow}) : c.rng.Pick(std::vector<int>{EyeCute, EyeCute, EyeBeady, EyeSleepy});
    f.mouth = mean ? c.rng.Pick(std::vector<int>{MouthFangs, MouthTeeth, MouthOpen}) : c.rng.Pick(std::vector<int>{MouthSmile, MouthO, MouthFangs, MouthSmile});
    f.blush = !mean && c.rng.Chance(0.4f);
    return f;
}

// ------------------------------------------------------------ ornaments

void Horns(Ctx& c, float x, float y, float len, const Ramp& r, int kind) {
    Style st = S(r);
    float dir = x < c.cx ? -1.0f : 1.0f;
    if (kind == 0) {  // curving up and out
        Curve(c.img, {x, y}, {x + dir * len * 0.7f, y - len * 0.2f}, {x + dir * len * 0.8f, y - len}, len * 0.22f,
              0.6f, st);
    } else if (kind == 1) {  // straight up
        Curve(c.img, {x, y}, {x + dir * len * 0.15f, y - len * 0.5f}, {x + dir * len * 0.05f, y - len}, len * 0.2f,
              0.5f, st);
    } else {  // ram-like curl
        Curve(c.img, {x, y}, {x + dir * len * 0.9f, y - len * 0.6f}, {x + dir * len * 0.6f, y + len * 0.3f},
              len * 0.24f, len * 0.1f, st);
    }
}

void Crown(Ctx& c, float y, float w, float h) {
    Ramp gold = MakeRampHsv(45, 0.8f, 0.95f);
    std::vector<P2> pts = {{c.cx - w, y}, {c.cx - w, y - h * 0.6f}, {c.cx - w * 0.6f, y - h * 0.25f},
                           {c.cx - w * 0.3f, y - h},  {c.cx, y - h * 0.35f},      {c.cx + w * 0.3f, y - h},
                           {c.cx + w * 0.6f, y - h * 0.25f}, {c.cx + w, y - h * 0.6f}, {c.cx + w, y}};
    Style st = S(gold);
    Polygon(c.img, pts, st);
    Circle(c.img, c.cx, y - h * 0.3f, std::max(1.0f, h * 0.18f), S(MakeRampHsv(c.traits.accentHue + 180, 0.8f, 0.9f), false));
}

void Gem(Ctx& c, float x, float y, float r, float hue) {
    Style st = S(MakeRampHsv(hue, 0.75f, 0.95f));
    st.shine = true;
    Polygon(c.img, {{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}}, st);
}

void GroundShadow(Ctx& c, float rx, float lift = 0) {
    EllipseFlat(c.back, c.cx, c.gy - 0.5f - lift * 0.0f, rx, std::max(1.5f, rx * 0.22f), Rgba{20, 12, 30, 80});
}

void Aura(Ctx& c, float cy, float r) {
    Rgba g = c.pal.glow.light;
    Glow(c.back, c.cx, cy, r, WithAlpha(g, 110), 0.9f, 4);
}

void Sparkles(Ctx& c, int n) {
    for (int i = 0; i < n; ++i) {
        float x = c.rng.Range(c.S * 0.08f, c.S * 0.45f), y = c.rng.Range(c.S * 0.08f, c.S * 0.85f);
        int r = c.rng.Int(1, std::max(1, int(2 * c.s)));
        Rgba col = Hex(0xFFFBE0);
        for (int k = -r; k <= r; ++k) {
            Dot(c.back, int(x) + k, int(y), col);
            Dot(c.back, int(x), int(y) + k, col);
        }
    }
}

// --------------------------------------------------------------- families

void Slime(Ctx& c) {
    auto& r = c.rng;
    float rx = c.L(r.Range(0.28f, 0.38f)) * (c.Big() ? 1.15f : 1.0f), ry = c.L(r.Range(0.22f, 0.3f)) * (c.Big() ? 1.1f : 1.0f);
    float cy = c.gy - ry * 0.92f;
    float tip = r.Chance(0.6f) ? c.L(r.Range(0.06f, 0.16f)) : 0;
    GroundShadow(c, rx * 1.05f);
    Style st = S(c.pal.body);
    st.shine = true;
    PaintShape(
        c.img, int(c.cx - rx - 1), int(cy - ry - tip - 1), int(c.cx + rx + 1), int(c.gy),
        [&](float x, float y, float& u, float& v) {
            if (y > c.gy) return false;
            u = (x - c.cx) / rx;
            v = (y - cy) / ry;
            float d = u * u + v * v;
            if (d <= 1) return true;
            // The pointed top: a narrowing cone above the dome.
            if (tip > 0 && y < cy) {
                float t = (cy - ry - y) / tip;  // 0 at dome top .. 1 at tip
                float half = rx * 0.45f * (1 - t);
                if (t >= -0.6f && t <= 1 && std::fabs(x - c.cx) < half * (t < 0 ? 1 : 1) && y < cy - ry * 0.6f) {
                    v = -0.9f;
                    return true;
                }
            }
            return false;
        },
        st);
    // Drips along the bottom edge.
    for (int i = 0; i < 2; ++i) {
        float dx = rx * r.Range(0.3f, 0.8f);
        Ellipse(c.img, c.cx - dx, c.gy - 1.5f * c.s, c.L(0.04f), c.L(0.03f), S(c.pal.body, false));
    }
    FaceSpec f = RandomFace(c, cy + ry * 0.05f, rx * r.Range(0.36f, 0.5f), c.L(r.Range(0.05f, 0.075f)), cy + ry * 0.45f,
                            c.L(r.Range(0.05f, 0.09f)));
    Face(c, f);
    int extra = r.Int(0, 4);
    if (c.Big()) Crown(c, cy - ry + c.L(0.02f), c.L(0.14f), c.L(0.12f));
    else if (extra == 1) Horns(c, c.cx - rx * 0.5f, cy - ry * 0.75f, c.L(0.12f), c.pal.accent, 1);
    else if (extra == 2) {  // sprout
        Capsule(c.img, c.cx, cy - ry - tip * 0.8f, c.cx, cy - ry - tip - c.L(0.06f), 1.0f * c.s, 1.0f * c.s, S(MakeRampHsv(110, 0.6f, 0.6f)));
        Ellipse(c.img, c.cx - c.L(0.06f), cy - ry - tip - c.L(0.07f), c.L(0.06f), c.L(0.03f), S(MakeRampHsv(105, 0.6f, 0.7f)));
    }
}

void Beast(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    float bodyRx = c.L(r.Range(0.17f, 0.24f)), bodyRy = c.L(r.Range(0.15f, 0.2f));
    float bodyCy = c.Y(0.06f) - bodyRy;
    float headRx = c.L(r.Range(0.2f, 0.26f)), headRy = c.L(r.Range(0.16f, 0.2f));
    float headCy = bodyCy - bodyRy * 0.7f - headRy * 0.65f;
    GroundShadow(c, bodyRx * 1.4f);
    int ear = r.Int(0, 2);
    bool mane = r.Chance(0.3f) || c.Big();
    if (mane) {
        std::vector<P2> star;
        int n = 16;
        for (int i = 0; i < n; ++i) {
            float a = i * 2 * kPi / n, rr = (i % 2 ? 1.0f : 1.35f) * headRx * 1.05f;
            star.push_back({c.cx + std::cos(a) * rr, headCy + std::sin(a) * rr * 0.95f});
        }
        Polygon(c.img, star, S(c.pal.extra));
    }
    // Ears sit behind the head.
    for (float d : {-1.0f, 1.0f}) {
        float ex = c.cx + d * headRx * 0.62f, ey = headCy - headRy * 0.65f;
        if (ear == 0) {
            Polygon(c.img, {{ex - d * headRx * 0.3f, ey + 2}, {ex + d * headRx * 0.45f, ey + 1}, {ex + d * headRx * 0.25f, ey - headRy * 1.0f}}, S(p.body));
            PolyFlat(c.img, {{ex - d * headRx * 0.12f, ey + 1}, {ex + d * headRx * 0.28f, ey}, {ex + d * headRx * 0.2f, ey - headRy * 0.6f}}, p.blush);
        } else if (ear == 1) {
            Circle(c.img, ex + d * headRx * 0.1f, ey - headRy * 0.1f, headRx * 0.36f, S(p.body));
            DiscFlat(c.img, ex + d * headRx * 0.1f, ey - headRy * 0.05f, headRx * 0.18f, p.blush);
        } else {  // long drooping ears
            Capsule(c.img, ex, ey, ex + d * headRx * 0.75f, ey + headRy * 0.9f, headRx * 0.22f, headRx * 0.18f, S(p.body));
        }
    }
    // Legs and feet.
    for (float d : {-1.0f, 1.0f}) {
        float lx = c.cx + d * bodyRx * 0.55f;
        Capsule(c.img, lx, bodyCy + bodyRy * 0.3f, lx, c.gy - c.L(0.04f), c.L(0.07f), c.L(0.07f), S(p.body));
        Ellipse(c.img, lx + d * c.L(0.01f), c.gy - c.L(0.035f), c.L(0.085f), c.L(0.05f), S(p.body));
    }
    Ellipse(c.img, c.cx, bodyCy, bodyRx, bodyRy, S(p.body));
    Ellipse(c.img, c.cx, bodyCy + bodyRy * 0.2f, bodyRx * 0.6f, bodyRy * 0.7f, S(p.belly, false));
    // Arms hang at the sides with paws.
    float armLen = r.Range(0.9f, 1.2f);
    for (float d : {-1.0f, 1.0f}) {
        float sx = c.cx + d * bodyRx * 0.85f, sy = bodyCy - bodyRy * 0.45f;
        float hx = sx + d * c.L(0.1f) * armLen, hy = sy + c.L(0.14f) * armLen;
        Capsule(c.img, sx, sy, hx, hy, c.L(0.06f), c.L(0.055f), S(p.body));
        Circle(c.img, hx, hy, c.L(0.06f), S(p.body));
        for (int k = -1; k <= 1; ++k) Dot(c.img, int(hx + k * 1.5f * c.s), int(hy + c.L(0.055f)), p.bone.light);
    }
    Ellipse(c.img, c.cx, headCy, headRx, headRy, S(p.body));
    // Snout.
    float snY = headCy + headRy * 0.5f;
    Ellipse(c.img, c.cx, snY, headRx * 0.4f, headRy * 0.34f, S(p.belly));
    EllipseFlat(c.img, c.cx, snY - headRy * 0.18f, std::max(1.2f, headRx * 0.14f), std::max(1.0f, headRy * 0.1f), p.pupil);
    FaceSpec f = RandomFace(c, headCy - headRy * 0.2f, headRx * r.Range(0.45f, 0.55f), c.L(r.Range(0.045f, 0.055f)),
                            snY + headRy * 0.04f, headRx * 0.24f);
    if (f.mouth == MouthO) f.mouth = MouthSmile;
    Face(c, f);
    if (c.Big() || r.Chance(0.3f)) {
        Horns(c, c.cx - headRx * 0.45f, headCy - headRy * 0.75f, c.L(c.Big() ? 0.18f : 0.12f), p.bone, r.Int(0, 2));
    }
    if (c.Big()) Gem(c, c.cx, headCy - headRy * 0.62f, c.L(0.035f), c.traits.accentHue);
}

void Bird(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    float bRx = c.L(r.Range(0.17f, 0.21f)), bRy = c.L(r.Range(0.22f, 0.27f));
    float bCy = c.Y(0.1f) - bRy;
    GroundShadow(c, bRx * 1.2f);
    float span = r.Range(0.34f, 0.46f) * (c.Big() ? 1.08f : 1.0f);
    float wy = bCy - bRy * r.Range(0.0f, 0.3f);
    for (float d : {-1.0f, 1.0f}) {
        std::vector<P2> w = {{c.cx + d * bRx * 0.4f, wy - c.L(0.08f)},
                             {c.cx + d * c.L(span * 0.6f), wy - c.L(0.2f)},
                             {c.cx + d * c.L(span), wy - c.L(0.12f)}};
        // Feather tips along the lower edge.
        int n = 4;
        for (int i = 0; i < n; ++i) {
            float t = float(i + 1) / n;
            float fx = c.cx + d * c.L(span * (1 - t * 0.75f));
            float fy = wy + c.L(0.02f + 0.12f * t);
            w.push_back({fx, fy + c.L(0.04f)});
            w.push_back({fx - d * c.L(span * 0.09f), fy - c.L(0.015f)});
        }
        w.push_back({c.cx + d * bRx * 0.4f, wy + c.L(0.1f)});
        Polygon(c.img, w, S(p.extra));
        for (int i = 1; i < n; ++i) {
            float t = float(i) / n;
            Line(c.img, int(c.cx + d * bRx * 0.8f), int(wy - c.L(0.02f)), int(c.cx + d * c.L(span * (1 - t * 0.75f))),
                 int(wy + c.L(0.06f + 0.12f * t)), p.extra.shadow);
        }
    }
    // Tail fan below.
    for (int i = -1; i <= 1; ++i)
        Capsule(c.img, c.cx, bCy + bRy * 0.6f, c.cx + i * c.L(0.08f), c.gy - c.L(0.01f), c.L(0.03f), c.L(0.045f), S(p.extra));
    // Legs.
    for (float d : {-1.0f, 1.0f}) {
        float lx = c.cx + d * bRx * 0.45f;
        Line(c.img, int(lx), int(bCy + bRy * 0.8f), int(lx), int(c.gy - 1), p.accent.shadow);
        Line(c.img, int(lx - 2 * c.s), int(c.gy - 1), int(lx + 2 * c.s), int(c.gy - 1), p.accent.shadow);
    }
    Ellipse(c.img, c.cx, bCy, bRx, bRy, S(p.body));
    Ellipse(c.img, c.cx, bCy + bRy * 0.35f, bRx * 0.62f, bRy * 0.55f, S(p.belly, false));
    // Crest.
    int crest = r.Int(2, 3);
    for (int i = 0; i < crest; ++i) {
        float a = (i - (crest - 1) / 2.0f) * 0.5f;
        Curve(c.img, {c.cx, bCy - bRy * 0.85f}, {c.cx + a * c.L(0.1f), bCy - bRy * 1.1f},
              {c.cx + a * c.L(0.18f), bCy - bRy * 1.35f}, c.L(0.03f), 0.5f, S(p.extra));
    }
    float ey = bCy - bRy * 0.4f;
    FaceSpec f = RandomFace(c, ey, bRx * 0.45f, c.L(0.055f), ey + c.L(0.06f), c.L(0.03f));
    f.mouth = MouthNone;
    Face(c, f);
    // Beak.
    float by = ey + c.L(0.03f);
    Polygon(c.img, {{c.cx - c.L(0.055f), by}, {c.cx + c.L(0.055f), by}, {c.cx, by + c.L(0.1f)}}, S(p.accent));
    if (c.Big()) Crown(c, bCy - bRy * 0.9f, c.L(0.1f), c.L(0.1f));
}

void Golem(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    Ramp stone = c.pal.body;
    float tw = c.L(r.Range(0.42f, 0.52f)), th = c.L(r.Range(0.28f, 0.34f));
    float ty = c.Y(0.16f) - th;
    GroundShadow(c, tw * 0.7f);
    for (float d : {-1.0f, 1.0f}) {
        float lx = c.cx + d * tw * 0.24f - c.L(0.07f);
        RoundRect(c.img, lx, ty + th - 2, c.L(0.14f), c.gy - (ty + th) + 2, 2 * c.s, S(stone));
    }
    RoundRect(c.img, c.cx - tw / 2, ty, tw, th, 4 * c.s, S(stone));
    // Head sunk between the shoulders.
    float hw = c.L(r.Range(0.2f, 0.26f)), hh = c.L(r.Range(0.15f, 0.19f));
    float hy = ty - hh * 0.75f;
    RoundRect(c.img, c.cx - hw / 2, hy, hw, hh, 3 * c.s, S(stone));
    // Arms: shoulder boulder, forearm, fist.
    float armW = c.L(r.Range(0.13f, 0.17f));
    for (float d : {-1.0f, 1.0f}) {
        float sx = c.cx + d * (tw / 2 + armW * 0.2f);
        Circle(c.img, sx, ty + c.L(0.05f), armW * 0.7f, S(stone));
        RoundRect(c.img, sx - armW / 2 + d * c.L(0.03f), ty + c.L(0.08f), armW, th * 0.85f, 3 * c.s, S(stone));
        RoundRect(c.img, sx - armW * 0.65f + d * c.L(0.04f), ty + th * 0.8f, armW * 1.3f, armW * 1.05f, 4 * c.s, S(stone));
    }
    // Moss on the shoulders or crystals, by seed.
    int top = r.Int(0, 2);
    if (top == 0) {
        Ramp moss = MakeRampHsv(100, 0.55f, 0.62f);
        Ellipse(c.img, c.cx - tw * 0.25f, ty + 1, tw * 0.2f, c.L(0.035f), S(moss, false));
        Ellipse(c.img, c.cx, hy + 1, hw * 0.4f, c.L(0.03f), S(moss, false));
    } else if (top == 1 || c.Big()) {
        Style cs = S(MakeRampHsv(c.traits.glowHue, 0.6f, 0.95f));
        cs.shine = true;
        for (float d : {-1.0f, 1.0f}) {
            float bx = c.cx + d * (tw / 2 + armW * 0.2f);
            Polygon(c.img, {{bx - c.L(0.04f), ty}, {bx + d * c.L(0.02f), ty - c.L(0.14f)}, {bx + c.L(0.04f), ty}}, cs);
        }
    }
    // Cracks.
    Rgba crack = stone.line;
    Line(c.img, int(c.cx - tw * 0.3f), int(ty + th * 0.3f), int(c.cx - tw * 0.18f), int(ty + th * 0.55f), crack);
    Line(c.img, int(c.cx - tw * 0.18f), int(ty + th * 0.55f), int(c.cx - tw * 0.26f), int(ty + th * 0.75f), crack);
    // Core rune on the chest.
    float coreR = c.L(0.055f) * (c.Big() ? 1.3f : 1.0f);
    Glow(c.back, c.cx, ty + th * 0.45f, coreR * 3.2f, WithAlpha(p.glow.light, 90), 1.0f, 3);
    Gem(c, c.cx, ty + th * 0.45f, coreR, c.traits.glowHue);
    // Glowing slit eyes.
    float ey = hy + hh * 0.5f;
    for (float d : {-1.0f, 1.0f}) {
        float ex = c.cx + d * hw * 0.24f;
        Glow(c.back, ex, ey, c.L(0.07f), WithAlpha(p.glow.light, 120), 1.0f, 2);
        c.img.FillRect(int(ex - c.L(0.03f)), int(ey - c.s), std::max(2, int(c.L(0.06f))), std::max(2, int(2 * c.s)), p.glow.light);
    }
}

void Ghost(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    float R = c.L(r.Range(0.2f, 0.26f)) * (c.Big() ? 1.12f : 1.0f);
    float cy = c.Y(0.22f) - R * 1.2f;
    float hem = cy + R * r.Range(1.25f, 1.5f);
    int waves = r.Int(2, 3);
    GroundShadow(c, R * 0.8f);
    Aura(c, cy + R * 0.3f, R * 1.9f);
    // Arms first, so the body covers their roots.
    for (float d : {-1.0f, 1.0f}) {
        float sx = c.cx + d * R * 0.8f, sy = cy + R * 0.35f;
        Capsule(c.img, sx, sy, sx + d * R * 0.55f, sy - R * r.Range(-0.2f, 0.45f), R * 0.2f, R * 0.14f, S(p.body));
    }
    Style st = S(p.body);
    st.t1 = -0.35f;
    PaintShape(
        c.img, int(c.cx - R * 1.3f), int(cy - R - 1), int(c.cx + R * 1.3f), int(hem + R * 0.3f),
        [&](float x, float y, float& u, float& v) {
            float dx = x - c.cx;
            u = dx / R;
            v = (y - cy) / R;
            if (y <= cy) return u * u + v * v <= 1;
            float t = (y - cy) / (hem - cy);
            float half = R * (1 + 0.15f * t);
            float edge = hem + std::cos(dx / R * kPi * waves * 0.5f) * R * 0.16f;
            v = std::min(0.9f, v * 0.6f);
            return std::fabs(dx) <= half && y <= edge;
        },
        st);
    // Hollow eyes with glowing pupils.
    float ey = cy - R * 0.05f, sp = R * r.Range(0.35f, 0.45f);
    for (float d : {-1.0f, 1.0f}) {
        EllipseFlat(c.img, c.cx + d * sp, ey, R * 0.18f, R * 0.26f, p.pupil);
        Glow(c.back, c.cx + d * sp, ey, R * 0.45f, WithAlpha(p.glow.light, 100), 1.0f, 2);
        DiscFlat(c.img, c.cx + d * sp, ey + R * 0.06f, std::max(0.8f, R * 0.08f), p.glow.light);
    }
    int m = r.Int(0, 2);
    if (m == 0) {
        EllipseFlat(c.img, c.cx, ey + R * 0.5f, R * 0.14f, R * 0.18f, p.pupil);
    } else {
        Mouth(c, c.cx, ey + R * 0.4f, R * 0.28f, m == 1 ? MouthTeeth : MouthSmile);
    }
    if (c.Big() || r.Chance(0.3f)) {  // a spirit flame crown
        Style fl = S(p.glow);
        for (int i = -1; i <= 1; ++i)
            Capsule(c.img, c.cx + i * R * 0.45f, cy - R * 0.8f, c.cx + i * R * 0.55f, cy - R * (1.45f - std::abs(i) * 0.2f), R * 0.14f, 0.4f, fl);
    }
}

void Plant(Ctx& c) {
    auto& r = c.rng;
    Ramp leaf = MakeRampHsv(r.Range(85, 135), 0.6f, 0.62f);
    float headR = c.L(r.Range(0.13f, 0.17f)) * (c.Big() ? 1.15f : 1.0f);
    float headY = c.Y(r.Range(0.52f, 0.6f));
    GroundShadow(c, c.L(0.2f));
    bool pot = r.Chance(0.5f);
    float baseY = c.gy - c.L(pot ? 0.16f : 0.06f);
    // Stem and leaf arms.
    Capsule(c.img, c.cx, baseY, c.cx, headY, c.L(0.04f), c.L(0.035f), S(leaf));
    for (float d : {-1.0f, 1.0f}) {
        float ly = (baseY + headY) / 2 + c.L(0.04f);
        Curve(c.img, {c.cx, ly}, {c.cx + d * c.L(0.18f), ly - c.L(0.12f)}, {c.cx + d * c.L(0.34f), ly - c.L(0.02f)},
              c.L(0.03f), c.L(0.07f), S(leaf));
        Ellipse(c.img, c.cx + d * c.L(0.33f), ly - c.L(0.01f), c.L(0.08f), c.L(0.05f), S(leaf));
    }
    if (pot) {
        Ramp clay = MakeRampHsv(20, 0.6f, 0.7f);
        Polygon(c.img, {{c.cx - c.L(0.17f), baseY - c.L(0.02f)}, {c.cx + c.L(0.17f), baseY - c.L(0.02f)},
                        {c.cx + c.L(0.12f), c.gy}, {c.cx - c.L(0.12f), c.gy}}, S(clay));
        RoundRect(c.img, c.cx - c.L(0.19f), baseY - c.L(0.05f), c.L(0.38f), c.L(0.06f), c.s, S(clay));
    } else {
        for (float d : {-1.0f, 1.0f}) {
            Curve(c.img, {c.cx, baseY}, {c.cx + d * c.L(0.12f), baseY}, {c.cx + d * c.L(0.2f), c.gy - 1}, c.L(0.035f), c.L(0.015f), S(MakeRampHsv(30, 0.45f, 0.5f)));
        }
    }
    // Petals around the face.
    int n = 2 * r.Int(3, 5);
    float pr = headR * r.Range(0.55f, 0.75f), pd = headR * 1.05f;
    Ramp petal = c.pal.body;
    for (int i = 0; i < n; ++i) {
        float a = (i + 0.5f) * 2 * kPi / n;
        Ellipse(c.img, c.cx + std::cos(a) * pd, headY + std::sin(a) * pd, pr, pr, S(petal));
    }
    bool biter = r.Chance(0.35f) || c.Big();
    Ramp face = MakeRampHsv(48, 0.55f, 0.95f);
    Circle(c.img, c.cx, headY, headR, S(face));
    FaceSpec f = RandomFace(c, headY - headR * 0.2f, headR * 0.42f, c.L(0.045f), headY + headR * 0.25f, headR * 0.4f);
    if (biter) f.mouth = MouthTeeth, f.eye = EyeAngry;
    Face(c, f);
}

void Insect(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    float shRx = c.L(r.Range(0.22f, 0.28f)), shRy = c.L(r.Range(0.2f, 0.25f));
    float shCy = c.Y(0.12f) - shRy;
    Ramp legR = MakeRamp(p.body.shadow);
    GroundShadow(c, shRx * 1.3f);
    for (int i = 0; i < 3; ++i)
        for (float d : {-1.0f, 1.0f}) {
            float sy = shCy - shRy * 0.2f + i * shRy * 0.45f;
            float kx = c.cx + d * (shRx + c.L(0.1f)), ky = sy - c.L(0.05f) + i * c.L(0.02f);
            Capsule(c.img, c.cx + d * shRx * 0.7f, sy, kx, ky, c.L(0.025f), c.L(0.025f), S(legR));
            Capsule(c.img, kx, ky, kx + d * c.L(0.05f), c.gy - c.L(0.01f) - (2 - i) * c.L(0.02f), c.L(0.022f), c.L(0.012f), S(legR));
        }
    Style shell = S(p.body);
    shell.shine = true;
    Ellipse(c.img, c.cx, shCy, shRx, shRy, shell);
    Line(c.img, int(c.cx), int(shCy - shRy * 0.6f), int(c.cx), int(shCy + shRy), p.body.line);
    // Spots on the shell.
    if (r.Chance(0.5f)) {
        for (float d : {-1.0f, 1.0f}) {
            DiscFlat(c.img, c.cx + d * shRx * 0.5f, shCy + shRy * 0.1f, shRx * 0.16f, p.body.line);
            DiscFlat(c.img, c.cx + d * shRx * 0.35f, shCy + shRy * 0.55f, shRx * 0.11f, p.body.line);
        }
    }
    float hR = c.L(r.Range(0.12f, 0.15f));
    float hY = shCy - shRy * 0.75f;
    for (float d : {-1.0f, 1.0f})
        Curve(c.img, {c.cx + d * hR * 0.4f, hY - hR * 0.7f}, {c.cx + d * hR * 0.9f, hY - hR * 2.0f},
              {c.cx + d * hR * 1.9f, hY - hR * 2.1f}, c.L(0.015f), c.L(0.015f), S(legR));
    Ellipse(c.img, c.cx, hY, hR * 1.15f, hR, S(p.extra));
    FaceSpec f{hY - hR * 0.05f, hR * 0.55f, hR * 0.38f, hY + hR * 0.5f, hR * 0.3f, EyeInsect, MouthNone};
    Face(c, f);
    for (float d : {-1.0f, 1.0f})
        Curve(c.img, {c.cx + d * hR * 0.35f, hY + hR * 0.7f}, {c.cx + d * hR * 0.6f, hY + hR * 1.3f},
              {c.cx + d * hR * 0.12f, hY + hR * 1.55f}, c.L(0.022f), 0.5f, S(p.accent));
    if (c.Big() || r.Chance(0.35f)) {  // a great horn
        Curve(c.img, {c.cx, hY - hR * 0.6f}, {c.cx, hY - hR * 1.8f}, {c.cx + 0.01f, hY - hR * 2.5f}, hR * 0.35f, 0.6f, S(p.accent));
    }
}

void Bat(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    float bR = c.L(r.Range(0.13f, 0.16f)) * (c.Big() ? 1.2f : 1.0f);
    float cy = c.Y(r.Range(0.42f, 0.5f));
    GroundShadow(c, bR * 1.3f);
    float span = c.L(r.Range(0.42f, 0.47f));
    Ramp mem = MakeRampHsv(c.traits.hue + 15, c.traits.sat * 0.9f, c.traits.val * 0.7f);
    for (float d : {-1.0f, 1.0f}) {
        float sx = c.cx + d * bR * 0.5f, sy = cy - bR * 0.3f;
        float tx = c.cx + d * span, ty = cy - c.L(0.22f);
        std::vector<P2> w = {{sx, sy}, {c.cx + d * span * 0.55f, ty - c.L(0.04f)}, {tx, ty}};
        int n = 3;
        for (int i = 1; i <= n; ++i) {
            float t = float(i) / n;
            float px = tx + (sx - tx) * t, py = ty + c.L(0.3f) * std::sin(t * kPi) * 0.55f + (sy + bR - ty) * t;
            P2 mid = {px + d * c.L(0.03f) - (px - tx) * 0.0f, py - c.L(0.07f)};
            w.push_back(mid);
            w.push_back({px, py});
        }
        Polygon(c.img, w, S(mem));
        for (int i = 1; i < n; ++i) {
            float t = float(i) / n;
            float px = tx + (sx - tx) * t, py = ty + c.L(0.3f) * std::sin(t * kPi) * 0.55f + (sy + bR - ty) * t;
            Line(c.img, int(sx), int(sy), int(px), int(py), mem.line);
        }
        Line(c.img, int(sx), int(sy), int(tx), int(ty), mem.line);
    }
    // Feet dangling.
    for (float d : {-1.0f, 1.0f}) Line(c.img, int(c.cx + d * bR * 0.35f), int(cy + bR), int(c.cx + d * bR * 0.45f), int(cy + bR * 1.5f), p.body.line);
    for (float d : {-1.0f, 1.0f}) {
        Polygon(c.img, {{c.cx + d * bR * 0.2f, cy - bR * 0.6f}, {c.cx + d * bR * 1.0f, cy - bR * 0.3f}, {c.cx + d * bR * 0.9f, cy - bR * 1.9f}}, S(p.body));
        PolyFlat(c.img, {{c.cx + d * bR * 0.45f, cy - bR * 0.65f}, {c.cx + d * bR * 0.8f, cy - bR * 0.5f}, {c.cx + d * bR * 0.8f, cy - bR * 1.4f}}, p.blush);
    }
    Ellipse(c.img, c.cx, cy, bR * 1.05f, bR, S(p.body));
    Ellipse(c.img, c.cx, cy + bR * 0.45f, bR * 0.55f, bR * 0.4f, S(p.belly, false));
    FaceSpec f = RandomFace(c, cy - bR * 0.2f, bR * 0.45f, c.L(0.045f), cy + bR * 0.25f, bR * 0.35f);
    f.mouth = MouthFangs;
    Face(c, f);
}

void Skeleton(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    Ramp bone = p.bone;
    float skR = c.L(r.Range(0.13f, 0.15f));
    float skY = c.Y(0.68f);
    GroundShadow(c, c.L(0.18f));
    bool cape = r.Chance(0.5f) || c.Big();
    if (cape) {
        Polygon(c.img, {{c.cx - c.L(0.12f), skY + skR}, {c.cx + c.L(0.12f), skY + skR}, {c.cx + c.L(0.26f), c.gy - c.L(0.04f)},
                        {c.cx, c.gy - c.L(0.1f)}, {c.cx - c.L(0.26f), c.gy - c.L(0.04f)}}, S(p.body));
    }
    // Legs.
    for (float d : {-1.0f, 1.0f}) {
        Capsule(c.img, c.cx + d * c.L(0.06f), c.Y(0.28f), c.cx + d * c.L(0.08f), c.gy - c.L(0.05f), c.L(0.022f), c.L(0.02f), S(bone));
        Ellipse(c.img, c.cx + d * c.L(0.1f), c.gy - c.L(0.03f), c.L(0.05f), c.L(0.03f), S(bone));
    }
    // Pelvis and spine.
    Ellipse(c.img, c.cx, c.Y(0.29f), c.L(0.1f), c.L(0.045f), S(bone));
    Capsule(c.img, c.cx, c.Y(0.3f), c.cx, skY + skR, c.L(0.022f), c.L(0.022f), S(bone));
    // Ribs.
    for (int i = 0; i < 3; ++i) {
        float y = c.Y(0.52f) + i * c.L(0.055f);
        float w = c.L(0.13f - i * 0.015f);
        for (float d : {-1.0f, 1.0f})
            Curve(c.img, {c.cx, y}, {c.cx + d * w, y - c.L(0.01f)}, {c.cx + d * w * 0.85f, y + c.L(0.04f)}, c.L(0.02f), c.L(0.016f), S(bone));
    }
    // Arms, holding weapons up by seed.
    bool up = r.Chance(0.5f);
    for (float d : {-1.0f, 1.0f}) {
        float sx = c.cx + d * c.L(0.14f), sy = c.Y(0.56f);
        float ex = sx + d * c.L(0.08f), ey = sy + c.L(up ? -0.02f : 0.1f);
        float hx = ex + d * c.L(0.04f), hy = ey + c.L(up ? -0.12f : 0.1f);
        Circle(c.img, sx, sy, c.L(0.035f), S(cape ? p.metal : bone));
        Capsule(c.img, sx, sy, ex, ey, c.L(0.018f), c.L(0.018f), S(bone));
        Capsule(c.img, ex, ey, hx, hy, c.L(0.018f), c.L(0.016f), S(bone));
        if (up) {  // a blade raised in each hand
            Capsule(c.img, hx, hy, hx + d * c.L(0.04f), hy - c.L(0.22f), c.L(0.025f), c.L(0.01f), S(p.metal));
            Capsule(c.img, hx - c.L(0.04f), hy, hx + c.L(0.04f), hy, c.L(0.012f), c.L(0.012f), S(p.accent));
        }
        Circle(c.img, hx, hy, c.L(0.025f), S(bone));
    }
    // Skull with jaw.
    RoundRect(c.img, c.cx - skR * 0.6f, skY + skR * 0.45f, skR * 1.2f, skR * 0.65f, 2 * c.s, S(bone));
    Ellipse(c.img, c.cx, skY, skR, skR * 0.92f, S(bone));
    for (float d : {-1.0f, 1.0f}) {
        EllipseFlat(c.img, c.cx + d * skR * 0.42f, skY + skR * 0.1f, skR * 0.3f, skR * 0.32f, p.pupil);
        Glow(c.back, c.cx + d * skR * 0.42f, skY + skR * 0.1f, skR * 0.7f, WithAlpha(p.glow.light, 110), 1.0f, 2);
        DiscFlat(c.img, c.cx + d * skR * 0.42f, skY + skR * 0.15f, std::max(0.8f, skR * 0.12f), p.glow.light);
    }
    PolyFlat(c.img, {{c.cx, skY + skR * 0.35f}, {c.cx - skR * 0.12f, skY + skR * 0.55f}, {c.cx + skR * 0.12f, skY + skR * 0.55f}}, p.pupil);
    for (float tx = c.cx - skR * 0.45f; tx <= c.cx + skR * 0.45f; tx += 2 * c.s)
        Line(c.img, int(tx), int(skY + skR * 0.75f), int(tx), int(skY + skR * 0.95f), bone.line);
    if (c.Big()) Crown(c, skY - skR * 0.7f, skR * 0.8f, skR * 0.8f);
    else if (r.Chance(0.4f)) RoundRect(c.img, c.cx - skR * 1.05f, skY - skR * 1.0f, skR * 2.1f, skR * 0.75f, 3 * c.s, S(p.metal));
}

void Mushroom(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    float capRx = c.L(r.Range(0.3f, 0.4f)), capRy = c.L(r.Range(0.17f, 0.22f));
    float stW = c.L(r.Range(0.22f, 0.28f)), stH = c.L(r.Range(0.26f, 0.32f));
    float stY = c.gy - c.L(0.04f) - stH;
    float capY = stY + c.L(0.04f);
    GroundShadow(c, capRx * 0.8f);
    for (float d : {-1.0f, 1.0f}) Ellipse(c.img, c.cx + d * stW * 0.3f, c.gy - c.L(0.035f), c.L(0.07f), c.L(0.04f), S(p.belly));
    for (float d : {-1.0f, 1.0f})
        Capsule(c.img, c.cx + d * stW * 0.45f, stY + stH * 0.45f, c.cx + d * stW * 0.85f, stY + stH * 0.75f, c.L(0.03f), c.L(0.035f), S(p.belly));
    RoundRect(c.img, c.cx - stW / 2, stY, stW, stH, 5 * c.s, S(p.belly));
    Style cap = S(p.body);
    PaintShape(
        c.img, int(c.cx - capRx - 1), int(capY - capRy - 1), int(c.cx + capRx + 1), int(capY + capRy * 0.35f + 1),
        [&](float x, float y, float& u, float& v) {
            u = (x - c.cx) / capRx;
            v = (y - capY) / capRy;
            float bottom = capRy * 0.3f * (1 - u * u);
            return (v <= 0 && u * u + v * v <= 1) || (v > 0 && y - capY <= bottom && std::fabs(u) <= 1);
        },
        cap);
    // Spots.
    Rgba spot = p.belly.light;
    DiscFlat(c.img, c.cx, capY - capRy * 0.6f, capRy * 0.22f, spot);
    for (float d : {-1.0f, 1.0f}) {
        DiscFlat(c.img, c.cx + d * capRx * 0.55f, capY - capRy * 0.35f, capRy * 0.2f, spot);
        DiscFlat(c.img, c.cx + d * capRx * 0.3f, capY - capRy * 0.05f, capRy * 0.13f, spot);
    }
    FaceSpec f = RandomFace(c, stY + stH * 0.42f, stW * 0.22f, c.L(0.045f), stY + stH * 0.68f, stW * 0.15f);
    Face(c, f);
    if (c.Big()) Crown(c, capY - capRy + c.L(0.02f), c.L(0.1f), c.L(0.1f));
}

void Elemental(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    float R = c.L(r.Range(0.17f, 0.21f)) * (c.Big() ? 1.15f : 1.0f);
    float cy = c.Y(0.32f);
    bool crystal = c.traits.hue > 160 && c.traits.hue < 300 && r.Chance(0.6f);
    GroundShadow(c, R);
    Aura(c, cy - R * 0.3f, R * 2.4f);
    if (crystal) {
        Style cs = S(p.body);
        cs.shine = true;
        for (float d : {-1.0f, 1.0f}) {
            Polygon(c.img, {{c.cx + d * R * 0.5f, cy}, {c.cx + d * R * 1.6f, cy - R * 1.1f}, {c.cx + d * R * 1.3f, cy + R * 0.3f}}, cs);
            Polygon(c.img, {{c.cx + d * R * 0.4f, cy + R * 0.6f}, {c.cx + d * R * 1.3f, cy + R * 1.0f}, {c.cx + d * R * 0.5f, cy + R * 1.3f}}, cs);
        }
        Polygon(c.img, {{c.cx, cy - R * 2.2f}, {c.cx + R * 0.9f, cy - R * 0.2f}, {c.cx + R * 0.7f, cy + R * 0.9f},
                        {c.cx, cy + R * 1.4f}, {c.cx - R * 0.7f, cy + R * 0.9f}, {c.cx - R * 0.9f, cy - R * 0.2f}}, cs);
    } else {
        Style fl = S(p.body);
        fl.t1 = -0.4f;
        for (float d : {-1.0f, 1.0f}) Capsule(c.img, c.cx + d * R * 0.7f, cy + R * 0.3f, c.cx + d * R * 1.25f, cy - R * 1.3f, R * 0.5f, 0.5f, fl);
        Capsule(c.img, c.cx, cy + R * 0.2f, c.cx, cy - R * 2.2f, R * 1.05f, 0.6f, fl);
        Ellipse(c.img, c.cx, cy + R * 0.35f, R * 1.15f, R * 0.9f, fl);
        Style inner = S(p.glow, false);
        inner.t1 = -0.6f;
        Capsule(c.img, c.cx, cy + R * 0.35f, c.cx, cy - R * 1.2f, R * 0.7f, 0.5f, inner);
    }
    // Orbiting sparks at the sides.
    for (float d : {-1.0f, 1.0f}) Circle(c.img, c.cx + d * R * 1.7f, cy + R * 0.6f, R * 0.22f, S(p.glow));
    FaceSpec f = RandomFace(c, cy - R * 0.05f, R * 0.38f, c.L(0.05f), cy + R * 0.45f, R * 0.3f);
    if (f.eye == EyeGlow) f.eye = EyeAngry;
    Face(c, f);
}

void EyeBeast(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    float R = c.L(r.Range(0.2f, 0.24f)) * (c.Big() ? 1.15f : 1.0f);
    float cy = c.Y(0.46f);
    GroundShadow(c, R * 0.9f);
    // Tentacles underneath.
    int nt = r.Int(2, 3);
    for (int i = 0; i < nt; ++i)
        for (float d : {-1.0f, 1.0f}) {
            float sx = c.cx + d * R * (0.2f + 0.3f * i);
            float ex = sx + d * c.L(0.06f + 0.05f * i), ey = c.gy - c.L(0.02f + 0.04f * i);
            Curve(c.img, {sx, cy + R * 0.6f}, {sx + d * c.L(0.12f), (cy + ey) / 2 + c.L(0.05f)}, {ex, ey}, R * 0.2f, 0.8f, S(p.extra));
        }
    // Spikes on top.
    int ns = r.Int(2, 3);
    for (int i = 0; i < ns; ++i)
        for (float d : {-1.0f, 1.0f}) {
            float a = -kPi / 2 + d * (0.35f + 0.4f * i);
            float bx = c.cx + std::cos(a) * R * 0.9f, by = cy + std::sin(a) * R * 0.9f;
            Polygon(c.img, {{bx - std::sin(a) * R * 0.18f, by + std::cos(a) * R * 0.18f}, {bx + std::cos(a) * R * 0.55f, by + std::sin(a) * R * 0.55f},
                            {bx + std::sin(a) * R * 0.18f, by - std::cos(a) * R * 0.18f}}, S(p.accent));
        }
    Ellipse(c.img, c.cx, cy, R, R * 0.95f, S(p.body));
    // The eye.
    float er = R * 0.62f;
    Style sc = S({p.outline, Hex(0xD8D0DC), p.white, p.white, p.white});
    sc.t1 = -0.3f;
    Ellipse(c.img, c.cx, cy, er, er * 0.82f, sc);
    Style iris = S(p.extra, false);
    Circle(c.img, c.cx, cy + er * 0.05f, er * 0.5f, S(MakeRampHsv(c.traits.glowHue, 0.8f, 0.85f), false));
    (void)iris;
    EllipseFlat(c.img, c.cx, cy + er * 0.05f, std::max(1.0f, er * 0.14f), er * 0.42f, p.pupil);
    Dot(c.img, int(c.cx - er * 0.3f), int(cy - er * 0.3f), Hex(0xFFFFFF));
    Dot(c.img, int(c.cx - er * 0.3f) + 1, int(cy - er * 0.3f), Hex(0xFFFFFF));
    // Upper lid.
    PaintShape(
        c.img, int(c.cx - er - 1), int(cy - er - 1), int(c.cx + er + 1), int(cy),
        [&](float x, float y, float& u, float& v) {
            u = (x - c.cx) / er;
            v = (y - cy) / (er * 0.82f);
            float lid = -0.55f + 0.25f * u * u;
            return u * u + v * v <= 1 && v < lid;
        },
        S(p.body));
    Mouth(c, c.cx, cy + R * 0.72f, R * 0.3f, MouthTeeth);
}

void Crab(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    float rx = c.L(r.Range(0.24f, 0.3f)), ry = c.L(r.Range(0.14f, 0.18f));
    float cy = c.Y(0.16f) - ry;
    GroundShadow(c, rx * 1.3f);
    for (int i = 0; i < 3; ++i)
        for (float d : {-1.0f, 1.0f}) {
            float sx = c.cx + d * rx * (0.45f + i * 0.2f), sy = cy + ry * 0.3f;
            float kx = sx + d * c.L(0.09f), ky = sy - c.L(0.02f);
            Capsule(c.img, sx, sy, kx, ky, c.L(0.025f), c.L(0.022f), S(p.body));
            Capsule(c.img, kx, ky, kx + d * c.L(0.03f), c.gy - c.L(0.005f), c.L(0.022f), c.L(0.01f), S(p.body));
        }
    // Claws held up.
    float clawR = c.L(r.Range(0.085f, 0.11f)) * (c.Big() ? 1.25f : 1.0f);
    for (float d : {-1.0f, 1.0f}) {
        float sx = c.cx + d * rx * 0.8f, sy = cy - ry * 0.2f;
        float ex = c.cx + d * (rx + c.L(0.08f)), ey = cy - ry - c.L(0.04f);
        Capsule(c.img, sx, sy, ex, ey, c.L(0.035f), c.L(0.04f), S(p.body));
        float kx = ex, ky = ey - clawR * 0.9f;
        Ellipse(c.img, kx, ky, clawR, clawR * 1.1f, S(p.body));
        // The open pincer: a notch cut out of the top.
        PolyFlat(c.img, {{kx - d * clawR * 0.2f, ky - clawR * 1.3f}, {kx + d * clawR * 0.15f, ky - clawR * 0.1f},
                         {kx + d * clawR * 1.2f, ky - clawR * 1.3f}}, Rgba{});
        Curve(c.img, {kx + d * clawR * 0.1f, ky - clawR * 0.2f}, {kx + d * clawR * 0.4f, ky - clawR * 1.2f},
              {kx + d * clawR * 1.05f, ky - clawR * 1.45f}, clawR * 0.35f, 0.6f, S(p.body));
    }
    // Eye stalks.
    for (float d : {-1.0f, 1.0f}) {
        float ex = c.cx + d * rx * 0.32f;
        Line(c.img, int(ex), int(cy - ry * 0.6f), int(ex), int(cy - ry - c.L(0.07f)), p.body.line);
    }
    Style sh = S(p.body);
    sh.shine = true;
    Ellipse(c.img, c.cx, cy, rx, ry, sh);
    for (float d : {-1.0f, 1.0f})
        for (int i = 0; i < 2; ++i)
            Polygon(c.img, {{c.cx + d * rx * (0.55f + i * 0.2f), cy - ry * (0.75f - i * 0.15f)},
                            {c.cx + d * rx * (0.62f + i * 0.2f), cy - ry * (1.2f - i * 0.15f)},
                            {c.cx + d * rx * (0.72f + i * 0.2f), cy - ry * (0.65f - i * 0.15f)}}, S(p.accent, false));
    FaceSpec f{cy - ry - c.L(0.08f), rx * 0.32f, c.L(0.045f), cy + ry * 0.3f, rx * 0.22f, EyeCute, MouthSmile};
    if (c.Big() || r.Chance(0.5f)) f.eye = EyeAngry, f.mouth = MouthTeeth;
    Face(c, f);
}

void Jelly(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    float rx = c.L(r.Range(0.22f, 0.28f)) * (c.Big() ? 1.15f : 1.0f), ry = c.L(r.Range(0.18f, 0.22f));
    float cy = c.Y(0.5f);
    GroundShadow(c, rx * 0.8f);
    Aura(c, cy, rx * 1.6f);
    int n = r.Int(2, 3);
    Ramp tent = MakeRampHsv(c.traits.hue + 20, c.traits.sat * 0.8f, std::min(1.0f, c.traits.val + 0.1f));
    for (int i = 0; i < n; ++i)
        for (float d : {-1.0f, 1.0f}) {
            float sx = c.cx + d * rx * (0.15f + 0.3f * i);
            float len = c.L(r.Range(0.22f, 0.36f));
            Curve(c.img, {sx, cy + ry * 0.1f}, {sx + d * c.L(0.07f), cy + len * 0.5f}, {sx - d * c.L(0.03f), cy + len}, c.L(0.03f), c.L(0.012f), S(tent));
        }
    Style dome = S(p.body);
    dome.shine = true;
    dome.t1 = -0.3f;
    PaintShape(
        c.img, int(c.cx - rx - 1), int(cy - ry - 1), int(c.cx + rx + 1), int(cy + ry * 0.5f),
        [&](float x, float y, float& u, float& v) {
            u = (x - c.cx) / rx;
            v = (y - cy) / ry;
            float frill = 0.22f + 0.12f * std::cos(u * kPi * 4);
            return (v <= 0 && u * u + v * v <= 1) || (v > 0 && v < frill && std::fabs(u) <= 1);
        },
        dome);
    FaceSpec f = RandomFace(c, cy - ry * 0.3f, rx * 0.38f, c.L(0.045f), cy - ry * 0.0f, rx * 0.2f);
    Face(c, f);
}

void Armor(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    Ramp plate = c.Big() ? MakeRampHsv(c.traits.hue, c.traits.sat * 0.7f, 0.7f, 1.2f) : MakeRampHsv(c.traits.hue, c.traits.sat * 0.35f, 0.72f, 1.3f);
    Ramp trim = MakeRampHsv(c.traits.accentHue, 0.65f, 0.85f);
    GroundShadow(c, c.L(0.22f));
    bool cape = r.Chance(0.5f) || c.Big();
    if (cape)
        Polygon(c.img, {{c.cx - c.L(0.16f), c.Y(0.66f)}, {c.cx + c.L(0.16f), c.Y(0.66f)}, {c.cx + c.L(0.3f), c.gy - c.L(0.02f)},
                        {c.cx - c.L(0.3f), c.gy - c.L(0.02f)}}, S(p.extra));
    for (float d : {-1.0f, 1.0f}) {
        RoundRect(c.img, c.cx + d * c.L(0.09f) - c.L(0.06f), c.Y(0.3f), c.L(0.12f), c.L(0.27f), 2 * c.s, S(plate));
        RoundRect(c.img, c.cx + d * c.L(0.1f) - c.L(0.075f), c.gy - c.L(0.06f), c.L(0.15f), c.L(0.06f), 2 * c.s, S(plate));
    }
    Polygon(c.img, {{c.cx - c.L(0.17f), c.Y(0.4f)}, {c.cx + c.L(0.17f), c.Y(0.4f)}, {c.cx + c.L(0.2f), c.Y(0.27f)}, {c.cx - c.L(0.2f), c.Y(0.27f)}}, S(plate));
    RoundRect(c.img, c.cx - c.L(0.17f), c.Y(0.66f), c.L(0.34f), c.L(0.27f), 4 * c.s, S(plate));
    Line(c.img, int(c.cx), int(c.Y(0.64f)), int(c.cx), int(c.Y(0.42f)), plate.line);
    c.img.FillRect(int(c.cx - c.L(0.17f)), int(c.Y(0.42f)), int(c.L(0.34f)), std::max(1, int(c.L(0.03f))), trim.base);
    // The great sword planted in front, both hands on the pommel.
    bool sword = r.Chance(0.6f);
    if (sword) {
        Polygon(c.img, {{c.cx - c.L(0.035f), c.Y(0.46f)}, {c.cx + c.L(0.035f), c.Y(0.46f)}, {c.cx + c.L(0.035f), c.gy - c.L(0.05f)},
                        {c.cx, c.gy}, {c.cx - c.L(0.035f), c.gy - c.L(0.05f)}}, S(p.metal));
        RoundRect(c.img, c.cx - c.L(0.12f), c.Y(0.5f), c.L(0.24f), c.L(0.04f), c.s, S(trim));
        RoundRect(c.img, c.cx - c.L(0.025f), c.Y(0.6f), c.L(0.05f), c.L(0.1f), c.s, S(MakeRampHsv(25, 0.5f, 0.5f)));
    }
    for (float d : {-1.0f, 1.0f}) {
        float sx = c.cx + d * c.L(0.2f);
        float hx = sword ? c.cx + d * c.L(0.04f) : sx + d * c.L(0.05f), hy = sword ? c.Y(0.58f) : c.Y(0.38f);
        Capsule(c.img, sx, c.Y(0.6f), hx, hy, c.L(0.05f), c.L(0.05f), S(plate));
        Circle(c.img, hx, hy, c.L(0.055f), S(plate));
        Ellipse(c.img, sx, c.Y(0.64f), c.L(0.1f), c.L(0.075f), S(plate));
        c.img.FillRect(int(sx - c.L(0.09f)), int(c.Y(0.64f) + c.L(0.03f)), int(c.L(0.18f)), std::max(1, int(c.L(0.025f))), trim.base);
    }
    if (!sword) {  // a shield on the chest
        Polygon(c.img, {{c.cx - c.L(0.13f), c.Y(0.6f)}, {c.cx + c.L(0.13f), c.Y(0.6f)}, {c.cx + c.L(0.12f), c.Y(0.45f)}, {c.cx, c.Y(0.32f)},
                        {c.cx - c.L(0.12f), c.Y(0.45f)}}, S(p.extra));
        Gem(c, c.cx, c.Y(0.49f), c.L(0.04f), c.traits.accentHue);
    }
    // Helmet with visor.
    float hw = c.L(0.2f), hh = c.L(0.19f), hy = c.Y(0.86f);
    RoundRect(c.img, c.cx - hw / 2, hy, hw, hh, 5 * c.s, S(plate));
    c.img.FillRect(int(c.cx - hw * 0.38f), int(hy + hh * 0.42f), int(hw * 0.76f), std::max(2, int(c.L(0.04f))), p.pupil);
    for (float d : {-1.0f, 1.0f}) {
        Glow(c.back, c.cx + d * hw * 0.2f, hy + hh * 0.48f, c.L(0.06f), WithAlpha(p.glow.light, 120), 1.0f, 2);
        Dot(c.img, int(c.cx + d * hw * 0.2f), int(hy + hh * 0.45f), p.glow.light);
        Dot(c.img, int(c.cx + d * hw * 0.2f) + 1, int(hy + hh * 0.45f), p.glow.light);
    }
    int crest = r.Int(0, 2);
    if (crest == 0) Capsule(c.img, c.cx, hy, c.cx, hy - c.L(0.1f), c.L(0.03f), c.L(0.05f), S(p.extra));
    else if (crest == 1 || c.Big()) Horns(c, c.cx - hw * 0.4f, hy + hh * 0.3f, c.L(0.14f), trim, 0);
}

void Dragon(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    GroundShadow(c, c.L(0.28f));
    float span = c.L(r.Range(0.44f, 0.48f));
    Ramp mem = MakeRampHsv(c.traits.hue + 20, c.traits.sat * 0.8f, c.traits.val * 0.75f);
    for (float d : {-1.0f, 1.0f}) {
        float sx = c.cx + d * c.L(0.12f), sy = c.Y(0.52f);
        float tx = c.cx + d * span, ty = c.Y(0.86f);
        std::vector<P2> w = {{sx, sy}, {c.cx + d * c.L(0.26f), c.Y(0.9f)}, {tx, ty}};
        for (int i = 1; i <= 3; ++i) {
            float t = i / 3.0f;
            float px = tx + (sx + d * c.L(0.02f) - tx) * t, py = ty + (c.Y(0.36f) - ty) * std::sqrt(t);
            w.push_back({px + d * c.L(0.02f), py - c.L(0.07f)});
            w.push_back({px, py});
        }
        Polygon(c.img, w, S(mem));
        Line(c.img, int(sx), int(sy), int(tx), int(ty), p.body.shadow);
        for (int i = 1; i < 3; ++i) {
            float t = i / 3.0f;
            float px = tx + (sx - tx) * t, py = ty + (c.Y(0.36f) - ty) * std::sqrt(t);
            Line(c.img, int(c.cx + d * c.L(0.26f)), int(c.Y(0.88f)), int(px), int(py), mem.line);
        }
        Polygon(c.img, {{tx - d * c.L(0.02f), ty}, {tx + d * c.L(0.03f), ty - c.L(0.06f)}, {tx + d * c.L(0.01f), ty + c.L(0.02f)}}, S(p.bone));
    }
    // Legs.
    for (float d : {-1.0f, 1.0f}) {
        Ellipse(c.img, c.cx + d * c.L(0.15f), c.Y(0.13f), c.L(0.09f), c.L(0.11f), S(p.body));
        Ellipse(c.img, c.cx + d * c.L(0.17f), c.gy - c.L(0.03f), c.L(0.09f), c.L(0.04f), S(p.body));
        for (int k = 0; k < 3; ++k) Dot(c.img, int(c.cx + d * c.L(0.17f) + (k - 1) * 2 * c.s), int(c.gy - 1), p.bone.light);
    }
    Ellipse(c.img, c.cx, c.Y(0.3f), c.L(0.19f), c.L(0.2f), S(p.body));
    // Belly plates.
    Ellipse(c.img, c.cx, c.Y(0.28f), c.L(0.11f), c.L(0.16f), S(p.belly, false));
    for (int i = 0; i < 4; ++i) {
        int y = int(c.Y(0.4f) + i * c.L(0.055f));
        Line(c.img, int(c.cx - c.L(0.08f)), y, int(c.cx + c.L(0.08f)), y, p.belly.shadow);
    }
    // Arms with claws.
    for (float d : {-1.0f, 1.0f}) {
        Capsule(c.img, c.cx + d * c.L(0.15f), c.Y(0.42f), c.cx + d * c.L(0.21f), c.Y(0.3f), c.L(0.045f), c.L(0.04f), S(p.body));
        for (int k = -1; k <= 1; ++k) Dot(c.img, int(c.cx + d * c.L(0.21f) + k * c.s * 1.5f), int(c.Y(0.26f)), p.bone.light);
    }
    // Neck and head.
    Capsule(c.img, c.cx, c.Y(0.45f), c.cx, c.Y(0.6f), c.L(0.09f), c.L(0.08f), S(p.body));
    float hy = c.Y(0.68f);
    // Horns swept back.
    for (float d : {-1.0f, 1.0f}) {
        Curve(c.img, {c.cx + d * c.L(0.08f), hy - c.L(0.05f)}, {c.cx + d * c.L(0.2f), hy - c.L(0.1f)},
              {c.cx + d * c.L(0.22f), hy - c.L(0.24f)}, c.L(0.035f), 0.6f, S(p.bone));
        Polygon(c.img, {{c.cx + d * c.L(0.1f), hy + c.L(0.02f)}, {c.cx + d * c.L(0.22f), hy + c.L(0.01f)}, {c.cx + d * c.L(0.11f), hy + c.L(0.08f)}}, S(p.extra));
    }
    Ellipse(c.img, c.cx, hy, c.L(0.13f), c.L(0.11f), S(p.body));
    Ellipse(c.img, c.cx, hy + c.L(0.07f), c.L(0.1f), c.L(0.065f), S(p.body));
    for (float d : {-1.0f, 1.0f}) Dot(c.img, int(c.cx + d * c.L(0.04f)), int(hy + c.L(0.05f)), p.outline);
    FaceSpec f{hy - c.L(0.03f), c.L(0.065f), c.L(0.035f), hy + c.L(0.1f), c.L(0.06f), EyeAngry, MouthFangs};
    if (r.Chance(0.4f)) f.eye = EyeGlow;
    Face(c, f);
    if (c.tier == Tier::AreaBoss) Gem(c, c.cx, hy - c.L(0.08f), c.L(0.03f), c.traits.accentHue);
}

void Imp(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    GroundShadow(c, c.L(0.16f));
    float hR = c.L(r.Range(0.15f, 0.18f)), hy = c.Y(0.6f);
    Ramp wing = MakeRampHsv(c.traits.hue + 200, 0.45f, 0.4f);
    for (float d : {-1.0f, 1.0f}) {
        float sx = c.cx + d * c.L(0.08f), sy = c.Y(0.42f);
        Polygon(c.img, {{sx, sy}, {c.cx + d * c.L(0.3f), c.Y(0.7f)}, {c.cx + d * c.L(0.42f), c.Y(0.62f)}, {c.cx + d * c.L(0.34f), c.Y(0.5f)},
                        {c.cx + d * c.L(0.36f), c.Y(0.38f)}, {c.cx + d * c.L(0.24f), c.Y(0.4f)}, {c.cx + d * c.L(0.2f), c.Y(0.28f)}}, S(wing));
    }
    // Tail curling up behind.
    Curve(c.img, {c.cx, c.Y(0.22f)}, {c.cx + c.L(0.3f), c.Y(0.2f)}, {c.cx + c.L(0.28f), c.Y(0.45f)}, c.L(0.02f), c.L(0.015f), S(p.body));
    for (float d : {-1.0f, 1.0f}) {
        Capsule(c.img, c.cx + d * c.L(0.05f), c.Y(0.25f), c.cx + d * c.L(0.08f), c.gy - c.L(0.03f), c.L(0.035f), c.L(0.03f), S(p.body));
        Ellipse(c.img, c.cx + d * c.L(0.09f), c.gy - c.L(0.025f), c.L(0.05f), c.L(0.03f), S(p.body));
    }
    Ellipse(c.img, c.cx, c.Y(0.32f), c.L(0.12f), c.L(0.12f), S(p.body));
    Ellipse(c.img, c.cx, c.Y(0.3f), c.L(0.07f), c.L(0.08f), S(p.belly, false));
    for (float d : {-1.0f, 1.0f}) {
        Capsule(c.img, c.cx + d * c.L(0.1f), c.Y(0.4f), c.cx + d * c.L(0.19f), c.Y(0.28f), c.L(0.03f), c.L(0.03f), S(p.body));
        Circle(c.img, c.cx + d * c.L(0.19f), c.Y(0.27f), c.L(0.035f), S(p.body));
        // Pointed ears.
        Polygon(c.img, {{c.cx + d * hR * 0.8f, hy - hR * 0.3f}, {c.cx + d * hR * 1.7f, hy - hR * 0.6f}, {c.cx + d * hR * 0.85f, hy + hR * 0.25f}}, S(p.body));
    }
    Ellipse(c.img, c.cx, hy, hR * 1.05f, hR, S(p.body));
    Horns(c, c.cx - hR * 0.5f, hy - hR * 0.7f, c.L(c.Big() ? 0.16f : 0.1f), p.bone, r.Int(0, 1));
    FaceSpec f{hy - hR * 0.05f, hR * 0.42f, c.L(0.042f), hy + hR * 0.42f, hR * 0.45f, EyeAngry, MouthTeeth};
    if (r.Chance(0.4f)) f.eye = EyeGlow;
    Face(c, f);
}

void Robot(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    Ramp steel = MakeRampHsv(c.traits.hue, c.traits.sat * 0.35f, 0.7f, 1.25f);
    Ramp paint = p.body;
    GroundShadow(c, c.L(0.24f));
    bool treads = r.Chance(0.5f);
    if (treads) {
        RoundRect(c.img, c.cx - c.L(0.26f), c.gy - c.L(0.12f), c.L(0.52f), c.L(0.12f), 5 * c.s, S(MakeRampHsv(220, 0.1f, 0.35f)));
        for (int i = 0; i < 5; ++i) Circle(c.img, c.cx - c.L(0.2f) + i * c.L(0.1f), c.gy - c.L(0.06f), c.L(0.035f), S(steel));
    } else {
        for (float d : {-1.0f, 1.0f}) {
            RoundRect(c.img, c.cx + d * c.L(0.1f) - c.L(0.05f), c.Y(0.28f), c.L(0.1f), c.L(0.24f), c.s, S(steel));
            RoundRect(c.img, c.cx + d * c.L(0.11f) - c.L(0.08f), c.gy - c.L(0.06f), c.L(0.16f), c.L(0.06f), c.s, S(paint));
        }
    }
    float by = c.Y(treads ? 0.58f : 0.62f);
    RoundRect(c.img, c.cx - c.L(0.2f), by, c.L(0.4f), c.L(0.3f), 3 * c.s, S(paint));
    RoundRect(c.img, c.cx - c.L(0.12f), by + c.L(0.06f), c.L(0.24f), c.L(0.14f), 2 * c.s, S(steel));
    for (int i = 0; i < 3; ++i) {
        Rgba lamp = Hsv(c.traits.glowHue + i * 40, 0.8f, 1.0f);
        DiscFlat(c.img, c.cx - c.L(0.07f) + i * c.L(0.07f), by + c.L(0.1f), std::max(1.0f, c.L(0.018f)), lamp);
    }
    c.img.FillRect(int(c.cx - c.L(0.08f)), int(by + c.L(0.15f)), int(c.L(0.16f)), std::max(1, int(c.L(0.02f))), steel.line);
    for (float d : {-1.0f, 1.0f}) {
        float sx = c.cx + d * c.L(0.23f), sy = by + c.L(0.05f);
        Circle(c.img, sx, sy, c.L(0.06f), S(steel));
        Capsule(c.img, sx, sy, sx + d * c.L(0.06f), sy + c.L(0.16f), c.L(0.035f), c.L(0.035f), S(steel));
        float hx = sx + d * c.L(0.06f), hy = sy + c.L(0.2f);
        Curve(c.img, {hx, hy - c.L(0.02f)}, {hx + d * c.L(0.06f), hy + c.L(0.02f)}, {hx + d * c.L(0.02f), hy + c.L(0.07f)}, c.L(0.025f), c.L(0.012f), S(paint));
        Curve(c.img, {hx, hy - c.L(0.02f)}, {hx - d * c.L(0.05f), hy + c.L(0.02f)}, {hx - d * c.L(0.02f), hy + c.L(0.07f)}, c.L(0.025f), c.L(0.012f), S(paint));
    }
    float hw = c.L(r.Range(0.24f, 0.3f)), hh = c.L(0.17f), hy = by - hh + c.L(0.01f);
    Capsule(c.img, c.cx, hy, c.cx, hy - c.L(0.1f), c.L(0.012f), c.L(0.012f), S(steel));
    Circle(c.img, c.cx, hy - c.L(0.11f), c.L(0.03f), S(p.glow));
    RoundRect(c.img, c.cx - hw / 2, hy, hw, hh, 3 * c.s, S(steel));
    bool mono = r.Chance(0.5f);
    c.img.FillRect(int(c.cx - hw * 0.4f), int(hy + hh * 0.3f), int(hw * 0.8f), int(hh * 0.38f), p.pupil);
    Glow(c.back, c.cx, hy + hh * 0.5f, hw * 0.6f, WithAlpha(p.glow.light, 100), 1.0f, 3);
    if (mono) {
        c.img.FillRect(int(c.cx - hw * 0.12f), int(hy + hh * 0.36f), int(hw * 0.24f), std::max(1, int(hh * 0.24f)), p.glow.light);
    } else {
        for (float d : {-1.0f, 1.0f})
            c.img.FillRect(int(c.cx + d * hw * 0.2f - hw * 0.08f), int(hy + hh * 0.36f), std::max(1, int(hw * 0.16f)), std::max(1, int(hh * 0.24f)), p.glow.light);
    }
}

void Snake(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    GroundShadow(c, c.L(0.28f));
    Style sc = S(p.body);
    for (int i = 0; i < 3; ++i) {
        float w = c.L(0.3f - i * 0.065f), h = c.L(0.085f - i * 0.008f);
        float y = c.gy - h - i * c.L(0.13f);
        Ellipse(c.img, c.cx, y, w, h, sc);
        Ellipse(c.img, c.cx, y + h * 0.3f, w * 0.8f, h * 0.45f, S(p.belly, false));
    }
    float hoodY = c.Y(0.56f);
    bool hood = r.Chance(0.6f) || c.Big();
    Capsule(c.img, c.cx, c.Y(0.34f), c.cx, hoodY, c.L(0.07f), c.L(0.07f), sc);
    if (hood) {
        Ellipse(c.img, c.cx, hoodY, c.L(0.2f), c.L(0.17f), sc);
        Ellipse(c.img, c.cx, hoodY + c.L(0.03f), c.L(0.09f), c.L(0.12f), S(p.belly, false));
        for (float d : {-1.0f, 1.0f}) DiscFlat(c.img, c.cx + d * c.L(0.13f), hoodY, c.L(0.03f), p.extra.base);
    }
    float hy = hoodY - c.L(0.1f);
    Ellipse(c.img, c.cx, hy, c.L(0.11f), c.L(0.085f), sc);
    FaceSpec f{hy - c.L(0.015f), c.L(0.055f), c.L(0.03f), hy + c.L(0.045f), c.L(0.04f), EyeAngry, MouthNone};
    if (r.Chance(0.5f)) f.eye = EyeGlow;
    Face(c, f);
    Line(c.img, int(c.cx), int(hy + c.L(0.07f)), int(c.cx), int(hy + c.L(0.12f)), p.tongue);
    Dot(c.img, int(c.cx - 1), int(hy + c.L(0.13f)), p.tongue);
    Dot(c.img, int(c.cx + 1), int(hy + c.L(0.13f)), p.tongue);
    if (c.Big()) Crown(c, hy - c.L(0.06f), c.L(0.07f), c.L(0.08f));
}

bool Bounds(const Image& img, int& x0, int& y0, int& x1, int& y1) {
    x0 = img.W(), y0 = img.H(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.H(); ++y)
        for (int x = 0; x < img.W(); ++x)
            if (img.Get(x, y).a) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    return x1 >= 0;
}

// Area bosses stand in front of a flame-like aura of their glow colour.
void SpikyAura(Image& out, Ctx& c) {
    int x0, y0, x1, y1;
    if (!Bounds(c.img, x0, y0, x1, y1)) return;
    float cy = (y0 + y1) / 2.0f + (y1 - y0) * 0.05f;
    float rx = (x1 - x0) * 0.5f + 2 * c.s, ry = (y1 - y0) * 0.5f + 3 * c.s;
    for (int layer = 0; layer < 2; ++layer) {
        std::vector<P2> pts;
        const int n = 22;
        float grow = layer == 0 ? 1.0f : 0.86f;
        for (int i = 0; i < n; ++i) {
            float a = -kPi / 2 + i * 2 * kPi / n;
            float up = std::max(0.0f, -std::sin(a));  // flames reach higher above
            float rr = (i % 2 ? 0.92f : 1.05f + 0.2f * up) * grow;
            pts.push_back({c.cx + std::cos(a) * rx * rr, cy + std::sin(a) * ry * rr});
        }
        PolyFlat(out, pts, WithAlpha(layer == 0 ? c.pal.glow.base : c.pal.glow.light, layer == 0 ? 90 : 110));
    }
}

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
            if (c.tier == Tier::Rare) out = Hsv(44 + (v - 0.6f) * 20, 0.85f - (v - 0.5f) * 0.6f, std::min(1.0f, v * 1.1f + 0.08f));
            else if (c.tier == Tier::SuperRare) out = Hsv(190 + (v - 0.6f) * 30, 0.55f - (v - 0.5f) * 0.5f, std::min(1.0f, v * 1.1f + 0.12f));
            else out = Hsv(float(y) / img.H() * 330 + std::fabs(x + 0.5f - img.W() / 2.0f) / img.W() * 80, 0.6f, std::min(1.0f, v * 1.05f + 0.15f));
            img.Set(x, y, out);
        }
}

}  // namespace

namespace {
Image Compose(const CreatureSpec& traits, float k, int canvas) {
    Ctx c(traits, k, canvas);
    c.pal = MakePal(traits, c.rng);
    if (c.Rare()) {
        c.pal.glow = MakeRampHsv(traits.tier == Tier::Rare ? 50 : traits.tier == Tier::SuperRare ? 190 : 300, 0.5f, 1.0f);
    }
    DrawFamily(c);
    c.img.MirrorLeft();
    c.back.MirrorLeft();
    if (c.Rare()) Precious(c);
    c.img.OutlineInside(c.pal.outline);
    Image out(canvas, canvas);
    if (c.tier == Tier::AreaBoss) SpikyAura(out, c);
    out.Blit(c.back, 0, 0);
    out.Blit(c.img, 0, 0);
    return out;
}

}  // namespace

Image DrawCreature(const CreatureSpec& traits) {
    const int n = traits.size;
    const int canvas = 2 * n;
    Image best;
    int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
    // Largest scale whose drawing fits the frame with a pixel to spare.
    for (float k = 1.5f; k >= 0.6f; k -= 0.05f) {
        Image full = Compose(traits, k, canvas);
        int x0, y0, x1, y1;
        if (!Bounds(full, x0, y0, x1, y1)) continue;
        best = std::move(full);
        bx0 = x0, by0 = y0, bx1 = x1, by1 = y1;
        if (x1 - x0 + 1 <= n - 2 && y1 - y0 + 1 <= n - 2) break;
    }
    // The drawing is symmetric about the canvas centre, so the centre maps to
    // the centre of the frame; its bottom rests one pixel above the frame's.
    Image out(n, n);
    const int ox = canvas / 2 - n / 2;
    const int oy = by1 - (n - 2);
    (void)bx0, (void)bx1, (void)by0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) out.Set(x, y, best.Get(ox + x, oy + y));
    if (traits.tier >= Tier::Rare) {
        Ctx c(traits, 1.0f, n);
        c.rng = Rng(traits.seed ^ 0x5151);
        Sparkles(c, traits.tier == Tier::UltraRare ? 7 : 5);
        c.back.MirrorLeft();
        out.Blit(c.back, 0, 0);
    }
    return out;
}

}  // namespace qv::assetgen
