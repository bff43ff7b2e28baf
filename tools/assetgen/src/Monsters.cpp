// Bodies of the made and unliving families: golems, ghosts, skeletons,
// elementals, eye beasts, armour, imps and robots, each in its body forms.
// Only the left half matters: the picture is mirrored afterwards.
#include <algorithm>
#include <cmath>

#include "CreatureKit.h"

namespace qv::assetgen::kit {

namespace {

// Draws two small lit slits at equal distances either side of the centre line, for a body that has
// no full face. The halo goes to c.back and the slit itself to c.img. Call it after the stone it
// sits on has been painted, or that stone will cover the slits.
void SlitEyes(Ctx& c, float ey, float spacing) {
    for (float d : {-1.0f, 1.0f}) {
        float ex = c.cx + d * spacing;
        Glow(c.back, ex, ey, c.L(0.07f), WithAlpha(c.pal.glow.light, 120), 1.0f, 2);
        // The slit is centred on the eye point: it starts L(0.03) to the left and is L(0.06) wide,
        // starts one s above and is two s high. The floor of 2 keeps it at least 2 by 2 pixels
        // when the scaled sizes round down to 0 or 1.
        c.img.FillRect(int(ex - c.L(0.03f)), int(ey - c.s), std::max(2, int(c.L(0.06f))), std::max(2, int(2 * c.s)), c.pal.glow.light);
    }
}

// A gem on the centre line with a halo behind it in c.back. The halo is 3.2 times the gem's
// radius, so a gem of L(0.055) gets a glow of L(0.176) and still shows a wide rim. The gem takes
// its hue from the traits, the halo its colour from the palette.
void CoreGem(Ctx& c, float y, float r) {
    Glow(c.back, c.cx, y, r * 3.2f, WithAlpha(c.pal.glow.light, 90), 1.0f, 3);
    Gem(c, c.cx, y, r, c.traits.glowHue);
}

}  // namespace

// ------------------------------------------------------------------- golems

void Golem(Ctx& c) {
    // This is a reference, so each draw advances the creature's own generator. Adding, removing or
    // reordering a draw changes every later roll, and so the look that an existing seed gives.
    auto& r = c.rng;
    const Pal& p = c.pal;
    Ramp stone = c.pal.body;
    using namespace form::golem;
    // Each named form paints its whole body, hands over its head and body measures and returns. A
    // form value without a case here reaches the default and gets the block golem below the
    // switch, which is also where the direct rolls from r are made.
    switch (c.Form()) {
        case Boulder: {
            // The centre is placed from the bottom up: cy lies one ry above Y(0.05), so changing
            // ry makes the boulder taller without sinking it into the ground.
            float rx = c.L(0.33f), ry = c.L(0.29f), cy = c.Y(0.05f) - ry;
            GroundShadow(c, rx);
            for (float d : {-1.0f, 1.0f}) {  // stubby feet and rock fists low at the sides
                // Feet and fists go down before the rock, which then covers their inner parts. The
                // fists reach 0.33 + 0.04 + 0.09 = 0.46 of the length unit from the centre, so
                // widening rx pushes them towards the edge of the picture.
                Ellipse(c.img, c.cx + d * rx * 0.45f, c.gy - c.L(0.04f), c.L(0.09f), c.L(0.05f), S(stone));
                Circle(c.img, c.cx + d * (rx + c.L(0.04f)), c.Y(0.16f), c.L(0.09f), S(stone));
            }
            std::vector<P2> rock;
            const int n = 14;
            for (int i = 0; i < n; ++i) {
                // The radius factor cycles 1.04, 0.94, 1.0 around the 14 points, which turns a
                // smooth ellipse into a lumpy rock. It depends on the index alone, so each boulder
                // has the same outline and no random draw is used.
                float a = i * 2 * kPi / n, k = (i % 3 == 0 ? 1.04f : i % 3 == 1 ? 0.94f : 1.0f);
                rock.push_back({c.cx + std::cos(a) * rx * k, cy + std::sin(a) * ry * k});
            }
            Polygon(c.img, rock, S(stone));
            // The two strokes share the point at -0.3 rx, +0.3 ry and so read as one bent crack.
            // They are drawn on the left only, since the mirror supplies the other side.
            Line(c.img, int(c.cx - rx * 0.7f), int(cy - ry * 0.2f), int(c.cx - rx * 0.3f), int(cy + ry * 0.3f), stone.line);
            Line(c.img, int(c.cx - rx * 0.3f), int(cy + ry * 0.3f), int(c.cx - rx * 0.5f), int(cy + ry * 0.7f), stone.line);
            SlitEyes(c, cy - ry * 0.2f, rx * 0.3f);
            c.img.FillRect(int(c.cx - rx * 0.25f), int(cy + ry * 0.25f), int(rx * 0.5f), std::max(2, int(c.L(0.03f))), p.pupil);
            // A boulder has no separate head, so the upper part of the rock is handed over as one:
            // its centre is 0.6 ry above the middle, higher than the eyes at 0.2 ry.
            c.Head(cy - ry * 0.6f, rx * 0.5f);
            c.Body(cy, rx, ry);
            return;
        }
        case Cairn: {
            // Three rough stones piled up, fists hanging from the middle one.
            const float rx[3] = {c.L(0.3f), c.L(0.23f), c.L(0.16f)}, ry[3] = {c.L(0.14f), c.L(0.13f), c.L(0.12f)};
            GroundShadow(c, rx[0]);
            float y = c.gy, cys[3];
            // Stacks the stones from the ground up. A centre sits 0.95 of its half height above
            // the current base, and the next base only 0.75 above that centre, so each stone sinks
            // into the one below. In length units above the ground the centres come out at 0.133,
            // 0.3615 and 0.573.
            for (int i = 0; i < 3; ++i) {
                cys[i] = y - ry[i] * 0.95f;
                y = cys[i] - ry[i] * 0.75f;
            }
            // Arms come before the stones, so that the middle stone hides where they start. They
            // hang from cys[1], which is why the stacking loop has to run first.
            for (float d : {-1.0f, 1.0f}) {
                Capsule(c.img, c.cx + d * rx[1] * 0.8f, cys[1], c.cx + d * c.L(0.36f), cys[1] + c.L(0.1f), c.L(0.05f), c.L(0.045f), S(stone));
                Circle(c.img, c.cx + d * c.L(0.37f), cys[1] + c.L(0.14f), c.L(0.075f), S(stone));
            }
            // Painted from the bottom stone to the top one, so each upper stone overlaps the one
            // that carries it.
            for (int i = 0; i < 3; ++i) {
                std::vector<P2> rock;
                const int n = 12;
                for (int k = 0; k < n; ++k) {
                    // Adding the stone's index to k shifts the bumps by one point per stone, so
                    // the three outlines don't line up. With 12 points the cycle of three closes
                    // evenly and gives four bumps on each stone.
                    float a = k * 2 * kPi / n, f = ((k + i) % 3 == 0 ? 1.06f : (k + i) % 3 == 1 ? 0.93f : 1.0f);
                    rock.push_back({c.cx + std::cos(a) * rx[i] * f, cys[i] + std::sin(a) * ry[i] * f});
                }
                Polygon(c.img, rock, S(stone));
            }
            Line(c.img, int(c.cx - rx[0] * 0.6f), int(cys[0] - ry[0] * 0.3f), int(c.cx - rx[0] * 0.2f), int(cys[0] + ry[0] * 0.4f), stone.line);
            // Index 2 is the top stone and serves as the head, index 1 carries the core. Both are
            // painted after the stones, which would otherwise cover them.
            SlitEyes(c, cys[2], rx[2] * 0.4f);
            CoreGem(c, cys[1], c.L(0.045f));
            c.Head(cys[2], rx[2]);
            c.Body(cys[1], rx[1], ry[1] * 2);
            return;
        }
        case Pillar: {
            float w = c.L(0.28f), top = c.Y(0.8f);
            GroundShadow(c, c.L(0.24f));
            for (float d : {-1.0f, 1.0f}) {  // floating stone hands
                // RoundRect takes the left and top edge, so half the width is taken off the
                // centre. The hand runs L(0.14) down from Y(0.5), which puts its middle at the
                // Y(0.43) used for the glow.
                RoundRect(c.img, c.cx + d * c.L(0.33f) - c.L(0.07f), c.Y(0.5f), c.L(0.14f), c.L(0.14f), 2 * c.s, S(stone));
                Glow(c.back, c.cx + d * c.L(0.33f), c.Y(0.43f), c.L(0.12f), WithAlpha(p.glow.light, 80), 1.0f, 2);
            }
            RoundRect(c.img, c.cx - c.L(0.21f), c.gy - c.L(0.07f), c.L(0.42f), c.L(0.07f), c.s, S(stone));
            // The shaft stops L(0.05) above the ground while the base slab is L(0.07) high, so the
            // two overlap by L(0.02) and no gap can open between them.
            RoundRect(c.img, c.cx - w / 2, top, w, c.gy - top - c.L(0.05f), 2 * c.s, S(stone));
            // Grooves at one sixth and one third of the width, left of the centre; the mirror adds
            // the matching pair.
            for (int i = 1; i < 3; ++i) Line(c.img, int(c.cx - w * i / 6), int(top + c.L(0.2f)), int(c.cx - w * i / 6), int(c.gy - c.L(0.08f)), stone.line);
            // The capital starts L(0.05) above the shaft and is L(0.07) high, so it covers the
            // shaft's upper edge. The pointed roof drawn next has its base inside this slab, so it
            // too joins without a seam.
            RoundRect(c.img, c.cx - c.L(0.2f), top - c.L(0.05f), c.L(0.4f), c.L(0.07f), c.s, S(stone));
            Polygon(c.img, {{c.cx - c.L(0.16f), top - c.L(0.04f)}, {c.cx + c.L(0.16f), top - c.L(0.04f)}, {c.cx, top - c.L(0.19f)}}, S(stone));
            float ey = top + c.L(0.1f);
            SlitEyes(c, ey, w * 0.24f);
            c.img.FillRect(int(c.cx - w * 0.2f), int(ey + c.L(0.08f)), int(w * 0.4f), std::max(2, int(c.L(0.04f))), p.pupil);
            CoreGem(c, c.Y(0.38f), c.L(0.05f));
            c.Head(ey, w * 0.5f);
            c.Body(c.Y(0.4f), w * 0.5f, c.L(0.35f));
            return;
        }
        case Snowman: {
            const float R[3] = {c.L(0.24f), c.L(0.18f), c.L(0.13f)};
            GroundShadow(c, R[0]);
            float y = c.gy, cys[3];
            // The same stacking as for the cairn, with round balls and factors 0.95 and 0.8. The
            // centres land at 0.228, 0.591 and 0.8585 length units above the ground, and the top
            // of the head at 0.9885, so larger radii would soon leave the unit height.
            for (int i = 0; i < 3; ++i) {
                cys[i] = y - R[i] * 0.95f;
                y = cys[i] - R[i] * 0.8f;
            }
            Ramp stick = MakeRampHsv(25, 0.5f, 0.4f);
            // One arm is enough, because the mirror makes the other. It starts inside the middle
            // ball and is painted before the balls, which hides its root. The hand point is also
            // the base for the small twig across its end.
            P2 hand{c.cx - c.L(0.4f), cys[1] - c.L(0.16f)};
            Curve(c.img, {c.cx - R[1] * 0.6f, cys[1]}, {c.cx - c.L(0.3f), cys[1] - c.L(0.02f)}, hand, c.L(0.018f), c.L(0.012f), S(stick));
            Line(c.img, int(hand.x + c.L(0.06f)), int(hand.y + c.L(0.05f)), int(hand.x + c.L(0.02f)), int(hand.y - c.L(0.04f)), stick.base);
            for (int i = 0; i < 3; ++i) {
                Style st = S(stone);
                // Only the head ball gets the shine; the two lower ones stay matt.
                st.shine = i == 2;
                Circle(c.img, c.cx, cys[i], R[i], st);
            }
            for (int i = 0; i < 3; ++i) DiscFlat(c.img, c.cx, cys[1] - R[1] * 0.5f + i * R[1] * 0.5f, c.L(0.02f), p.pupil);
            Ramp scarf = MakeRampHsv(c.traits.accentHue, 0.7f, 0.75f);
            RoundRect(c.img, c.cx - R[2] * 0.9f, cys[2] + R[2] * 0.7f, R[2] * 1.8f, c.L(0.05f), c.s, S(scarf));
            RoundRect(c.img, c.cx - R[2] * 0.7f, cys[2] + R[2] * 0.8f, c.L(0.05f), c.L(0.14f), c.s, S(scarf));
            // The face is picked at random but an open mouth is replaced by the toothed one. The
            // swap has to stand between RandomFace and Face, as Face does the painting.
            FaceSpec f = RandomFace(c, cys[2] - R[2] * 0.15f, R[2] * 0.4f, c.L(0.035f), cys[2] + R[2] * 0.4f, R[2] * 0.3f);
            if (f.mouth == MouthOpen) f.mouth = MouthTeeth;
            Face(c, f);
            // The nose is painted over the face. Its tip ends at 0.35 of the head radius, just
            // above the mouth at 0.4, so a longer nose would run into the mouth.
            Polygon(c.img, {{c.cx - c.L(0.02f), cys[2] + R[2] * 0.05f}, {c.cx + c.L(0.02f), cys[2] + R[2] * 0.05f}, {c.cx, cys[2] + R[2] * 0.35f}}, S(MakeRampHsv(25, 0.85f, 0.95f)));
            c.Head(cys[2], R[2]);
            c.Body(cys[0], R[0], R[0]);
            // A crown takes precedence over the bucket, so the two are not stacked on the same
            // head.
            if (c.Crowned()) Crown(c, cys[2] - R[2] + c.L(0.02f), c.L(0.08f), c.L(0.09f));
            else if (c.OwnHorns()) {  // a bucket hat
                Ramp tin = MakeRampHsv(210, 0.15f, 0.6f);
                // The bucket is wider at the rim than at its top, 0.7 against 0.55 of the head
                // radius, and the rim lies inside the head ball so that the hat looks worn rather
                // than balanced on top.
                Polygon(c.img, {{c.cx - R[2] * 0.7f, cys[2] - R[2] * 0.7f}, {c.cx + R[2] * 0.7f, cys[2] - R[2] * 0.7f}, {c.cx + R[2] * 0.55f, cys[2] - R[2] * 1.5f}, {c.cx - R[2] * 0.55f, cys[2] - R[2] * 1.5f}}, S(tin));
            }
            return;
        }
        case Crystal: {
            GroundShadow(c, c.L(0.26f));
            Style cs = S(stone);
            cs.shine = true;
            for (float d : {-1.0f, 1.0f}) {  // floating shard arms
                // The shards begin at L(0.24) from the centre and the main gem ends at L(0.2),
                // which leaves the gap of L(0.04) that makes the arms float.
                Polygon(c.img, {{c.cx + d * c.L(0.26f), c.Y(0.62f)}, {c.cx + d * c.L(0.36f), c.Y(0.5f)}, {c.cx + d * c.L(0.32f), c.Y(0.22f)}, {c.cx + d * c.L(0.24f), c.Y(0.4f)}}, cs);
                Polygon(c.img, {{c.cx + d * c.L(0.08f), c.Y(0.18f)}, {c.cx + d * c.L(0.16f), c.Y(0.12f)}, {c.cx + d * c.L(0.12f), c.gy - c.L(0.01f)}, {c.cx + d * c.L(0.05f), c.Y(0.06f)}}, cs);
            }
            std::vector<P2> gem = {{c.cx, c.Y(0.7f)}, {c.cx + c.L(0.2f), c.Y(0.58f)}, {c.cx + c.L(0.2f), c.Y(0.3f)}, {c.cx, c.Y(0.14f)}, {c.cx - c.L(0.2f), c.Y(0.3f)}, {c.cx - c.L(0.2f), c.Y(0.58f)}};
            Polygon(c.img, gem, cs);
            // Three facet lines meet at Y(0.46) on the centre line. The upper one is light and the
            // lower two dark, which gives the flat gem its cut edges. Moving the gem's corners
            // means moving the ends of these lines too.
            Line(c.img, int(c.cx - c.L(0.2f)), int(c.Y(0.58f)), int(c.cx), int(c.Y(0.46f)), stone.light);
            Line(c.img, int(c.cx), int(c.Y(0.46f)), int(c.cx), int(c.Y(0.14f)), stone.line);
            Line(c.img, int(c.cx - c.L(0.2f)), int(c.Y(0.3f)), int(c.cx), int(c.Y(0.46f)), stone.line);
            float hy = c.Y(0.82f), hr = c.L(0.11f);
            // The head's lower edge is 0.7 hr below its centre, about 0.743 above the ground,
            // while the gem ends at 0.7. The head therefore hovers clear of the body.
            Polygon(c.img, {{c.cx, hy - hr * 1.3f}, {c.cx + hr, hy - hr * 0.2f}, {c.cx + hr * 0.7f, hy + hr * 0.7f}, {c.cx - hr * 0.7f, hy + hr * 0.7f}, {c.cx - hr, hy - hr * 0.2f}}, cs);
            SlitEyes(c, hy, hr * 0.4f);
            CoreGem(c, c.Y(0.4f), c.L(0.05f));
            c.Head(hy, hr);
            c.Body(c.Y(0.42f), c.L(0.2f), c.L(0.28f));
            return;
        }
        case Colossus: {
            GroundShadow(c, c.L(0.3f));
            // Legs start at Y(0.24), a little higher than the torso's lower edge at Y(0.22). The
            // torso is painted next and covers their tops.
            for (float d : {-1.0f, 1.0f})
                RoundRect(c.img, c.cx + d * c.L(0.12f) - c.L(0.08f), c.Y(0.24f), c.L(0.16f), c.L(0.24f) - c.L(0.01f), 2 * c.s, S(stone));
            Polygon(c.img, {{c.cx - c.L(0.3f), c.Y(0.66f)}, {c.cx + c.L(0.3f), c.Y(0.66f)}, {c.cx + c.L(0.15f), c.Y(0.22f)}, {c.cx - c.L(0.15f), c.Y(0.22f)}}, S(stone));
            for (float d : {-1.0f, 1.0f}) {  // arms raised, fists high
                float sx = c.cx + d * c.L(0.3f), sy = c.Y(0.62f);
                Circle(c.img, sx, sy, c.L(0.1f), S(stone));
                Capsule(c.img, sx, sy, c.cx + d * c.L(0.38f), c.Y(0.82f), c.L(0.08f), c.L(0.07f), S(stone));
                // The fist runs from Y(0.98) down by L(0.16) to 0.82, the height where the forearm
                // ends, and is painted after it, so the two stay joined.
                RoundRect(c.img, c.cx + d * c.L(0.37f) - c.L(0.09f), c.Y(0.98f), c.L(0.18f), c.L(0.16f), 3 * c.s, S(stone));
            }
            float hy = c.Y(0.7f), hw = c.L(0.17f);
            // Painted after the torso: the head reaches down to about 0.63 while the torso's top
            // is at 0.66, so it looks set into the shoulders.
            RoundRect(c.img, c.cx - hw / 2, hy - c.L(0.06f), hw, c.L(0.13f), 3 * c.s, S(stone));
            SlitEyes(c, hy, hw * 0.25f);
            CoreGem(c, c.Y(0.48f), c.L(0.06f));
            Line(c.img, int(c.cx - c.L(0.2f)), int(c.Y(0.6f)), int(c.cx - c.L(0.1f)), int(c.Y(0.45f)), stone.line);
            c.Head(hy, hw * 0.6f);
            c.Body(c.Y(0.44f), c.L(0.26f), c.L(0.22f));
            c.at.shoulder = c.Y(0.6f);
            return;
        }
        // Leaves the switch for the block golem, which is put together from seeded sizes instead
        // of fixed ones.
        default: break;
    }
    // Declarators in one statement run from left to right, so the width is always rolled before
    // the height. Rolling both inside the arguments of a single call would leave that order open.
    float tw = c.L(r.Range(0.42f, 0.52f)), th = c.L(r.Range(0.28f, 0.34f));
    // The torso's lower edge is held at Y(0.16) whatever its height, so a taller roll grows upward
    // and the legs keep their length.
    float ty = c.Y(0.16f) - th;
    GroundShadow(c, tw * 0.7f);
    for (float d : {-1.0f, 1.0f}) {
        float lx = c.cx + d * tw * 0.24f - c.L(0.07f);
        // The leg starts 2 pixels inside the torso and is made 2 pixels longer to match, so it
        // still ends exactly at gy. The torso painted afterwards hides the overlap, and rounding
        // can't open a crack at the hip.
        RoundRect(c.img, lx, ty + th - 2, c.L(0.14f), c.gy - (ty + th) + 2, 2 * c.s, S(stone));
    }
    RoundRect(c.img, c.cx - tw / 2, ty, tw, th, 4 * c.s, S(stone));
    // Head sunk between the shoulders.
    float hw = c.L(r.Range(0.2f, 0.26f)), hh = c.L(r.Range(0.15f, 0.19f));
    // Three quarters of the head stand above the torso and one quarter overlaps it. A head of
    // L(0.16) rises L(0.12) and sinks L(0.04).
    float hy = ty - hh * 0.75f;
    RoundRect(c.img, c.cx - hw / 2, hy, hw, hh, 3 * c.s, S(stone));
    // Arms: shoulder boulder, forearm, fist.
    float armW = c.L(r.Range(0.13f, 0.17f));
    // Arms are built from the torso's side outward and painted over it: shoulder first, then the
    // forearm, then a fist 1.3 times the arm's width. The fist starts above the forearm's end and
    // covers it.
    for (float d : {-1.0f, 1.0f}) {
        float sx = c.cx + d * (tw / 2 + armW * 0.2f);
        Circle(c.img, sx, ty + c.L(0.05f), armW * 0.7f, S(stone));
        RoundRect(c.img, sx - armW / 2 + d * c.L(0.03f), ty + c.L(0.08f), armW, th * 0.85f, 3 * c.s, S(stone));
        RoundRect(c.img, sx - armW * 0.65f + d * c.L(0.04f), ty + th * 0.8f, armW * 1.3f, armW * 1.05f, 4 * c.s, S(stone));
    }
    // The roll is made even when the next line overrides it, so a planned crest doesn't shift the
    // random sequence.
    int top = r.Int(0, 2);  // moss on the shoulders or crystals, by seed
    // The value 2 means neither moss nor crystals. A planned crest forces it, and the test for big
    // golems below also asks for no crest, so the shoulders stay bare in that case.
    if (c.plan.crest != Crest::None) top = 2;
    if (top == 0) {
        Ramp moss = MakeRampHsv(100, 0.55f, 0.62f);
        Ellipse(c.img, c.cx - tw * 0.25f, ty + 1, tw * 0.2f, c.L(0.035f), S(moss, false));
        Ellipse(c.img, c.cx, hy + 1, hw * 0.4f, c.L(0.03f), S(moss, false));
    } else if (top == 1 || (c.Big() && c.plan.crest == Crest::None)) {
        // Reached on a roll of 1, and on a roll of 2 when the golem is big and has no crest. A big
        // golem without a crest thus gets either moss or crystals, while a small one can stay
        // plain.
        Style cs = S(MakeRampHsv(c.traits.glowHue, 0.6f, 0.95f));
        cs.shine = true;
        for (float d : {-1.0f, 1.0f}) {
            float bx = c.cx + d * (tw / 2 + armW * 0.2f);
            Polygon(c.img, {{bx - c.L(0.04f), ty}, {bx + d * c.L(0.02f), ty - c.L(0.14f)}, {bx + c.L(0.04f), ty}}, cs);
        }
    }
    Rgba crack = stone.line;
    // One crack in two strokes that meet at -0.18 tw, +0.55 th. Both scale with the torso, so they
    // stay on the stone for every rolled size.
    Line(c.img, int(c.cx - tw * 0.3f), int(ty + th * 0.3f), int(c.cx - tw * 0.18f), int(ty + th * 0.55f), crack);
    Line(c.img, int(c.cx - tw * 0.18f), int(ty + th * 0.55f), int(c.cx - tw * 0.26f), int(ty + th * 0.75f), crack);
    // A big golem's core is 1.3 times larger, L(0.0715) instead of L(0.055), and its halo grows
    // with it.
    CoreGem(c, ty + th * 0.45f, c.L(0.055f) * (c.Big() ? 1.3f : 1.0f));
    SlitEyes(c, hy + hh * 0.5f, hw * 0.24f);
    c.Head(hy + hh * 0.5f, hw * 0.5f);
    c.Body(ty + th * 0.5f, tw * 0.5f, th * 0.5f);
    c.at.shoulder = ty + c.L(0.04f);
}

// ------------------------------------------------------------------- ghosts

void Ghost(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    using namespace form::ghost;
    // Wraith and Keeper share one robed body, Wisp has its own, and any other value falls through
    // to the sheet ghost at the end, the one shaped by direct rolls from r.
    const int fm = c.Form();
    if (fm == Wraith || fm == Keeper) {
        GroundShadow(c, c.L(0.22f));
        Aura(c, c.Y(0.55f), c.L(0.4f));
        // The keeper's robe uses the extra colour and the wraith's the body colour. Robe, sleeves
        // and hood all read this one ramp, so they match.
        Ramp robe = fm == Keeper ? p.extra : p.body;
        float shoulderY = c.Y(0.64f);
        for (float d : {-1.0f, 1.0f}) {
            if (fm == Wraith) {  // bony clawed hands reaching out
                float hx = c.cx + d * c.L(0.34f), hy = c.Y(0.48f);
                Capsule(c.img, c.cx + d * c.L(0.14f), shoulderY, hx, hy, c.L(0.06f), c.L(0.04f), S(robe));
                // Three fingers fan out from the same hand point: k shifts the bend by L(0.02) and
                // the tip by L(0.03) per finger.
                for (int k = -1; k <= 1; ++k)
                    Curve(c.img, {hx, hy}, {hx + d * c.L(0.04f), hy + c.L(0.03f) + k * c.L(0.02f)}, {hx + d * c.L(0.05f), hy + c.L(0.08f) + k * c.L(0.03f)}, c.L(0.014f), 0.5f, S(p.bone));
            } else {  // lanterns held out on chains
                float hx = c.cx + d * c.L(0.3f), hy = c.Y(0.5f);
                Capsule(c.img, c.cx + d * c.L(0.14f), shoulderY, hx, hy, c.L(0.05f), c.L(0.04f), S(robe));
                // The chain ends L(0.1) below the hand, where the lantern begins. The lantern is
                // L(0.12) high, so its middle is L(0.16) below the hand, the same point the glow
                // uses.
                Line(c.img, int(hx), int(hy), int(hx), int(hy + c.L(0.1f)), p.metal.shadow);
                Glow(c.back, hx, hy + c.L(0.16f), c.L(0.14f), WithAlpha(p.glow.light, 130), 1.0f, 3);
                RoundRect(c.img, hx - c.L(0.045f), hy + c.L(0.1f), c.L(0.09f), c.L(0.12f), c.s, S(p.glow));
                // The cap is a little wider than the lantern and is painted last, so it hides both
                // the lantern's upper edge and the end of the chain.
                RoundRect(c.img, hx - c.L(0.055f), hy + c.L(0.09f), c.L(0.11f), c.L(0.025f), c.s, S(p.metal));
            }
        }
        // Robe widening to a hem: tattered for the wraith, to the ground for the keeper.
        std::vector<P2> robePts = {{c.cx - c.L(0.15f), shoulderY}, {c.cx + c.L(0.15f), shoulderY}};
        float hemY = fm == Wraith ? c.Y(0.1f) : c.gy - c.L(0.01f);
        const int teeth = 6;
        // The shoulders were added from left to right, so the hem has to run from right to left or
        // the outline would cross itself. The 13 points span L(0.27) to each side. For the wraith,
        // odd points are lifted by L(0.08), which makes the tatters; a negative odd i gives -1 for
        // i % 2 and counts as true as well.
        for (int i = teeth; i >= -teeth; --i) {
            float x = c.cx + i * c.L(0.27f) / teeth;
            robePts.push_back({x, hemY - (fm == Wraith && i % 2 ? c.L(0.08f) : 0)});
        }
        Polygon(c.img, robePts, S(robe));
        for (int i = 1; i < 3; ++i) Line(c.img, int(c.cx - c.L(0.05f * i)), int(shoulderY + c.L(0.05f)), int(c.cx - c.L(0.1f * i)), int(hemY - c.L(0.05f)), robe.line);
        // The order here is robe, hood, dark face opening, then glowing eyes. Each covers part of
        // what came before, so the eyes must stay last.
        float hy = c.Y(0.76f), hr = c.L(0.14f);
        if (fm == Wraith) Polygon(c.img, {{c.cx, c.Y(1.0f)}, {c.cx + hr * 1.2f, hy + hr * 0.2f}, {c.cx + hr * 1.1f, shoulderY + c.L(0.02f)}, {c.cx - hr * 1.1f, shoulderY + c.L(0.02f)}, {c.cx - hr * 1.2f, hy + hr * 0.2f}}, S(robe));
        else Circle(c.img, c.cx, hy, hr * 1.15f, S(robe));
        EllipseFlat(c.img, c.cx, hy + hr * 0.15f, hr * 0.7f, hr * 0.75f, p.pupil);
        GlowEyes(c, hy + hr * 0.05f, hr * 0.32f, hr * 0.14f, hr * 0.12f);
        c.Head(hy, hr);
        c.Body(c.Y(0.4f), c.L(0.22f), c.L(0.26f));
        c.at.shoulder = shoulderY;
        return;
    }
    if (fm == Wisp) {
        // The body is a ball of radius R whose lower half is stretched into a tail ending at
        // Y(0.04). Arms, flames and face are all measured in R, so they scale together with it.
        float R = c.L(0.2f), cy = c.Y(0.62f);
        GroundShadow(c, R * 0.6f);
        Aura(c, cy, R * 2.0f);
        for (float d : {-1.0f, 1.0f})  // little arms held out
            Capsule(c.img, c.cx + d * R * 0.7f, cy + R * 0.5f, c.cx + d * R * 1.35f, cy + R * 0.15f, R * 0.2f, R * 0.13f, S(p.body));
        Style st = S(p.body);
        st.t1 = -0.35f;
        // The box limits which pixels are tried and the function decides which belong to the
        // shape. It also sets u and v, the position inside the shape in units of R, which go back
        // through the references.
        PaintShape(
            c.img, int(c.cx - R - 1), int(cy - R - 1), int(c.cx + R + 1), int(c.Y(0.04f)),
            [&](float x, float y, float& u, float& v) {
                float dx = x - c.cx;
                u = dx / R;
                v = (y - cy) / R;
                if (y <= cy) return u * u + v * v <= 1;
                // A teardrop tapering to a point near the ground.
                float t = (y - cy) / (c.Y(0.04f) - cy);
                // At t = 0 the half width is exactly R, so the tail joins the ball without a step,
                // and at t = 1 it is 0. Halfway down it is 0.379 * 1.25, about 0.47 R. The box
                // ends at the tip's height; beyond it pow would get a negative base and yield NaN,
                // which fails the test below.
                float half = R * std::pow(1 - t, 1.4f) * (1 + 0.25f * std::sin(t * kPi));
                // The tail is several R long, so v is squeezed by 0.6 and capped at 0.9. Below 1.5
                // R under the centre the value no longer changes.
                v = std::min(0.9f, v * 0.6f);
                return std::fabs(dx) <= half;
            },
            st);
        // The middle flame rises to 1.5 R above the centre and the outer two to 1.25 R. They start
        // inside the ball but are painted over it.
        for (int i = -1; i <= 1; ++i)  // wisps of flame on top
            Capsule(c.img, c.cx + i * R * 0.45f, cy - R * 0.7f, c.cx + i * R * 0.7f, cy - R * (1.5f - std::abs(i) * 0.25f), R * 0.16f, 0.4f, S(p.glow));
        FaceSpec f = RandomFace(c, cy, R * 0.38f, c.L(0.05f), cy + R * 0.4f, R * 0.25f);
        Face(c, f);
        c.Head(cy, R);
        c.Body(cy + R * 0.5f, R, R);
        return;
    }
    // A big ghost is scaled by 1.12 after the roll, so being big alters the size and not the
    // number of draws.
    float R = c.L(r.Range(0.2f, 0.26f)) * (c.Big() ? 1.12f : 1.0f);
    // The centre hangs 1.2 R above Y(0.22) and the hem is 1.25 to 1.5 R below the centre. The hem
    // thus ends between 0.05 and 0.3 R under Y(0.22), which keeps the ghost off the ground at
    // every rolled size.
    float cy = c.Y(0.22f) - R * 1.2f;
    float hem = cy + R * r.Range(1.25f, 1.5f);
    int waves = r.Int(2, 3);
    GroundShadow(c, R * 0.8f);
    Aura(c, cy + R * 0.3f, R * 1.9f);
    for (float d : {-1.0f, 1.0f}) {  // arms first, so the body covers their roots
        float sx = c.cx + d * R * 0.8f, sy = cy + R * 0.35f;
        // The lift is rolled once per side, left arm first. The mirror keeps the left arm, but the
        // right one still uses up a roll, so dropping it would change the hem's later features for
        // the same seed.
        Capsule(c.img, sx, sy, sx + d * R * 0.55f, sy - R * r.Range(-0.2f, 0.45f), R * 0.2f, R * 0.14f, S(p.body));
    }
    Style st = S(p.body);
    st.t1 = -0.35f;
    // The sheet is a half disc above the centre and a slightly flaring skirt below. The box has to
    // be larger than the shape: the skirt stays under 1.2 R wide to each side and the waves hang
    // 0.16 R below the hem, against limits of 1.3 R and 0.3 R.
    PaintShape(
        c.img, int(c.cx - R * 1.3f), int(cy - R - 1), int(c.cx + R * 1.3f), int(hem + R * 0.3f),
        [&](float x, float y, float& u, float& v) {
            float dx = x - c.cx;
            u = dx / R;
            v = (y - cy) / R;
            if (y <= cy) return u * u + v * v <= 1;
            float t = (y - cy) / (hem - cy);
            // Equal to R at the centre line, where the skirt meets the dome, and 15 percent wider
            // at the hem.
            float half = R * (1 + 0.15f * t);
            // The cosine makes the hem wavy and symmetric about the centre, where it hangs lowest.
            // With 2 waves it reaches its highest point at dx = R; with 3 it has gone down, up and
            // halfway back by then.
            float edge = hem + std::cos(dx / R * kPi * waves * 0.5f) * R * 0.16f;
            v = std::min(0.9f, v * 0.6f);
            return std::fabs(dx) <= half && y <= edge;
        },
        st);
    float ey = cy - R * 0.05f, sp = R * r.Range(0.35f, 0.45f);
    for (float d : {-1.0f, 1.0f}) {  // hollow eyes with glowing pupils
        EllipseFlat(c.img, c.cx + d * sp, ey, R * 0.18f, R * 0.26f, p.pupil);
        Glow(c.back, c.cx + d * sp, ey, R * 0.45f, WithAlpha(p.glow.light, 100), 1.0f, 2);
        // The radius is held at 0.8 pixels or more, so the pupil doesn't vanish on a small ghost.
        DiscFlat(c.img, c.cx + d * sp, ey + R * 0.06f, std::max(0.8f, R * 0.08f), p.glow.light);
    }
    // Three mouths with one roll: 0 is a dark round hole, 1 shows teeth and 2 smiles.
    int m = r.Int(0, 2);
    if (m == 0) EllipseFlat(c.img, c.cx, ey + R * 0.5f, R * 0.14f, R * 0.18f, p.pupil);
    else Mouth(c, c.cx, ey + R * 0.4f, R * 0.28f, m == 1 ? MouthTeeth : MouthSmile);
    // The chance is rolled only for a small ghost with horns of its own, because both tests before
    // it can settle the result. It is the last roll in this function, so the uneven count doesn't
    // disturb anything drawn here.
    if (c.OwnHorns() && (c.Big() || r.Chance(0.3f))) {  // a spirit flame crown
        Style fl = S(p.glow);
        for (int i = -1; i <= 1; ++i)
            Capsule(c.img, c.cx + i * R * 0.45f, cy - R * 0.8f, c.cx + i * R * 0.55f, cy - R * (1.45f - std::abs(i) * 0.2f), R * 0.14f, 0.4f, fl);
    }
    c.Head(cy, R);
    c.Body(cy + R * 0.4f, R, R);
}

// ---------------------------------------------------------------- skeletons

void Skeleton(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    Ramp bone = p.bone;
    using namespace form::skeleton;
    const int fm = c.Form();
    // The mummy has fixed proportions and returns before any direct roll. The lich and the plain
    // skeleton go on together and share the skull at the end.
    if (fm == Mummy) {
        Ramp wrap = MakeRampHsv(40, 0.2f, 0.82f);
        GroundShadow(c, c.L(0.22f));
        for (float d : {-1.0f, 1.0f}) {
            Capsule(c.img, c.cx + d * c.L(0.08f), c.Y(0.3f), c.cx + d * c.L(0.1f), c.gy - c.L(0.04f), c.L(0.06f), c.L(0.055f), S(wrap));
            float sx = c.cx + d * c.L(0.16f), sy = c.Y(0.58f), hx = c.cx + d * c.L(0.36f), hy = c.Y(0.54f);  // arms reaching out
            Capsule(c.img, sx, sy, hx, hy, c.L(0.05f), c.L(0.045f), S(wrap));
            // The strip starts L(0.06) back from the hand and hangs down L(0.16), drifting
            // slightly towards the body.
            Capsule(c.img, hx - d * c.L(0.06f), hy, hx - d * c.L(0.09f), hy + c.L(0.16f), c.L(0.015f), c.L(0.01f), S(wrap));  // a loose strip
        }
        RoundRect(c.img, c.cx - c.L(0.16f), c.Y(0.66f), c.L(0.32f), c.L(0.4f), 4 * c.s, S(wrap));
        // Six bandage lines, 0.06 apart, each rising by 0.04 from left to right. Their left ends
        // run from 0.62 down to 0.32, inside the torso, which spans 0.66 to 0.26.
        for (int i = 0; i < 6; ++i) Line(c.img, int(c.cx - c.L(0.15f)), int(c.Y(0.62f - 0.06f * i)), int(c.cx + c.L(0.15f)), int(c.Y(0.58f - 0.06f * i)), wrap.line);
        float hy = c.Y(0.76f), hr = c.L(0.13f);
        Circle(c.img, c.cx, hy, hr, S(wrap));
        for (int i = 0; i < 3; ++i) Line(c.img, int(c.cx - hr), int(hy - hr * 0.5f + i * hr * 0.5f), int(c.cx + hr), int(hy - hr * 0.7f + i * hr * 0.5f), wrap.line);
        // The dark eye gap is painted over the bandage lines and the eyes over the gap, so neither
        // can move ahead of the loop above.
        EllipseFlat(c.img, c.cx, hy, hr * 0.75f, hr * 0.18f, p.pupil);
        GlowEyes(c, hy, hr * 0.35f, hr * 0.12f, hr * 0.1f);
        c.Head(hy, hr);
        c.Body(c.Y(0.45f), c.L(0.16f), c.L(0.2f));
        return;
    }
    // The skull radius is rolled before the forms split, as the collar, robe and spine are all
    // hung from skY and skR. The lich then raises skY, which lifts those parts with it.
    float skR = c.L(r.Range(0.13f, 0.15f));
    float skY = c.Y(0.68f);
    GroundShadow(c, c.L(0.18f));
    if (fm == Lich) {
        skY = c.Y(0.74f);
        // A high collar behind the skull and a long robe to the ground.
        for (int i = 0; i < 3; ++i)
            Polygon(c.img, {{c.cx - c.L(0.05f + 0.05f * i), skY + skR}, {c.cx - c.L(0.12f + 0.07f * i), skY - skR * (1.2f - 0.4f * i)}, {c.cx - c.L(0.1f + 0.07f * i), skY + skR}}, S(p.extra));
        // The robe begins at 0.9 of the skull radius below its centre, higher than the collar's
        // lower corners, so it covers the ends of the collar painted just before.
        Polygon(c.img, {{c.cx - c.L(0.14f), skY + skR * 0.9f}, {c.cx + c.L(0.14f), skY + skR * 0.9f}, {c.cx + c.L(0.3f), c.gy - c.L(0.01f)}, {c.cx - c.L(0.3f), c.gy - c.L(0.01f)}}, S(p.body));
        // The height is what remains from the chin to L(0.01) above the ground, so the stripe ends
        // level with the robe's hem wherever the skull is placed.
        c.img.FillRect(int(c.cx - c.L(0.03f)), int(skY + skR), int(c.L(0.06f)), int(c.gy - skY - skR - c.L(0.01f)), p.accent.base);
        for (float d : {-1.0f, 1.0f}) {  // bony hands raised, each over a glowing orb
            float hx = c.cx + d * c.L(0.3f), hy = c.Y(0.58f);
            Capsule(c.img, c.cx + d * c.L(0.14f), skY + skR * 1.3f, hx, hy, c.L(0.05f), c.L(0.04f), S(p.body));
            Glow(c.back, hx, hy - c.L(0.08f), c.L(0.14f), WithAlpha(p.glow.light, 130), 1.0f, 3);
            // The orb's centre is L(0.08) above the hand, which is the sum of the two radii, 0.05
            // + 0.03. Orb and hand just touch.
            Circle(c.img, hx, hy - c.L(0.08f), c.L(0.05f), S(p.glow));
            Circle(c.img, hx, hy, c.L(0.03f), S(bone));
        }
    } else {
        // The chance stands first so that it is rolled for big skeletons too. Swapping the two
        // sides would skip the roll for them and shift all their later ones.
        bool cape = r.Chance(0.5f) || c.Big();
        if (cape)
            Polygon(c.img, {{c.cx - c.L(0.12f), skY + skR}, {c.cx + c.L(0.12f), skY + skR}, {c.cx + c.L(0.26f), c.gy - c.L(0.04f)},
                            {c.cx, c.gy - c.L(0.1f)}, {c.cx - c.L(0.26f), c.gy - c.L(0.04f)}}, S(p.body));
        for (float d : {-1.0f, 1.0f}) {  // legs
            Capsule(c.img, c.cx + d * c.L(0.06f), c.Y(0.28f), c.cx + d * c.L(0.08f), c.gy - c.L(0.05f), c.L(0.022f), c.L(0.02f), S(bone));
            Ellipse(c.img, c.cx + d * c.L(0.1f), c.gy - c.L(0.03f), c.L(0.05f), c.L(0.03f), S(bone));
        }
        Ellipse(c.img, c.cx, c.Y(0.29f), c.L(0.1f), c.L(0.045f), S(bone));  // pelvis and spine
        Capsule(c.img, c.cx, c.Y(0.3f), c.cx, skY + skR, c.L(0.022f), c.L(0.022f), S(bone));
        // Three pairs of ribs, each L(0.055) lower and L(0.015) narrower than the one above: half
        // widths of 0.13, 0.115 and 0.1.
        for (int i = 0; i < 3; ++i) {  // ribs
            float y = c.Y(0.52f) + i * c.L(0.055f);
            float w = c.L(0.13f - i * 0.015f);
            for (float d : {-1.0f, 1.0f})
                Curve(c.img, {c.cx, y}, {c.cx + d * w, y - c.L(0.01f)}, {c.cx + d * w * 0.85f, y + c.L(0.04f)}, c.L(0.02f), c.L(0.016f), S(bone));
        }
        // One roll serves both arms. Raised hands end at 0.56 + 0.02 + 0.12 = 0.7 above the
        // ground, lowered ones at 0.56 - 0.1 - 0.1 = 0.36, and blades are given to raised hands
        // alone.
        bool up = r.Chance(0.5f);  // arms, holding blades up by seed
        for (float d : {-1.0f, 1.0f}) {
            float sx = c.cx + d * c.L(0.14f), sy = c.Y(0.56f);
            float ex = sx + d * c.L(0.08f), ey = sy + c.L(up ? -0.02f : 0.1f);
            float hx = ex + d * c.L(0.04f), hy = ey + c.L(up ? -0.12f : 0.1f);
            Circle(c.img, sx, sy, c.L(0.035f), S(cape ? p.metal : bone));
            Capsule(c.img, sx, sy, ex, ey, c.L(0.018f), c.L(0.018f), S(bone));
            Capsule(c.img, ex, ey, hx, hy, c.L(0.018f), c.L(0.016f), S(bone));
            if (up) {
                Capsule(c.img, hx, hy, hx + d * c.L(0.04f), hy - c.L(0.22f), c.L(0.025f), c.L(0.01f), S(p.metal));
                Capsule(c.img, hx - c.L(0.04f), hy, hx + c.L(0.04f), hy, c.L(0.012f), c.L(0.012f), S(p.accent));
            }
            // Painted after the blade and its guard, so the hand closes over the hilt.
            Circle(c.img, hx, hy, c.L(0.025f), S(bone));
        }
    }
    // Skull with jaw.
    RoundRect(c.img, c.cx - skR * 0.6f, skY + skR * 0.45f, skR * 1.2f, skR * 0.65f, 2 * c.s, S(bone));
    // The cranium goes over the jaw and hides its upper edge, so the two read as one skull.
    Ellipse(c.img, c.cx, skY, skR, skR * 0.92f, S(bone));
    for (float d : {-1.0f, 1.0f}) {
        EllipseFlat(c.img, c.cx + d * skR * 0.42f, skY + skR * 0.1f, skR * 0.3f, skR * 0.32f, p.pupil);
        Glow(c.back, c.cx + d * skR * 0.42f, skY + skR * 0.1f, skR * 0.7f, WithAlpha(p.glow.light, 110), 1.0f, 2);
        DiscFlat(c.img, c.cx + d * skR * 0.42f, skY + skR * 0.15f, std::max(0.8f, skR * 0.12f), p.glow.light);
    }
    PolyFlat(c.img, {{c.cx, skY + skR * 0.35f}, {c.cx - skR * 0.12f, skY + skR * 0.55f}, {c.cx + skR * 0.12f, skY + skR * 0.55f}}, p.pupil);
    // Tooth gaps are spaced by 2 s, so there are more of them on a wider jaw. The loop depends on
    // s being above zero; with a step of 0 it would not end.
    for (float tx = c.cx - skR * 0.45f; tx <= c.cx + skR * 0.45f; tx += 2 * c.s)
        Line(c.img, int(tx), int(skY + skR * 0.75f), int(tx), int(skY + skR * 0.95f), bone.line);
    c.Head(skY, skR);
    c.Body(c.Y(0.42f), c.L(0.14f), c.L(0.2f));
    // The lich is crowned whatever c.Crowned() says. Otherwise horns of its own may turn into a
    // metal cap, and that chance is rolled only when this test has failed.
    if (c.Crowned() || fm == Lich) Crown(c, skY - skR * 0.7f, skR * 0.8f, skR * 0.8f);
    else if (c.OwnHorns() && r.Chance(0.4f)) RoundRect(c.img, c.cx - skR * 1.05f, skY - skR * 1.0f, skR * 2.1f, skR * 0.75f, 3 * c.s, S(p.metal));
}

// --------------------------------------------------------------- elementals

void Elemental(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    // Rolled ahead of the switch, so each form uses up one value here, even Whirl, Cloud and Star,
    // which have fixed sizes and don't read R.
    float R = c.L(r.Range(0.17f, 0.21f)) * (c.Big() ? 1.15f : 1.0f);
    float cy = c.Y(0.32f);
    using namespace form::elemental;
    const int fm = c.Form();
    // Whirl, Cloud and Star finish inside the switch. Shard goes to the default with the flame,
    // because those two share shadow, aura, sparks and face and differ just in the body.
    switch (fm) {
        case Whirl: {
            GroundShadow(c, c.L(0.16f));
            Aura(c, c.Y(0.5f), c.L(0.42f));
            const int n = 8;
            for (int i = 0; i < n; ++i) {  // rings widening upward
                // t runs from 0 at the lowest ring to 1 at the highest. The half width grows from
                // 0.06 through 0.145 at the middle to 0.36, mostly by the squared term, which
                // gives the funnel its flare. Dividing by n - 1 means n must be at least 2.
                float t = float(i) / (n - 1), y = c.Y(0.06f + t * 0.8f), w = c.L(0.06f + 0.26f * t * t + 0.04f * t);
                Style st = S(i % 2 ? p.body : p.belly);
                Ellipse(c.img, c.cx + (i % 2 ? -1.0f : 1.0f) * c.L(0.0f), y, w, c.L(0.05f + 0.02f * t), st);
            }
            for (int i = 0; i < 3; ++i) Circle(c.img, c.cx - c.L(0.3f + 0.04f * i), c.Y(0.3f + 0.2f * i), c.L(0.025f + 0.008f * i), S(p.accent));
            FaceSpec f = RandomFace(c, c.Y(0.66f), c.L(0.08f), c.L(0.045f), c.Y(0.56f), c.L(0.05f));
            Face(c, f);
            c.Head(c.Y(0.66f), c.L(0.16f));
            c.Body(c.Y(0.45f), c.L(0.2f), c.L(0.35f));
            return;
        }
        case Cloud: {
            GroundShadow(c, c.L(0.24f));
            float ccy = c.Y(0.64f);
            Style bolt = S(p.glow);
            // Bolts are painted before the puffs and begin at the cloud's centre height, so the
            // cloud hides their upper ends. One is off to the left and one in the middle, which
            // the mirror turns into three.
            for (float x : {-0.2f, 0.0f}) {  // lightning bolts to the ground
                float bx = c.cx + c.L(x);
                Glow(c.back, bx, c.Y(0.3f), c.L(0.12f), WithAlpha(p.glow.light, 90), 1.0f, 2);
                Polygon(c.img, {{bx - c.L(0.04f), ccy}, {bx + c.L(0.04f), ccy}, {bx + c.L(0.0f), c.Y(0.38f)}, {bx + c.L(0.05f), c.Y(0.38f)}, {bx - c.L(0.04f), c.gy - c.L(0.02f)},
                                {bx - c.L(0.01f), c.Y(0.3f)}, {bx - c.L(0.06f), c.Y(0.3f)}}, bolt);
            }
            for (int i = 0; i < 4; ++i) Line(c.img, int(c.cx - c.L(0.32f) + i * c.L(0.06f)), int(ccy + c.L(0.12f)), int(c.cx - c.L(0.34f) + i * c.L(0.06f)), int(ccy + c.L(0.22f)), p.belly.shadow);
            // Each row is x, y and radius in length units, measured from the cloud's centre with y
            // downward. No x is above 0, since the right half comes from the mirror.
            const float puffs[5][3] = {{0, -0.06f, 0.19f}, {-0.2f, 0.02f, 0.15f}, {-0.33f, 0.07f, 0.1f}, {-0.12f, -0.14f, 0.13f}, {-0.1f, 0.08f, 0.14f}};
            for (auto& q : puffs) Circle(c.img, c.cx + c.L(q[0]), ccy + c.L(q[1]), c.L(q[2]), S(p.body));
            FaceSpec f = RandomFace(c, ccy - c.L(0.02f), c.L(0.08f), c.L(0.045f), ccy + c.L(0.07f), c.L(0.05f));
            Face(c, f);
            c.Head(ccy, c.L(0.2f));
            c.Body(ccy, c.L(0.35f), c.L(0.18f));
            return;
        }
        case Star: {
            float scy = c.Y(0.5f), Ro = c.L(0.38f), Ri = c.L(0.17f);
            GroundShadow(c, c.L(0.14f));
            Aura(c, scy, c.L(0.45f));
            std::vector<P2> star;
            for (int i = 0; i < 10; ++i) {
                // Ten points 36 degrees apart, alternating between the outer and the inner radius,
                // make five arms. Starting at -pi/2 puts the first point straight up, because y
                // grows downward, and so keeps the star symmetric about the centre line.
                float a = -kPi / 2 + i * kPi / 5, rr = i % 2 ? Ri : Ro;
                star.push_back({c.cx + std::cos(a) * rr, scy + std::sin(a) * rr});
            }
            Style st = S(p.body);
            st.shine = true;
            Polygon(c.img, star, st);
            for (int i = 0; i < 2; ++i) {  // little stars in orbit
                float x = c.cx - c.L(0.36f - 0.06f * i), y = c.Y(0.2f + 0.52f * i), q = c.L(0.04f);
                // Four long points at 1.5 q with corners pulled in to 0.4 q between them, listed
                // in order around the outline.
                Polygon(c.img, {{x, y - q * 1.5f}, {x + q * 0.4f, y - q * 0.4f}, {x + q * 1.5f, y}, {x + q * 0.4f, y + q * 0.4f}, {x, y + q * 1.5f}, {x - q * 0.4f, y + q * 0.4f}, {x - q * 1.5f, y}, {x - q * 0.4f, y - q * 0.4f}}, S(p.glow));
            }
            FaceSpec f = RandomFace(c, scy, c.L(0.07f), c.L(0.045f), scy + c.L(0.08f), c.L(0.05f));
            Face(c, f);
            c.Head(scy, c.L(0.17f));
            c.Body(scy, c.L(0.3f), c.L(0.3f));
            return;
        }
        default: break;
    }
    GroundShadow(c, R);
    Aura(c, cy - R * 0.3f, R * 2.4f);
    if (fm == Shard) {
        Style cs = S(p.body);
        cs.shine = true;
        // Side shards first, then the main crystal over their inner ends, so they seem to grow
        // from behind it.
        for (float d : {-1.0f, 1.0f}) {
            Polygon(c.img, {{c.cx + d * R * 0.5f, cy}, {c.cx + d * R * 1.6f, cy - R * 1.1f}, {c.cx + d * R * 1.3f, cy + R * 0.3f}}, cs);
            Polygon(c.img, {{c.cx + d * R * 0.4f, cy + R * 0.6f}, {c.cx + d * R * 1.3f, cy + R * 1.0f}, {c.cx + d * R * 0.5f, cy + R * 1.3f}}, cs);
        }
        Polygon(c.img, {{c.cx, cy - R * 2.2f}, {c.cx + R * 0.9f, cy - R * 0.2f}, {c.cx + R * 0.7f, cy + R * 0.9f},
                        {c.cx, cy + R * 1.4f}, {c.cx - R * 0.7f, cy + R * 0.9f}, {c.cx - R * 0.9f, cy - R * 0.2f}}, cs);
    } else {
        Style fl = S(p.body);
        fl.t1 = -0.4f;
        // Layers run from the outside in: side flames, the tall flame, the round base, then the
        // bright core, which would be lost under any of the others.
        for (float d : {-1.0f, 1.0f}) Capsule(c.img, c.cx + d * R * 0.7f, cy + R * 0.3f, c.cx + d * R * 1.25f, cy - R * 1.3f, R * 0.5f, 0.5f, fl);
        Capsule(c.img, c.cx, cy + R * 0.2f, c.cx, cy - R * 2.2f, R * 1.05f, 0.6f, fl);
        Ellipse(c.img, c.cx, cy + R * 0.35f, R * 1.15f, R * 0.9f, fl);
        Style inner = S(p.glow, false);
        inner.t1 = -0.6f;
        Capsule(c.img, c.cx, cy + R * 0.35f, c.cx, cy - R * 1.2f, R * 0.7f, 0.5f, inner);
    }
    for (float d : {-1.0f, 1.0f}) Circle(c.img, c.cx + d * R * 1.7f, cy + R * 0.6f, R * 0.22f, S(p.glow));  // orbiting sparks
    FaceSpec f = RandomFace(c, cy - R * 0.05f, R * 0.38f, c.L(0.05f), cy + R * 0.45f, R * 0.3f);
    // A glowing eye is replaced by the angry one before the face is painted, so neither the shard
    // nor the flame ends up with EyeGlow.
    if (f.eye == EyeGlow) f.eye = EyeAngry;
    Face(c, f);
    c.Head(cy - R * 0.5f, R);
    c.Body(cy, R * 1.1f, R);
}

// -------------------------------------------------------------- eye beasts

namespace {

// Builds one eye from the white up: white, iris, slit pupil, highlight and, if asked for, the lid.
// er is the half width; the height is 0.82 of it. It paints to c.img alone, so whatever flesh it
// sits on has to be there already.
void Eyeball(Ctx& c, float x, float y, float er, bool lid) {
    const Pal& p = c.pal;
    Style sc = S({p.outline, Hex(0xD8D0DC), p.white, p.white, p.white});
    sc.t1 = -0.3f;
    Ellipse(c.img, x, y, er, er * 0.82f, sc);
    Circle(c.img, x, y + er * 0.05f, er * 0.5f, S(MakeRampHsv(c.traits.glowHue, 0.8f, 0.85f), false));
    // The pupil is at least 1 pixel to each side, so that it stays visible in the small extra
    // eyes, where 0.14 er drops below that.
    EllipseFlat(c.img, x, y + er * 0.05f, std::max(1.0f, er * 0.14f), er * 0.42f, p.pupil);
    Dot(c.img, int(x - er * 0.3f), int(y - er * 0.3f), Hex(0xFFFFFF));
    // The highlight becomes two pixels wide only when the eye is large enough to carry it.
    if (er > 3) Dot(c.img, int(x - er * 0.3f) + 1, int(y - er * 0.3f), Hex(0xFFFFFF));
    if (!lid) return;
    // The lid is the upper part of the same ellipse as the white, so it can't stick out beyond the
    // eye. Its box ends at y because no part of the lid reaches the lower half.
    PaintShape(
        c.img, int(x - er - 1), int(y - er - 1), int(x + er + 1), int(y),
        [&](float px, float py, float& u, float& v) {
            u = (px - x) / er;
            v = (py - y) / (er * 0.82f);
            // The lid's edge lies at v = -0.55 in the middle and comes down towards -0.3 at the
            // sides, so it arches over the iris.
            float l = -0.55f + 0.25f * u * u;
            return u * u + v * v <= 1 && v < l;
        },
        S(p.body));
}

}  // namespace

void EyeBeast(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    using namespace form::eye;
    const int fm = c.Form();
    // Rolled before the form is known, though the named forms use fixed sizes. Moving it below the
    // switch would change the sequence they leave behind.
    float R = c.L(r.Range(0.2f, 0.24f)) * (c.Big() ? 1.15f : 1.0f);
    float cy = c.Y(0.46f);
    switch (fm) {
        case Stalk: {
            GroundShadow(c, c.L(0.28f));
            Ramp mud = MakeRampHsv(c.traits.hue + 40, c.traits.sat * 0.6f, c.traits.val * 0.6f);
            // Two small stalks at the sides (the mirror makes the right one).
            Curve(c.img, {c.cx - c.L(0.12f), c.gy - c.L(0.06f)}, {c.cx - c.L(0.22f), c.Y(0.2f)}, {c.cx - c.L(0.3f), c.Y(0.42f)}, c.L(0.03f), c.L(0.02f), S(p.body));
            Eyeball(c, c.cx - c.L(0.3f), c.Y(0.46f), c.L(0.07f), false);
            // The mound is painted over the root of the small stalk, while the main stalk that
            // follows stands in front of the mound.
            Ellipse(c.img, c.cx, c.gy - c.L(0.06f), c.L(0.28f), c.L(0.08f), S(mud));
            Capsule(c.img, c.cx, c.gy - c.L(0.08f), c.cx, c.Y(0.6f), c.L(0.06f), c.L(0.05f), S(p.body));
            float ey = c.Y(0.74f), er = c.L(0.17f);
            // The flesh is larger than the eyeball set into it, 1.15 er against 0.85 er, and what
            // remains showing forms the socket.
            Ellipse(c.img, c.cx, ey, er * 1.15f, er * 1.05f, S(p.body));
            Eyeball(c, c.cx, ey, er * 0.85f, true);
            c.Head(ey, er);
            c.Body(c.Y(0.3f), c.L(0.1f), c.L(0.25f));
            return;
        }
        case Maw: {
            GroundShadow(c, c.L(0.3f));
            float mrx = c.L(0.33f), mry = c.L(0.29f), my = c.Y(0.04f) - mry;
            for (float d : {-1.0f, 1.0f}) Ellipse(c.img, c.cx + d * mrx * 0.55f, c.gy - c.L(0.04f), c.L(0.1f), c.L(0.05f), S(p.body));
            Ellipse(c.img, c.cx, my, mrx, mry, S(p.body));
            // A mouth that is most of the creature, teeth all round.
            float oy = my + mry * 0.2f, orx = mrx * 0.78f, ory = mry * 0.55f;
            EllipseFlat(c.img, c.cx, oy, orx, ory, p.outline);
            // One pixel smaller each way than the dark ellipse below it, which leaves that one
            // showing as an outline.
            EllipseFlat(c.img, c.cx, oy, orx - 1, ory - 1, p.mouth);
            EllipseFlat(c.img, c.cx, oy + ory * 0.5f, orx * 0.45f, ory * 0.3f, p.tongue);
            for (int i = 0; i < 7; ++i) {
                // Seven teeth from -0.85 orx in steps of 0.283 orx; the fourth falls on the centre
                // and the last near +0.85, so the row is symmetric.
                float x = c.cx - orx * 0.85f + i * orx * 0.283f;
                // Follows the mouth's ellipse, so each tooth is rooted on its rim. At 0.85 orx the
                // rim is 0.53 ory from the middle. The max keeps the root from being taken of a
                // negative number if a tooth is ever placed outside the mouth.
                float topY = oy - ory * std::sqrt(std::max(0.0f, 1 - std::pow((x - c.cx) / orx, 2.0f)));
                float botY = oy + ory * std::sqrt(std::max(0.0f, 1 - std::pow((x - c.cx) / orx, 2.0f)));
                PolyFlat(c.img, {{x - c.L(0.03f), topY}, {x + c.L(0.03f), topY}, {x, topY + c.L(0.08f)}}, p.white);
                PolyFlat(c.img, {{x - c.L(0.025f), botY}, {x + c.L(0.025f), botY}, {x, botY - c.L(0.06f)}}, p.white);
            }
            // The middle eye is larger than its neighbours and sits L(0.02) higher.
            for (int i = 0; i < 3; ++i) Eye(c, c.cx + (i - 1) * mrx * 0.35f, my - mry * 0.62f - (i == 1 ? c.L(0.02f) : 0), c.L(i == 1 ? 0.045f : 0.035f), EyeGlow, i == 0);
            c.Head(my - mry * 0.5f, mrx * 0.5f);
            c.Body(my, mrx, mry);
            return;
        }
        case Cluster: {
            GroundShadow(c, c.L(0.28f));
            for (int i = 0; i < 3; ++i)
                Curve(c.img, {c.cx - c.L(0.05f + 0.1f * i), c.Y(0.2f)}, {c.cx - c.L(0.1f + 0.12f * i), c.Y(0.05f)}, {c.cx - c.L(0.14f + 0.12f * i), c.gy - c.L(0.01f)}, c.L(0.04f), c.L(0.015f), S(p.extra));
            float bry = c.L(0.28f), brx = c.L(0.32f), by = c.Y(0.44f);
            Ellipse(c.img, c.cx, by, brx, bry, S(p.body));
            Eyeball(c, c.cx, by - bry * 0.05f, c.L(0.11f), true);
            // Each row holds x in length units, y as a share of the body's half height, and the
            // eye's radius. All lie left of the centre and the mirror doubles them.
            const float eyes[4][3] = {{-0.2f, -0.5f, 0.06f}, {-0.22f, 0.3f, 0.065f}, {-0.05f, -0.85f, 0.05f}, {-0.07f, 0.7f, 0.045f}};
            for (auto& e : eyes) Eyeball(c, c.cx + c.L(e[0]), by + bry * e[1], c.L(e[2]), false);
            c.Head(by, brx * 0.6f);
            c.Body(by, brx, bry);
            return;
        }
        case Tyrant: {
            GroundShadow(c, c.L(0.2f));
            float ty = c.Y(0.42f), tr = c.L(0.24f);
            for (int i = 0; i < 3; ++i) {  // eye stalks from the crown of the head
                // The stalks fan to the left from near the top: 0.3, 0.72 and 1.14 radians away
                // from straight up. They run from 0.7 to 1.9 times the body's radius, and the body
                // painted later covers their inner ends.
                float a = -kPi / 2 - 0.3f - i * 0.42f;
                P2 s0{c.cx + std::cos(a) * tr * 0.7f, ty + std::sin(a) * tr * 0.7f};
                P2 e{c.cx + std::cos(a) * tr * 1.9f, ty + std::sin(a) * tr * 1.9f - c.L(0.04f)};
                Curve(c.img, s0, {(s0.x + e.x) / 2 + c.L(0.04f), (s0.y + e.y) / 2 - c.L(0.02f)}, e, c.L(0.025f), c.L(0.02f), S(p.body));
                Eyeball(c, e.x, e.y, c.L(0.045f), false);
            }
            Style st = S(p.body);
            st.shine = true;
            Circle(c.img, c.cx, ty, tr, st);
            Eyeball(c, c.cx, ty - tr * 0.2f, tr * 0.5f, true);
            Mouth(c, c.cx, ty + tr * 0.5f, tr * 0.45f, MouthTeeth);
            c.Head(ty, tr);
            c.Body(ty, tr, tr);
            return;
        }
        default: break;
    }
    GroundShadow(c, R * 0.9f);
    int nt = r.Int(2, 3);  // tentacles underneath
    for (int i = 0; i < nt; ++i)
        for (float d : {-1.0f, 1.0f}) {
            // Tentacles start at 0.2, 0.5 and, if there is a third pair, 0.8 R from the centre.
            // The outer ones spread wider and end higher. Body and eye are painted after them.
            float sx = c.cx + d * R * (0.2f + 0.3f * i);
            float ex = sx + d * c.L(0.06f + 0.05f * i), ey = c.gy - c.L(0.02f + 0.04f * i);
            Curve(c.img, {sx, cy + R * 0.6f}, {sx + d * c.L(0.12f), (cy + ey) / 2 + c.L(0.05f)}, {ex, ey}, R * 0.2f, 0.8f, S(p.extra));
        }
    if (c.OwnHorns()) {
        int ns = r.Int(2, 3);  // spikes on top
        for (int i = 0; i < ns; ++i)
            for (float d : {-1.0f, 1.0f}) {
                float a = -kPi / 2 + d * (0.35f + 0.4f * i);
                float bx = c.cx + std::cos(a) * R * 0.9f, by = cy + std::sin(a) * R * 0.9f;
                // The base corners lie 0.18 R to either side, at right angles to the spike's
                // direction, and the tip is 0.55 R further out, at 1.45 R from the centre. The
                // base at 0.9 R is then covered by the body.
                Polygon(c.img, {{bx - std::sin(a) * R * 0.18f, by + std::cos(a) * R * 0.18f}, {bx + std::cos(a) * R * 0.55f, by + std::sin(a) * R * 0.55f},
                                {bx + std::sin(a) * R * 0.18f, by - std::cos(a) * R * 0.18f}}, S(p.accent));
            }
    }
    Ellipse(c.img, c.cx, cy, R, R * 0.95f, S(p.body));
    Eyeball(c, c.cx, cy, R * 0.62f, true);
    Mouth(c, c.cx, cy + R * 0.72f, R * 0.3f, MouthTeeth);
    c.Head(cy, R);
    c.Body(cy, R, R * 0.95f);
}

// ------------------------------------------------------------------- armour

void Armor(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    // A big armour keeps 0.7 of the trait's saturation and a small one 0.35, so the larger suit
    // shows its hue more strongly.
    Ramp plate = c.Big() ? MakeRampHsv(c.traits.hue, c.traits.sat * 0.7f, 0.7f, 1.2f) : MakeRampHsv(c.traits.hue, c.traits.sat * 0.35f, 0.72f, 1.3f);
    Ramp trim = MakeRampHsv(c.traits.accentHue, 0.65f, 0.85f);
    using namespace form::armor;
    const int fm = c.Form();
    GroundShadow(c, c.L(0.22f));
    // Heavy and King have fixed builds and return before the first direct roll; the rolls below
    // shape the ordinary knight.
    if (fm == Heavy) {
        for (float d : {-1.0f, 1.0f}) {
            RoundRect(c.img, c.cx + d * c.L(0.12f) - c.L(0.08f), c.Y(0.3f), c.L(0.16f), c.L(0.27f), 3 * c.s, S(plate));
            RoundRect(c.img, c.cx + d * c.L(0.13f) - c.L(0.1f), c.gy - c.L(0.07f), c.L(0.2f), c.L(0.07f), 2 * c.s, S(plate));
        }
        Ellipse(c.img, c.cx, c.Y(0.48f), c.L(0.24f), c.L(0.22f), S(plate));
        c.img.FillRect(int(c.cx - c.L(0.22f)), int(c.Y(0.34f)), int(c.L(0.44f)), std::max(1, int(c.L(0.04f))), trim.base);
        for (float d : {-1.0f, 1.0f}) {  // great pauldrons and gauntlets
            Capsule(c.img, c.cx + d * c.L(0.27f), c.Y(0.6f), c.cx + d * c.L(0.33f), c.Y(0.36f), c.L(0.07f), c.L(0.07f), S(plate));
            RoundRect(c.img, c.cx + d * c.L(0.33f) - c.L(0.08f), c.Y(0.38f), c.L(0.16f), c.L(0.14f), 3 * c.s, S(plate));
            // The pauldron is painted after the arm and hides its upper end. The spikes come next,
            // with their bases on the pauldron.
            Ellipse(c.img, c.cx + d * c.L(0.25f), c.Y(0.64f), c.L(0.15f), c.L(0.11f), S(plate));
            for (int k = 0; k < 2; ++k)
                Polygon(c.img, {{c.cx + d * c.L(0.2f + 0.08f * k), c.Y(0.72f)}, {c.cx + d * c.L(0.23f + 0.08f * k), c.Y(0.82f)}, {c.cx + d * c.L(0.26f + 0.08f * k), c.Y(0.71f)}}, S(trim));
        }
        float hw = c.L(0.2f), hh = c.L(0.18f), hy = c.Y(0.84f);
        RoundRect(c.img, c.cx - hw / 2, hy, hw, hh, 3 * c.s, S(plate));
        c.img.FillRect(int(c.cx - c.L(0.015f)), int(hy + hh * 0.2f), std::max(1, int(c.L(0.03f))), int(hh * 0.6f), p.pupil);
        // Together with the upright slit above, this forms a cross-shaped visor. It begins at 0.4
        // hh and the eye dots are set at 0.45 hh so that they fall inside it.
        c.img.FillRect(int(c.cx - hw * 0.38f), int(hy + hh * 0.4f), int(hw * 0.76f), std::max(2, int(c.L(0.035f))), p.pupil);
        for (float d : {-1.0f, 1.0f}) Dot(c.img, int(c.cx + d * hw * 0.22f), int(hy + hh * 0.45f), p.glow.light);
        c.Head(hy + hh * 0.5f, hw * 0.5f);
        c.Body(c.Y(0.48f), c.L(0.24f), c.L(0.22f));
        return;
    }
    if (fm == King) {
        // Long royal robe and an ermine mantle; a hollow helm under a great crown.
        Polygon(c.img, {{c.cx - c.L(0.16f), c.Y(0.64f)}, {c.cx + c.L(0.16f), c.Y(0.64f)}, {c.cx + c.L(0.32f), c.gy - c.L(0.01f)}, {c.cx - c.L(0.32f), c.gy - c.L(0.01f)}}, S(p.extra));
        c.img.FillRect(int(c.cx - c.L(0.05f)), int(c.Y(0.5f)), int(c.L(0.1f)), int(c.L(0.49f)), trim.base);
        // The sword held point down in front, both hands on the hilt.
        Polygon(c.img, {{c.cx - c.L(0.03f), c.Y(0.42f)}, {c.cx + c.L(0.03f), c.Y(0.42f)}, {c.cx + c.L(0.03f), c.gy - c.L(0.06f)}, {c.cx, c.gy - c.L(0.01f)}, {c.cx - c.L(0.03f), c.gy - c.L(0.06f)}}, S(p.metal));
        RoundRect(c.img, c.cx - c.L(0.1f), c.Y(0.45f), c.L(0.2f), c.L(0.035f), c.s, S(trim));
        for (float d : {-1.0f, 1.0f})
            Capsule(c.img, c.cx + d * c.L(0.22f), c.Y(0.6f), c.cx + d * c.L(0.05f), c.Y(0.5f), c.L(0.05f), c.L(0.045f), S(plate));
        Ramp ermine = MakeRampHsv(40, 0.08f, 0.95f);
        Ellipse(c.img, c.cx, c.Y(0.63f), c.L(0.3f), c.L(0.08f), S(ermine));
        for (int i = 0; i < 4; ++i) Dot(c.img, int(c.cx - c.L(0.25f) + i * c.L(0.07f)), int(c.Y(0.62f)), p.pupil);
        // The hands are painted once more after sword, arms and mantle, so that they lie on top of
        // the hilt.
        for (float d : {-1.0f, 1.0f}) Circle(c.img, c.cx + d * c.L(0.04f), c.Y(0.5f), c.L(0.045f), S(plate));
        {  // one head in the middle, or the left of two (the mirror makes the right)
            // With two heads, the left one is moved out by L(0.13). Half a helm is L(0.09), so it
            // ends L(0.04) short of the centre and the mirrored pair stays L(0.08) apart.
            float x = c.cx - (c.Has(kTwoHeads) ? c.L(0.13f) : 0.0f), hw = c.L(0.18f), hh = c.L(0.17f), hy = c.Y(0.84f);
            RoundRect(c.img, x - hw / 2, hy, hw, hh, 5 * c.s, S(plate));
            EllipseFlat(c.img, x, hy + hh * 0.55f, hw * 0.32f, hh * 0.28f, p.pupil);
            for (float d : {-1.0f, 1.0f}) {
                Glow(c.back, x + d * hw * 0.14f, hy + hh * 0.5f, c.L(0.05f), WithAlpha(p.glow.light, 120), 1.0f, 2);
                Dot(c.img, int(x + d * hw * 0.14f), int(hy + hh * 0.5f), p.glow.light);
            }
            Ramp gold = MakeRampHsv(45, 0.8f, 0.95f);
            float w = hw * 0.65f, h = c.L(0.13f), y = hy + c.L(0.02f);
            // Seven corners: the sides lean out to 1.15 w at height h, the valleys lie at 0.55 h
            // and the middle point is the tallest at 1.25 h.
            Polygon(c.img, {{x - w, y}, {x - w * 1.15f, y - h}, {x - w * 0.5f, y - h * 0.55f}, {x, y - h * 1.25f}, {x + w * 0.5f, y - h * 0.55f}, {x + w * 1.15f, y - h}, {x + w, y}}, S(gold));
            Gem(c, x, y - h * 0.35f, std::max(1.0f, c.L(0.025f)), c.traits.accentHue);
        }
        c.Head(c.Y(0.76f), c.L(0.12f));
        c.Body(c.Y(0.4f), c.L(0.25f), c.L(0.3f));
        return;
    }
    // The chance comes first so that big suits use up the roll as well and the sequence stays in
    // step.
    bool cape = r.Chance(0.5f) || c.Big();
    if (cape)
        Polygon(c.img, {{c.cx - c.L(0.16f), c.Y(0.66f)}, {c.cx + c.L(0.16f), c.Y(0.66f)}, {c.cx + c.L(0.3f), c.gy - c.L(0.02f)},
                        {c.cx - c.L(0.3f), c.gy - c.L(0.02f)}}, S(p.extra));
    for (float d : {-1.0f, 1.0f}) {
        RoundRect(c.img, c.cx + d * c.L(0.09f) - c.L(0.06f), c.Y(0.3f), c.L(0.12f), c.L(0.27f), 2 * c.s, S(plate));
        RoundRect(c.img, c.cx + d * c.L(0.1f) - c.L(0.075f), c.gy - c.L(0.06f), c.L(0.15f), c.L(0.06f), 2 * c.s, S(plate));
    }
    Polygon(c.img, {{c.cx - c.L(0.17f), c.Y(0.4f)}, {c.cx + c.L(0.17f), c.Y(0.4f)}, {c.cx + c.L(0.2f), c.Y(0.27f)}, {c.cx - c.L(0.2f), c.Y(0.27f)}}, S(plate));
    // The breastplate ends at about 0.39 above the ground, just below the skirt's upper edge at
    // 0.4, and is painted later, so the two join.
    RoundRect(c.img, c.cx - c.L(0.17f), c.Y(0.66f), c.L(0.34f), c.L(0.27f), 4 * c.s, S(plate));
    Line(c.img, int(c.cx), int(c.Y(0.64f)), int(c.cx), int(c.Y(0.42f)), plate.line);
    c.img.FillRect(int(c.cx - c.L(0.17f)), int(c.Y(0.42f)), int(c.L(0.34f)), std::max(1, int(c.L(0.03f))), trim.base);
    // This one roll decides the whole pose: a sword in front with both hands on it, or hands at
    // the sides and a shield on the chest. The arms and the shield test below rely on the same
    // flag.
    bool sword = r.Chance(0.6f);  // the great sword planted in front, both hands on the pommel
    if (sword) {
        Polygon(c.img, {{c.cx - c.L(0.035f), c.Y(0.46f)}, {c.cx + c.L(0.035f), c.Y(0.46f)}, {c.cx + c.L(0.035f), c.gy - c.L(0.05f)},
                        {c.cx, c.gy}, {c.cx - c.L(0.035f), c.gy - c.L(0.05f)}}, S(p.metal));
        RoundRect(c.img, c.cx - c.L(0.12f), c.Y(0.5f), c.L(0.24f), c.L(0.04f), c.s, S(trim));
        RoundRect(c.img, c.cx - c.L(0.025f), c.Y(0.6f), c.L(0.05f), c.L(0.1f), c.s, S(MakeRampHsv(25, 0.5f, 0.5f)));
    }
    for (float d : {-1.0f, 1.0f}) {
        float sx = c.cx + d * c.L(0.2f);
        // With the sword both hands meet L(0.04) from the centre at 0.58, on the grip that spans
        // 0.6 to 0.5. Without it they hang just outside the shoulders at 0.38.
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
    float hw = c.L(0.2f), hh = c.L(0.19f), hy = c.Y(0.86f);  // helmet with visor
    RoundRect(c.img, c.cx - hw / 2, hy, hw, hh, 5 * c.s, S(plate));
    c.img.FillRect(int(c.cx - hw * 0.38f), int(hy + hh * 0.42f), int(hw * 0.76f), std::max(2, int(c.L(0.04f))), p.pupil);
    for (float d : {-1.0f, 1.0f}) {
        Glow(c.back, c.cx + d * hw * 0.2f, hy + hh * 0.48f, c.L(0.06f), WithAlpha(p.glow.light, 120), 1.0f, 2);
        Dot(c.img, int(c.cx + d * hw * 0.2f), int(hy + hh * 0.45f), p.glow.light);
        // A second dot makes each eye two pixels wide.
        Dot(c.img, int(c.cx + d * hw * 0.2f) + 1, int(hy + hh * 0.45f), p.glow.light);
    }
    c.Head(hy + hh * 0.5f, hw * 0.5f);
    c.Body(c.Y(0.5f), c.L(0.2f), c.L(0.2f));
    c.at.shoulder = c.Y(0.62f);
    // Everything the suit must have, measures included, is done before this point. Only the
    // optional crest follows, so new mandatory parts belong above.
    if (!c.OwnHorns()) return;
    // 0 gives a plume and 1 gives horns. 2 leaves the helm bare, except on a big suit, which gets
    // horns for it too.
    int crest = r.Int(0, 2);
    if (crest == 0) Capsule(c.img, c.cx, hy, c.cx, hy - c.L(0.1f), c.L(0.03f), c.L(0.05f), S(p.extra));
    else if (crest == 1 || c.Big()) HornPair(c, c.img, c.cx - hw * 0.4f, hy + hh * 0.3f, c.L(0.14f), trim, Horns::Curved);
}

// --------------------------------------------------------------------- imps

void Imp(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    using namespace form::imp;
    const int fm = c.Form();
    Ramp wing = MakeRampHsv(c.traits.hue + 200, 0.45f, 0.4f);
    if (fm == Gargoyle) {
        Ramp stone = MakeRampHsv(c.traits.hue, c.traits.sat * 0.3f, c.traits.val * 0.85f);
        GroundShadow(c, c.L(0.3f));
        // The form's own wings are painted only when the plan has none.
        if (c.plan.wings == Wings::None) {  // folded wings rising behind the shoulders
            Polygon(c.img, {{c.cx - c.L(0.1f), c.Y(0.5f)}, {c.cx - c.L(0.34f), c.Y(0.96f)}, {c.cx - c.L(0.36f), c.Y(0.6f)}, {c.cx - c.L(0.28f), c.Y(0.36f)}}, S(wing));
            Line(c.img, int(c.cx - c.L(0.14f)), int(c.Y(0.5f)), int(c.cx - c.L(0.34f)), int(c.Y(0.94f)), wing.line);
        }
        for (float d : {-1.0f, 1.0f}) {  // crouching: knees out wide, hands on the ground between
            Circle(c.img, c.cx + d * c.L(0.24f), c.Y(0.2f), c.L(0.09f), S(stone));
            Ellipse(c.img, c.cx + d * c.L(0.27f), c.gy - c.L(0.04f), c.L(0.08f), c.L(0.045f), S(stone));
        }
        Ellipse(c.img, c.cx, c.Y(0.3f), c.L(0.2f), c.L(0.16f), S(stone));
        // The arms follow the body so that they stand in front of it, with the hands between the
        // wide knees.
        for (float d : {-1.0f, 1.0f}) {
            Capsule(c.img, c.cx + d * c.L(0.15f), c.Y(0.38f), c.cx + d * c.L(0.1f), c.gy - c.L(0.05f), c.L(0.04f), c.L(0.04f), S(stone));
            Ellipse(c.img, c.cx + d * c.L(0.1f), c.gy - c.L(0.035f), c.L(0.05f), c.L(0.035f), S(stone));
        }
        float hR = c.L(0.14f), hy = c.Y(0.52f);
        for (float d : {-1.0f, 1.0f})
            Polygon(c.img, {{c.cx + d * hR * 0.8f, hy - hR * 0.3f}, {c.cx + d * hR * 1.9f, hy - hR * 0.9f}, {c.cx + d * hR * 0.85f, hy + hR * 0.25f}}, S(stone));
        Ellipse(c.img, c.cx, hy, hR * 1.05f, hR, S(stone));
        if (c.OwnHorns()) HornPair(c, c.img, c.cx - hR * 0.5f, hy - hR * 0.7f, c.L(0.1f), p.bone, Horns::Curved);
        // The gargoyle's face is fixed to glowing eyes and fangs and is not rolled.
        FaceSpec f{hy - hR * 0.05f, hR * 0.42f, c.L(0.04f), hy + hR * 0.42f, hR * 0.45f, EyeGlow, MouthFangs};
        Face(c, f);
        c.Head(hy, hR);
        c.Body(c.Y(0.3f), c.L(0.2f), c.L(0.16f));
        c.at.shoulder = c.Y(0.42f);
        return;
    }
    const bool demon = fm == Demon, sprite = fm == Sprite;
    // k scales widths and limb thickness for the three builds, while heights are mostly chosen by
    // form. A demon is 1.25 times as stout and a sprite 0.8 times.
    const float k = demon ? 1.25f : sprite ? 0.8f : 1.0f;
    GroundShadow(c, c.L(0.16f) * k);
    // The demon's head is rolled from the same range and then cut to 0.85, giving about 0.13 to
    // 0.15, so it looks small on the broad torso.
    float hR = c.L(r.Range(0.15f, 0.18f)) * (demon ? 0.85f : 1.0f), hy = c.Y(demon ? 0.7f : sprite ? 0.62f : 0.6f);
    if (c.plan.wings == Wings::None) {
        if (sprite) {
            Style st = S(MakeRampHsv(c.traits.glowHue, 0.3f, 0.95f));
            st.shine = true;
            Polygon(c.img, Oval(c.cx - c.L(0.22f), c.Y(0.6f), c.L(0.2f), c.L(0.09f), 0.7f), st);
            Polygon(c.img, Oval(c.cx - c.L(0.18f), c.Y(0.36f), c.L(0.13f), c.L(0.06f), -0.5f), st);
        } else if (demon) {
            MembraneWing(c, c.img, c.cx - c.L(0.1f), c.Y(0.58f), c.L(0.48f), c.L(0.34f), -1, wing);
        } else {
            float sx = c.cx - c.L(0.08f), sy = c.Y(0.42f);
            Polygon(c.img, {{sx, sy}, {c.cx - c.L(0.3f), c.Y(0.7f)}, {c.cx - c.L(0.42f), c.Y(0.62f)}, {c.cx - c.L(0.34f), c.Y(0.5f)},
                            {c.cx - c.L(0.36f), c.Y(0.38f)}, {c.cx - c.L(0.24f), c.Y(0.4f)}, {c.cx - c.L(0.2f), c.Y(0.28f)}}, S(wing));
        }
    }
    if (!sprite) Curve(c.img, {c.cx, c.Y(0.22f)}, {c.cx + c.L(0.3f), c.Y(0.2f)}, {c.cx + c.L(0.28f), c.Y(0.45f)}, c.L(0.02f), c.L(0.015f), S(p.body));
    for (float d : {-1.0f, 1.0f}) {
        Capsule(c.img, c.cx + d * c.L(0.05f) * k, c.Y(0.25f), c.cx + d * c.L(0.08f) * k, c.gy - c.L(0.03f), c.L(0.035f) * k, c.L(0.03f) * k, S(p.body));
        Ellipse(c.img, c.cx + d * c.L(0.09f) * k, c.gy - c.L(0.025f), c.L(0.05f) * k, c.L(0.03f), S(demon ? MakeRamp(p.pupil) : p.body));
    }
    if (demon) {  // a broad torso
        Polygon(c.img, {{c.cx - c.L(0.22f), c.Y(0.58f)}, {c.cx + c.L(0.22f), c.Y(0.58f)}, {c.cx + c.L(0.1f), c.Y(0.22f)}, {c.cx - c.L(0.1f), c.Y(0.22f)}}, S(p.body));
        for (int i = 0; i < 2; ++i) Line(c.img, int(c.cx - c.L(0.08f)), int(c.Y(0.45f - 0.08f * i)), int(c.cx), int(c.Y(0.44f - 0.08f * i)), p.body.line);
    } else {
        Ellipse(c.img, c.cx, c.Y(0.32f), c.L(0.12f) * k, c.L(0.12f), S(p.body));
        Ellipse(c.img, c.cx, c.Y(0.3f), c.L(0.07f) * k, c.L(0.08f), S(p.belly, false));
    }
    for (float d : {-1.0f, 1.0f}) {
        float sx = c.cx + d * c.L(demon ? 0.2f : 0.1f), sy = c.Y(demon ? 0.54f : 0.4f);
        float hx = c.cx + d * c.L(demon ? 0.3f : 0.19f), hyy = c.Y(demon ? 0.34f : 0.28f);
        // The upper end is scaled by k twice and the hand's end once, so a demon's arm is thick at
        // the shoulder, 1.56 times against 1.25, and a sprite's is thinnest there, 0.64 against
        // 0.8.
        Capsule(c.img, sx, sy, hx, hyy, c.L(0.03f) * k * k, c.L(0.03f) * k, S(p.body));
        Circle(c.img, hx, hyy, c.L(0.035f) * k, S(p.body));
        // Pointed ears.
        Polygon(c.img, {{c.cx + d * hR * 0.8f, hy - hR * 0.3f}, {c.cx + d * hR * 1.7f, hy - hR * 0.6f}, {c.cx + d * hR * 0.85f, hy + hR * 0.25f}}, S(p.body));
    }
    if (sprite)
        for (float d : {-1.0f, 1.0f})
            Curve(c.img, {c.cx + d * hR * 0.3f, hy - hR * 0.8f}, {c.cx + d * hR * 0.5f, hy - hR * 1.6f}, {c.cx + d * hR * 1.1f, hy - hR * 1.9f}, c.L(0.012f), c.L(0.01f), S(p.glow));
    // The head is painted after ears and antennae and covers their roots. Horns and face have to
    // come later still.
    Ellipse(c.img, c.cx, hy, hR * 1.05f, hR, S(p.body));
    // The horn shape is rolled only when horns are drawn, so an imp with horns uses one more value
    // before the eye roll below.
    if (c.OwnHorns() && !sprite) HornPair(c, c.img, c.cx - hR * 0.5f, hy - hR * 0.7f, c.L(c.Big() || demon ? 0.16f : 0.1f), p.bone, r.Int(0, 1) ? Horns::Straight : Horns::Curved);
    FaceSpec f{hy - hR * 0.05f, hR * 0.42f, c.L(0.042f), hy + hR * 0.42f, hR * 0.45f, EyeAngry, MouthTeeth};
    // A sprite always gets the cute face and skips the roll; the others swap angry eyes for
    // glowing ones with a chance of 0.4.
    if (sprite) f.eye = EyeCute, f.mouth = MouthSmile;
    else if (r.Chance(0.4f)) f.eye = EyeGlow;
    Face(c, f);
    c.Head(hy, hR);
    c.Body(c.Y(demon ? 0.4f : 0.32f), c.L(0.12f) * k, c.L(0.14f));
    c.at.shoulder = c.Y(demon ? 0.55f : 0.42f);
}

// ------------------------------------------------------------------- robots

void Robot(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    Ramp steel = MakeRampHsv(c.traits.hue, c.traits.sat * 0.35f, 0.7f, 1.25f);
    Ramp paint = p.body;
    using namespace form::robot;
    const int fm = c.Form();
    // Drone, Titan and Sentinel are fixed builds that return early. Tank and the plain robot share
    // the rest and differ in legs and body.
    if (fm == Drone) {
        float cy = c.Y(0.52f), R = c.L(0.2f);
        GroundShadow(c, c.L(0.16f));
        Capsule(c.img, c.cx, cy - R, c.cx, cy - R - c.L(0.12f), c.L(0.02f), c.L(0.02f), S(steel));
        Ellipse(c.img, c.cx, cy - R - c.L(0.13f), c.L(0.42f), c.L(0.03f), S(paint));
        Circle(c.img, c.cx, cy - R - c.L(0.13f), c.L(0.035f), S(steel));
        for (float d : {-1.0f, 1.0f}) {  // claw arms below
            // The claw's two curved prongs both start at this arm end, one bending outward and one
            // inward.
            float ex = c.cx + d * c.L(0.2f), ey = cy + R + c.L(0.12f);
            Capsule(c.img, c.cx + d * R * 0.6f, cy + R * 0.6f, ex, ey, c.L(0.025f), c.L(0.025f), S(steel));
            Curve(c.img, {ex, ey}, {ex + d * c.L(0.06f), ey + c.L(0.04f)}, {ex + d * c.L(0.02f), ey + c.L(0.1f)}, c.L(0.02f), c.L(0.01f), S(paint));
            Curve(c.img, {ex, ey}, {ex - d * c.L(0.05f), ey + c.L(0.04f)}, {ex - d * c.L(0.02f), ey + c.L(0.1f)}, c.L(0.02f), c.L(0.01f), S(paint));
        }
        Style st = S(paint);
        st.shine = true;
        Circle(c.img, c.cx, cy, R, st);
        c.img.FillRect(int(c.cx - R), int(cy + R * 0.2f), int(2 * R), std::max(1, int(c.L(0.03f))), steel.line);
        // The lens is built as rings of 0.5, 0.3 and 0.12 R on one centre, each painted over the
        // last.
        Circle(c.img, c.cx, cy - R * 0.1f, R * 0.5f, S(steel));
        Glow(c.back, c.cx, cy - R * 0.1f, R, WithAlpha(p.glow.light, 110), 1.0f, 3);
        Circle(c.img, c.cx, cy - R * 0.1f, R * 0.3f, S(p.glow));
        DiscFlat(c.img, c.cx, cy - R * 0.1f, R * 0.12f, p.pupil);
        c.Head(cy, R);
        c.Body(cy, R, R);
        return;
    }
    if (fm == Titan) {
        GroundShadow(c, c.L(0.32f));
        for (float d : {-1.0f, 1.0f}) RoundRect(c.img, c.cx + d * c.L(0.12f) - c.L(0.08f), c.Y(0.22f), c.L(0.16f), c.L(0.21f), 2 * c.s, S(steel));
        RoundRect(c.img, c.cx - c.L(0.26f), c.Y(0.72f), c.L(0.52f), c.L(0.5f), 4 * c.s, S(paint));
        for (int i = 0; i < 3; ++i) c.img.FillRect(int(c.cx - c.L(0.12f)), int(c.Y(0.44f - 0.05f * i)), int(c.L(0.24f)), std::max(1, int(c.L(0.025f))), p.glow.light);
        Glow(c.back, c.cx, c.Y(0.4f), c.L(0.2f), WithAlpha(p.glow.light, 100), 1.0f, 3);
        for (float d : {-1.0f, 1.0f}) {  // arms to the ground, chimneys on the shoulders
            Circle(c.img, c.cx + d * c.L(0.3f), c.Y(0.66f), c.L(0.1f), S(steel));
            Capsule(c.img, c.cx + d * c.L(0.32f), c.Y(0.6f), c.cx + d * c.L(0.36f), c.Y(0.16f), c.L(0.06f), c.L(0.06f), S(steel));
            // The fist runs from 0.2 down to 0.02 above the ground and covers the arm's end at
            // 0.16.
            RoundRect(c.img, c.cx + d * c.L(0.36f) - c.L(0.09f), c.Y(0.2f), c.L(0.18f), c.L(0.18f), 3 * c.s, S(paint));
            // The chimney's foot is at 0.92 - 0.2 = 0.72, exactly the top of the body, so raising
            // the body means raising this as well. The puff of smoke follows and covers its mouth.
            RoundRect(c.img, c.cx + d * c.L(0.2f) - c.L(0.04f), c.Y(0.92f), c.L(0.08f), c.L(0.2f), c.s, S(steel));
            Circle(c.img, c.cx + d * c.L(0.2f), c.Y(0.98f), c.L(0.05f), S(MakeRampHsv(0, 0.0f, 0.75f)));
        }
        float hy = c.Y(0.82f), hw = c.L(0.16f);
        RoundRect(c.img, c.cx - hw / 2, hy, hw, c.L(0.12f), 2 * c.s, S(steel));
        c.img.FillRect(int(c.cx - hw * 0.35f), int(hy + c.L(0.04f)), int(hw * 0.7f), std::max(1, int(c.L(0.03f))), p.glow.light);
        c.Head(hy + c.L(0.06f), hw * 0.6f);
        c.Body(c.Y(0.47f), c.L(0.26f), c.L(0.25f));
        c.at.shoulder = c.Y(0.66f);
        return;
    }
    if (fm == Sentinel) {
        GroundShadow(c, c.L(0.24f));
        for (float d : {-1.0f, 1.0f}) {  // a halberd upright in each hand
            float x = c.cx + d * c.L(0.3f);
            c.img.FillRect(int(x - c.L(0.012f)), int(c.Y(0.95f)), std::max(1, int(c.L(0.025f))), int(c.L(0.94f)), MakeRampHsv(25, 0.5f, 0.5f).base);
            Polygon(c.img, {{x, c.Y(1.06f)}, {x + c.L(0.03f), c.Y(0.94f)}, {x, c.Y(0.86f)}, {x - c.L(0.03f), c.Y(0.94f)}}, S(p.metal));
            // The axe blade points towards the body, hence the minus before d.
            Polygon(c.img, {{x - d * c.L(0.01f), c.Y(0.92f)}, {x - d * c.L(0.09f), c.Y(0.96f)}, {x - d * c.L(0.09f), c.Y(0.82f)}, {x - d * c.L(0.01f), c.Y(0.86f)}}, S(p.metal));
            Capsule(c.img, c.cx + d * c.L(0.14f), c.Y(0.62f), x, c.Y(0.5f), c.L(0.035f), c.L(0.03f), S(steel));
            Circle(c.img, x, c.Y(0.5f), c.L(0.04f), S(paint));
            RoundRect(c.img, c.cx + d * c.L(0.07f) - c.L(0.04f), c.Y(0.3f), c.L(0.08f), c.L(0.28f), c.s, S(steel));
            RoundRect(c.img, c.cx + d * c.L(0.08f) - c.L(0.06f), c.gy - c.L(0.05f), c.L(0.12f), c.L(0.05f), c.s, S(paint));
            Ellipse(c.img, c.cx + d * c.L(0.14f), c.Y(0.64f), c.L(0.09f), c.L(0.06f), S(paint));
        }
        Polygon(c.img, {{c.cx - c.L(0.15f), c.Y(0.68f)}, {c.cx + c.L(0.15f), c.Y(0.68f)}, {c.cx + c.L(0.1f), c.Y(0.3f)}, {c.cx - c.L(0.1f), c.Y(0.3f)}}, S(paint));
        Gem(c, c.cx, c.Y(0.52f), c.L(0.04f), c.traits.glowHue);
        float hy = c.Y(0.8f), hr = c.L(0.1f);
        Capsule(c.img, c.cx, hy - hr, c.cx, hy - hr - c.L(0.08f), c.L(0.04f), c.L(0.015f), S(paint));
        Circle(c.img, c.cx, hy, hr, S(steel));
        c.img.FillRect(int(c.cx - hr * 0.7f), int(hy - hr * 0.1f), int(hr * 1.4f), std::max(2, int(c.L(0.035f))), p.pupil);
        Glow(c.back, c.cx, hy, hr * 1.4f, WithAlpha(p.glow.light, 100), 1.0f, 2);
        DiscFlat(c.img, c.cx, hy + c.L(0.01f), c.L(0.02f), p.glow.light);
        c.Head(hy, hr);
        c.Body(c.Y(0.5f), c.L(0.15f), c.L(0.2f));
        return;
    }
    GroundShadow(c, c.L(0.24f));
    // The tank differs from the plain robot by this flag: treads for legs, a dome for the box, and
    // a body that starts a little lower. Arms, panel and head are all placed from by and follow
    // it.
    const bool treads = fm == Tank;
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
    if (treads) {  // a domed turret body
        Ellipse(c.img, c.cx, by + c.L(0.2f), c.L(0.24f), c.L(0.22f), S(paint));
    } else {
        RoundRect(c.img, c.cx - c.L(0.2f), by, c.L(0.4f), c.L(0.3f), 3 * c.s, S(paint));
    }
    RoundRect(c.img, c.cx - c.L(0.12f), by + c.L(0.06f), c.L(0.24f), c.L(0.14f), 2 * c.s, S(steel));
    for (int i = 0; i < 3; ++i) {
        // The three lamps step through the hue circle by 40 from the glow hue.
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
    // The head is placed by its lower edge, which goes L(0.01) into the top of the body, so the
    // two touch whatever by is. Only the width is rolled.
    float hw = c.L(r.Range(0.24f, 0.3f)), hh = c.L(0.17f), hy = by - hh + c.L(0.01f);
    // The antenna is painted before the head, which hides its foot.
    Capsule(c.img, c.cx, hy, c.cx, hy - c.L(0.1f), c.L(0.012f), c.L(0.012f), S(steel));
    Circle(c.img, c.cx, hy - c.L(0.11f), c.L(0.03f), S(p.glow));
    RoundRect(c.img, c.cx - hw / 2, hy, hw, hh, 3 * c.s, S(steel));
    bool mono = r.Chance(0.5f);
    c.img.FillRect(int(c.cx - hw * 0.4f), int(hy + hh * 0.3f), int(hw * 0.8f), int(hh * 0.38f), p.pupil);
    Glow(c.back, c.cx, hy + hh * 0.5f, hw * 0.6f, WithAlpha(p.glow.light, 100), 1.0f, 3);
    // One wide light in the visor or two narrow ones, by the roll above. The floors of 1 pixel
    // keep them lit at small sizes.
    if (mono) {
        c.img.FillRect(int(c.cx - hw * 0.12f), int(hy + hh * 0.36f), int(hw * 0.24f), std::max(1, int(hh * 0.24f)), p.glow.light);
    } else {
        for (float d : {-1.0f, 1.0f})
            c.img.FillRect(int(c.cx + d * hw * 0.2f - hw * 0.08f), int(hy + hh * 0.36f), std::max(1, int(hw * 0.16f)), std::max(1, int(hh * 0.24f)), p.glow.light);
    }
    c.Head(hy + hh * 0.5f, hw * 0.5f);
    c.Body(by + c.L(0.15f), c.L(0.2f), c.L(0.15f));
}

}  // namespace qv::assetgen::kit
