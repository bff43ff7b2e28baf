/*
 * Draws the game's effect pictures: click bursts, skill effects, glows, a spinner, a warning band
 * and a win stamp. Each public function builds and returns its own fixed-size Image from its
 * arguments alone, with no randomness or stored state, so equal arguments give equal pictures.
 * Animated ones are called once per frame, and the frame index sets size, position or fade. Layers
 * are painted back to front, and lettering is prepared on a separate image before it is laid over
 * the picture.
 */
#include "Effects.h"

#include <algorithm>
#include <cmath>

#include "Draw.h"
#include "Icons.h"

namespace qv::assetgen {

namespace {
constexpr float kPi = 3.14159265f;
const Rgba kInk = Hsv(250, 0.55f, 0.12f);

// The width w is measured inward from r: radius 24 with width 2.5 covers 21.5 to 24. Scanning the
// image itself means that a ring larger than the canvas is simply cut off.
void Ring(Image& img, float cx, float cy, float r, float w, Rgba c) {
    for (int y = 0; y < img.H(); ++y)
        for (int x = 0; x < img.W(); ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            if (d <= r && d >= r - w) img.Blend(x, y, c);
        }
}

// Alternates tips at r0 and notches at r1, so 5 points make 10 vertices 36 degrees apart. The
// first tip lies at angle rot; -kPi / 2 points it up because y grows downward.
void Star(Image& img, float cx, float cy, float r0, float r1, int points, float rot, Rgba c) {
    std::vector<P2> pts;
    for (int i = 0; i < points * 2; ++i) {
        float a = rot + i * kPi / points, r = i % 2 ? r1 : r0;
        pts.push_back({cx + std::cos(a) * r, cy + std::sin(a) * r});
    }
    PolyFlat(img, pts, c);
}
}  // namespace

Image DrawTapBurst(int f) {
    Image img(32, 32);
    // Runs from 1 / kBurstFrames to 1, so the first frame already shows some spread. Frame indices
    // are expected to be 0 to kBurstFrames - 1.
    float t = (f + 1) / float(kBurstFrames);
    // Opaque until t = 0.5, then fades to 0.4 of full at t = 1.
    uint8_t a = uint8_t(255 * std::min(1.0f, 1.6f - t * 1.2f));
    Ring(img, 16, 16, 4 + t * 11, std::max(1.0f, 3.5f - t * 2.5f), Hsv(50, 0.35f, 1.0f, a));
    for (int i = 0; i < 8; ++i) {
        float ang = i * kPi / 4 + kPi / 8, r0 = 3 + t * 9, r1 = r0 + 4 - t * 2;
        Line(img, int(16 + std::cos(ang) * r0), int(16 + std::sin(ang) * r0), int(16 + std::cos(ang) * r1),
             int(16 + std::sin(ang) * r1), Hsv(45, 0.6f, 1.0f, a));
    }
    // By f = 2 the tips would have shrunk to the inner radius 2, leaving no star shape.
    if (f < 2) Star(img, 16, 16, 6 - f * 2.0f, 2, 4, 0, Hsv(55, 0.15f, 1.0f, 255));
    return img;
}

Image DrawCriticalBurst(int f) {
    Image img(48, 48);
    float t = (f + 1) / float(kBurstFrames);
    uint8_t a = uint8_t(255 * std::min(1.0f, 1.5f - t));
    float r = 8 + t * 14;
    Star(img, 24, 24, r + 4, r * 0.55f, 9, t * 0.6f, Hsv(10, 0.85f, 1.0f, a));
    // Nine tips stand about 0.7 radians apart, so the extra 0.3 sets this star's tips close to the
    // notches of the one beneath.
    Star(img, 24, 24, r * 0.8f, r * 0.4f, 9, t * 0.6f + 0.3f, Hsv(40, 0.8f, 1.0f, a));
    Star(img, 24, 24, r * 0.45f, r * 0.22f, 9, t * 0.6f, Hsv(55, 0.2f, 1.0f, a));
    return img;
}

Image DrawGoldBurst(int f) {
    Image img(48, 48);
    float t = (f + 1) / float(kBurstFrames);
    Ramp gold = MakeRampHsv(45, 0.85f, 0.98f);
    for (int i = 0; i < 10; ++i) {
        // Odd coins are turned a little and three reaches (14, 17, 20) alternate, which breaks up
        // the even circle.
        float ang = i * 2 * kPi / 10 + (i % 2) * 0.3f, dist = 3 + t * (14 + (i % 3) * 3);
        // The last two terms lift the coins slightly, are back to zero at t = 0.4 and drop them 6
        // pixels by t = 1.
        float x = 24 + std::cos(ang) * dist, y = 24 + std::sin(ang) * dist * 0.8f - t * 4 + t * t * 10;
        Style st = S(gold);
        st.shine = true;
        // The width swings between 1.56 and 2.6 while the height stays put; adding i keeps the
        // coins out of step.
        float w = 2.6f * (0.6f + 0.4f * std::fabs(std::cos(t * 6 + i)));  // coins spin
        Ellipse(img, x, y, w, 2.8f, st);
    }
    if (f < 3) Star(img, 24, 24, 7 - f * 2.0f, 2.5f, 4, kPi / 4, Hsv(50, 0.2f, 1.0f, 230));
    return img;
}

Image DrawSkillEffect(int skill) {
    Image img(64, 64);
    // The index wraps, so 6 draws the same as 0; remainder 5 is handled by default.
    switch (skill % 6) {
        case 0:  // tap power: a red aura rising
            for (int i = 0; i < 10; ++i) {
                float x = 6 + i * 5.8f, h = 18 + (i % 3) * 7;
                Capsule(img, x, 60, x, 60 - h, 3.5f, 0.5f, Flat(Hsv(8, 0.8f, 1.0f, 140)));
                Capsule(img, x, 60, x, 60 - h * 0.6f, 2.0f, 0.5f, Flat(Hsv(40, 0.7f, 1.0f, 170)));
            }
            break;
        case 1: {  // gold: coins and sparkles in a ring
            Ramp gold = MakeRampHsv(45, 0.85f, 0.98f);
            for (int i = 0; i < 10; ++i) {
                float a = i * 2 * kPi / 10;
                Style st = S(gold);
                st.shine = true;
                Circle(img, 32 + std::cos(a) * 25, 32 + std::sin(a) * 25, 3.5f, st);
            }
            // The inner edge, 28.5, is just where the coins end (25 + 3.5).
            Ring(img, 32, 32, 30, 1.5f, Hsv(50, 0.5f, 1.0f, 140));
            break;
        }
        case 2: {  // power strike: a great slash arc
            for (int i = 0; i < 3; ++i) {
                // Three strokes share one path, each narrower and paler than the last, so a white
                // core shows inside blue edges.
                float w = 5.0f - i * 1.5f;
                Rgba c = i == 0 ? Hsv(200, 0.6f, 1.0f, 150) : i == 1 ? Hsv(195, 0.3f, 1.0f, 210) : Hex(0xFFFFFF);
                Curve(img, {8, 56}, {20, 12}, {58, 6}, w * 0.3f, w, Flat(c));
            }
            break;
        }
        case 3:  // friend boost: green arrows rising
            for (int i = 0; i < 5; ++i) {
                float x = 8 + i * 12, y = 50 - (i % 2) * 14;
                PolyFlat(img, {{x, y - 10}, {x + 6, y - 3}, {x + 2.5f, y - 3}, {x + 2.5f, y + 6}, {x - 2.5f, y + 6}, {x - 2.5f, y - 3}, {x - 6, y - 3}},
                         Hsv(130, 0.7f, 0.95f, 190));
            }
            Ring(img, 32, 32, 31, 2, Hsv(130, 0.6f, 1.0f, 110));
            break;
        case 4:  // critical: a crosshair
            Ring(img, 32, 32, 24, 2.5f, Hsv(355, 0.8f, 1.0f, 200));
            Ring(img, 32, 32, 12, 2, Hsv(355, 0.8f, 1.0f, 200));
            for (int i = 0; i < 4; ++i) {
                float a = i * kPi / 2;
                // The arms run from 16 to 30, crossing the outer ring but leaving the inner ring
                // and the centre open.
                Capsule(img, 32 + std::cos(a) * 16, 32 + std::sin(a) * 16, 32 + std::cos(a) * 30, 32 + std::sin(a) * 30, 1.3f, 1.3f,
                        Flat(Hsv(355, 0.8f, 1.0f, 220)));
            }
            break;
        default:  // attribute break: prism shards
            for (int i = 0; i < 8; ++i) {
                float a = i * 2 * kPi / 8, r = 22;
                float x = 32 + std::cos(a) * r, y = 32 + std::sin(a) * r;
                PolyFlat(img, {{x, y - 6}, {x + 3, y}, {x, y + 6}, {x - 3, y}}, Hsv(float(i) * 45, 0.6f, 1.0f, 210));
            }
            break;
    }
    return img;
}

Image DrawReincarnation() {
    Image img(64, 96);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 64; ++x) {
            // Only the horizontal distance counts, so this is an upright beam; the rounding below
            // gives it four flat steps of brightness.
            float d = std::fabs(x + 0.5f - 32) / 30;
            if (d >= 1) continue;
            float q = std::ceil((1 - d) * 4) / 4;
            img.Blend(x, y, Hsv(48, 0.25f, 1.0f, uint8_t(q * 150)));
        }
    // Rings climb from y = 80 to 20 while shrinking from radius 22 to 16. The lowest reaches past
    // the bottom edge and is cut there.
    for (int i = 0; i < 4; ++i) Ring(img, 32, 80 - i * 20.0f, 22 - i * 2.0f, 1.5f, Hsv(45, 0.5f, 1.0f, 200));
    return img;
}

Image DrawTitleGlow() {
    Image img(95, 95);
    for (int i = 0; i < 16; ++i) {
        float a = i * 2 * kPi / 16;
        // Each ray is a thin triangle 0.18 radians wide at a spacing of 0.39, so the gaps are
        // slightly wider than the rays.
        PolyFlat(img, {{47.5f, 47.5f}, {47.5f + std::cos(a - 0.09f) * 47, 47.5f + std::sin(a - 0.09f) * 47},
                       {47.5f + std::cos(a + 0.09f) * 47, 47.5f + std::sin(a + 0.09f) * 47}},
                 Hsv(45, 0.5f, 1.0f, 60));
    }
    Glow(img, 47.5f, 47.5f, 40, Hsv(45, 0.45f, 1.0f, 150), 1.0f, 5);
    return img;
}

Image DrawLoadSpinner(int frame) {
    // Eight dots on a ring; the bright one walks clockwise from the top, a
    // fading tail behind it. Shown one frame after another, the ring turns.
    Image img(32, 32);
    Ramp gold = MakeRampHsv(45, 0.8f, 0.98f);
    for (int i = 0; i < kSpinnerFrames; ++i) {
        const float a = -kPi / 2 + i * 2 * kPi / kSpinnerFrames;
        const float x = 16 + std::cos(a) * 11, y = 16 + std::sin(a) * 11;
        // Adding kSpinnerFrames before the remainder keeps it from going negative: with eight
        // frames, frame 1 and dot 7 give 2.
        const int age = (frame - i + kSpinnerFrames) % kSpinnerFrames;  // 0: the bright dot
        if (age == 0) {
            // The glow goes down first so that the dot stays crisp on top of it.
            Glow(img, x, y, 6, Hsv(45, 0.5f, 1.0f, 150), 1.0f, 3);
            Circle(img, x, y, 3.2f, S(gold));
        } else if (age < 4) {
            Circle(img, x, y, 3.0f - age * 0.3f, S(MakeRampHsv(45, 0.6f - age * 0.1f, 0.95f - age * 0.15f)));
        } else {
            DiscFlat(img, x, y, 2.0f, Hsv(230, 0.25f, 0.75f, 150));
        }
    }
    return img;
}

Image DrawDangerBand() {
    Image img(150, 28);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 150; ++x) {
            // Integer division makes diagonal stripes 7 pixels wide that repeat every 14.
            bool stripe = ((x + y) / 7) % 2 == 0;
            bool edge = y < 4 || y >= 24;
            if (edge) img.Set(x, y, stripe ? Hex(0xF8C820) : Hex(0x201818));
            else img.Set(x, y, Rgba{150, 10, 20, 220});
        }
    for (int x = 0; x < 150; ++x) img.Set(x, 4, kInk), img.Set(x, 23, kInk);
    int w = PixelTextWidth("DANGER!", 2);
    // Lettering gets its own image so that the outline follows the letters rather than the filled
    // band.
    Image text(150, 28);
    PixelText(text, 75 - w / 2, 7, "DANGER!", Hex(0xFFF4E0), 2);
    text.OutlineOutside(kInk);
    img.Blit(text, 0, 0);
    return img;
}

Image DrawWinStamp(bool emblemOnly) {
    Image img(64, 32);
    Ramp gold = MakeRampHsv(45, 0.85f, 0.98f), red = MakeRampHsv(355, 0.75f, 0.8f);
    Ramp darkRed = MakeRampHsv(350, 0.8f, 0.55f);
    if (emblemOnly) {
        // A medal on two ribbon tails.
        for (int s : {-1, 1})
            Polygon(img, {{32.0f + s * 3, 18}, {32.0f + s * 12, 18}, {32.0f + s * 14, 31}, {32.0f + s * 9, 27}, {32.0f + s * 5, 31}}, S(s < 0 ? red : darkRed));
        Style g = S(gold);
        g.shine = true;
        Circle(img, 32, 14, 13, g);
        Circle(img, 32, 14, 10, S(gold));
        // Outlined before the stars are added, so the ink follows the medal and ribbons and the
        // stars stay clear of it.
        img.OutlineInside(kInk);
        Star(img, 32, 14, 8, 3.4f, 5, -kPi / 2, gold.light);
        Star(img, 32, 14.5f, 5, 2.2f, 5, -kPi / 2, Hex(0xFFFBE8));
        return img;
    }
    // A ribbon banner with folded ends, the word in gold across it.
    for (int s : {-1, 1}) {
        float x0 = 32.0f + s * 24, x1 = 32.0f + s * 31.5f;
        Polygon(img, {{x0, 14}, {x1, 14}, {32.0f + s * 28, 21}, {x1, 28}, {x0, 28}}, S(darkRed));
    }
    // Drawn after the tails and reaching 2 pixels over their inner ends, so the tails seem to come
    // from behind.
    RoundRect(img, 6, 8, 52, 17, 1.5f, S(red));
    img.OutlineInside(kInk);
    Image text(64, 32);
    int w = PixelTextWidth("WIN!", 2);
    PixelText(text, 32 - w / 2, 10, "WIN!", gold.light, 2);
    // Darkens the lower part of the letters. This has to precede the outlining, since Filled would
    // then pick up ink pixels too and turn them gold.
    for (int x = 0; x < 64; ++x)
        for (int y = 17; y < 24; ++y)
            if (text.Filled(x, y)) text.Set(x, y, gold.base);
    text.OutlineOutside(kInk, true);
    img.Blit(text, 0, 0);
    return img;
}

}  // namespace qv::assetgen
