/*
 * Builds a person from a role and a seed and paints it as small walking frames or as a portrait.
 * MakePerson settles colours, hair style, beard and cape, TintForAttribute can then recolour the
 * clothing, and the drawing functions read the Person without changing it, so a tint has to come
 * before drawing. DrawSheet calls DrawWalker for four directions by three steps, and DrawWalker
 * passes one shared image through the part painters. DrawBust makes similar role choices with its
 * own shapes on a scalable grid. Both depend on paint order, since later shapes cover earlier
 * ones.
 */
#include "People.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Draw.h"

namespace qv::assetgen {

namespace {

// Rows are hue, saturation and value. MakePerson picks rows with Int(0, 4) here and Int(0, 9) for
// kHair, so those bounds must follow the row counts.
const float kSkin[][3] = {{28, 0.30f, 0.98f}, {25, 0.42f, 0.92f}, {22, 0.50f, 0.78f}, {20, 0.55f, 0.60f}, {30, 0.25f, 0.99f}};
const float kHair[][3] = {{30, 0.7f, 0.45f}, {40, 0.75f, 0.9f}, {10, 0.8f, 0.7f}, {0, 0.0f, 0.22f},
                          {210, 0.5f, 0.85f}, {330, 0.45f, 0.9f}, {0, 0.0f, 0.93f}, {120, 0.4f, 0.6f},
                          {270, 0.45f, 0.65f}, {20, 0.6f, 0.3f}};

// Robed roles get a flared gown in Body, legs in the gown's colour in Legs, and a centre stripe in
// DrawBust.
bool Robed(Role r) { return r == Role::Mage || r == Role::Priest || r == Role::Princess || r == Role::Elder; }

}  // namespace

// Rolls a full set of looks first and lets the role overwrite parts of it. The shared draws come
// before the switch, so for one seed the skin and the first hair and cloth colours do not depend
// on the role, and a new draw inside one case leaves the other roles as they were.
Person MakePerson(Role role, uint64_t seed) {
    Rng r(seed);
    Person p;
    p.role = role;
    const float* sk = kSkin[r.Int(0, 4)];
    p.skin = MakeRampHsv(sk[0], sk[1], sk[2], 0.7f);
    const float* hc = kHair[r.Int(0, 9)];
    p.hair = MakeRampHsv(hc[0], hc[1], hc[2]);
    // The second cloth hue sits either near the first (40 degrees off) or roughly opposite it: h1
    // = 100 with a pick of 180 gives 280.
    float h1 = r.Range(0, 360), h2 = h1 + r.Pick(std::vector<float>{150, 180, 210, 40, -40});
    p.cloth = MakeRampHsv(h1, r.Range(0.5f, 0.75f), r.Range(0.55f, 0.85f));
    p.cloth2 = MakeRampHsv(h2, r.Range(0.4f, 0.7f), r.Range(0.45f, 0.8f));
    p.trim = MakeRampHsv(45, 0.7f, 0.92f);
    p.metal = MakeRampHsv(215, 0.1f, 0.78f, 1.2f);
    p.boots = MakeRampHsv(25, 0.5f, 0.38f);
    p.hairStyle = r.Int(0, 4);
    // A first roll that stands for the roles whose case leaves cape alone, such as Mage or Pirate.
    // Knight rolls again at 0.6, and several cases below, default included, clear it.
    p.cape = r.Chance(0.35f);
    switch (role) {
        case Role::Knight: p.cloth = MakeRampHsv(h1, 0.6f, 0.6f); p.cape = r.Chance(0.6f); break;
        case Role::Mage: p.cloth = MakeRampHsv(r.Pick(std::vector<float>{230, 260, 280, 330, 190}), 0.6f, 0.6f); break;
        case Role::Archer: p.cloth = MakeRampHsv(r.Range(90, 140), 0.55f, 0.55f); p.cloth2 = MakeRampHsv(30, 0.5f, 0.5f); break;
        case Role::Thief: p.cloth = MakeRampHsv(r.Range(200, 280), 0.25f, 0.35f); break;
        case Role::Priest: p.cloth = MakeRampHsv(50, 0.06f, 0.96f); p.cloth2 = MakeRampHsv(h1, 0.6f, 0.7f); break;
        case Role::Princess: p.cloth = MakeRampHsv(r.Pick(std::vector<float>{330, 300, 200, 50}), 0.45f, 0.95f); p.hairStyle = 1; break;
        case Role::Ninja: p.cloth = MakeRampHsv(r.Pick(std::vector<float>{230, 0, 270}), 0.35f, 0.3f); break;
        case Role::Pirate: p.cloth = MakeRampHsv(0, 0.6f, 0.6f); p.cloth2 = MakeRampHsv(30, 0.4f, 0.3f); break;
        // Hair style 5 means no hair: HairFront returns at once and DrawBust skips the cap.
        case Role::Monk: p.cloth = MakeRampHsv(30, 0.7f, 0.85f); p.hairStyle = 5; break;
        // The hair ramp still matters with style 5, because the beard and the portrait's brows are
        // painted from it.
        case Role::Elder: p.hair = MakeRampHsv(0, 0.0f, 0.9f); p.beard = true; p.hairStyle = 5; p.cape = false; break;
        case Role::Merchant: p.beard = r.Chance(0.5f); p.cape = false; break;
        case Role::Guard: p.cloth = MakeRampHsv(h1, 0.55f, 0.55f); p.cape = false; break;
        case Role::Shopkeeper:
            p.cloth = MakeRampHsv(30, 0.45f, 0.5f); p.cloth2 = MakeRampHsv(45, 0.08f, 0.95f); p.beard = true;
            p.hair = MakeRampHsv(25, 0.6f, 0.35f); p.hairStyle = 0; p.cape = false; break;
        // Roles without a case, Warrior among them, keep the rolled colours and lose the cape.
        default: p.cape = false; break;
    }
    p.outline = Hsv(250, 0.5f, 0.12f);
    p.eye = Hex(0x201830);
    return p;
}

// Replaces the main cloth ramp with the colour for attribute 0 to 4. Other values leave the person
// as it was, which also keeps the table index in range.
void TintForAttribute(Person& p, int attribute) {
    static const float hue[] = {5, 210, 125, 46, 275};
    if (attribute < 0 || attribute > 4) return;
    // Attribute 3 gets a brighter value than the rest, 0.9 against 0.72.
    Ramp c = MakeRampHsv(hue[attribute], 0.6f, attribute == 3 ? 0.9f : 0.72f);
    // A priest's main cloth stays near white. The tint goes to the second cloth, which Body uses
    // for the stripe down the front of the robe.
    if (p.role == Role::Priest) p.cloth2 = c;
    else p.cloth = c;
}

namespace {

// ----------------------------------------------------------- walking frames

struct W {
    // Shared by the part painters during one DrawWalker call. It holds references, so it must not
    // outlive that call. dir 0 is the front, 1 the side facing left, 2 its mirror and 3 the back;
    // step 0 and 2 are the strides and 1 the pose between them.
    Image& img;
    const Person& p;
    int dir, step;
};

// Paints over the hair, and some cases lay skin back over the hat to open the face. Face has to
// run afterwards, or that skin would cover the eyes.
void Hat(W& w, bool back, bool side) {
    Image& img = w.img;
    const Person& p = w.p;
    switch (p.role) {
        case Role::Knight:
        case Role::Guard: {
            Style m = S(p.metal);
            // The helmet covers the whole head first; the flat skin ellipse below then cuts the
            // opening. From the back there is no opening.
            Ellipse(img, 12, 9.5f, 7.6f, 6.2f, m);
            if (!back) {
                // Open face.
                if (side) EllipseFlat(img, 8.6f, 12.2f, 3.6f, 3.4f, p.skin.base);
                else EllipseFlat(img, 12, 12.4f, 4.6f, 3.6f, p.skin.base);
            }
            if (p.role == Role::Knight)
                Capsule(img, side ? 14 : 12, 3.5f, side ? 17 : 12, 1.5f, 1.4f, 1.0f, S(p.cloth2));
            else
                Polygon(img, {{10.5f, 4}, {13.5f, 4}, {12, 0.5f}}, S(p.metal));
            break;
        }
        case Role::Mage: {
            Style h = S(p.cloth);
            Ellipse(img, 12, 6.2f, 9.2f, 2.0f, h);
            float tipX = side ? 17.5f : 15.5f;
            Polygon(img, {{6.8f, 6}, {17.2f, 6}, {tipX - 1, 1.2f}, {tipX + 1.5f, -0.2f}, {12.5f, 1}}, h);
            img.FillRect(7, 5, 10, 1, p.trim.base);
            break;
        }
        case Role::Archer:
        case Role::Ninja: {
            Style h = S(p.role == Role::Ninja ? p.cloth : p.cloth2);
            Ellipse(img, 12, 10.2f, 7.8f, 7.0f, h);
            if (!back) {
                if (side) EllipseFlat(img, 8.4f, 12.0f, 3.4f, 3.6f, p.skin.base);
                else EllipseFlat(img, 12, 12.2f, 4.8f, 3.8f, p.skin.base);
                // The mask fills rows 13 to 15, just under the eyes that Face sets in rows 11 and
                // 12.
                if (p.role == Role::Ninja) {
                    if (side) img.FillRect(5, 13, 6, 3, p.cloth.shadow);
                    else img.FillRect(7, 13, 10, 3, p.cloth.shadow);
                }
            }
            if (back || side) Polygon(img, {{side ? 16.0f : 10.0f, 15}, {side ? 20.0f : 14.0f, 15}, {side ? 19.5f : 12.0f, 20}}, h);
            break;
        }
        case Role::Thief:
        case Role::Shopkeeper: {
            Rgba band = p.role == Role::Thief ? p.cloth2.base : Hsv(0, 0.6f, 0.75f);
            Ramp br = MakeRamp(band);
            Ellipse(img, 12, 8.0f, 7.4f, 4.2f, S(br));
            img.FillRect(5, 9, 15, 1, br.shadow);
            if (back || side) {
                // The knot hangs at the back of the head: on the right in the side view, which
                // faces left, and in the middle from behind, where a second end splays the other
                // way.
                float kx = side ? 18.5f : 12;
                Capsule(img, kx, 9, kx + (side ? 2 : -1.5f), 13, 1.1f, 0.9f, S(br));
                if (!side) Capsule(img, kx, 9, kx + 1.5f, 13, 1.1f, 0.9f, S(br));
            }
            break;
        }
        case Role::Priest: {
            Style h = S(MakeRampHsv(50, 0.06f, 0.97f));
            RoundRect(img, 8.0f, 0.5f, 8, 7, 3, h);
            img.FillRect(11, 1, 2, 6, p.trim.base);
            img.FillRect(9, 3, 6, 1, p.trim.base);
            break;
        }
        case Role::Warrior:
            img.FillRect(5, 7, 14, 2, p.cloth2.base);
            img.FillRect(5, 8, 14, 1, p.cloth2.shadow);
            if (back) Capsule(img, 12, 8, 14, 13, 0.9f, 0.7f, S(p.cloth2));
            break;
        case Role::Princess: {
            Style g = S(p.trim);
            img.FillRect(8, 4, 8, 2, p.trim.base);
            // The right pair moves one pixel over, giving columns 8, 10, 13 and 15, which mirror
            // each other across the band of columns 8 to 15.
            for (int x : {8, 10, 12, 14}) img.Set(x + (x >= 12 ? 1 : 0), 3, p.trim.light);
            if (!back) img.Set(12, 4, Hsv(330, 0.8f, 0.9f)), img.Set(11, 4, Hsv(330, 0.8f, 0.9f));
            (void)g;
            break;
        }
        case Role::Pirate: {
            Style h = S(MakeRampHsv(260, 0.2f, 0.22f));
            Polygon(img, {{3, 6.5f}, {21, 6.5f}, {17, 1.5f}, {12, 3.0f}, {7, 1.5f}}, h);
            img.FillRect(6, 5, 12, 1, p.trim.base);
            break;
        }
        case Role::Merchant: {
            Style h = S(p.cloth2);
            Ellipse(img, 12, 5.5f, 7.0f, 3.6f, h);
            DiscFlat(img, 12, 4.5f, 1.3f, p.trim.light);
            break;
        }
        default: break;
    }
}

// Long hair behind the shoulders. It is painted before the legs and body so they cover its middle.
// The back view skips it, as HairFront puts the long hair over the clothes there.
void HairBack(W& w) {
    const Person& p = w.p;
    if (p.hairStyle == 1) RoundRect(w.img, 4.5f, 8, 15, 14, 4, S(p.hair));
}

// The face is an oval on the front of the head; hair is what the head ellipse
// holds outside it, so hair frames the face in every view.
bool InFace(float x, float y, bool side) {
    // The side oval is centred at 9.2 instead of 12 and is narrower, which turns the face to the
    // left.
    float fx = side ? (x - 9.2f) / 4.6f : (x - 12) / 5.4f;
    float fy = (y - 12.6f) / 5.0f;
    // Fringe: the face's upper edge steps down every other column pair.
    if (!side && y < 10.5f && (int(std::floor(x)) / 2) % 2 == 0) return false;
    return fx * fx + fy * fy <= 1;
}

void HairFront(W& w) {
    Image& img = w.img;
    const Person& p = w.p;
    Style h = S(p.hair);
    const bool side = w.dir == 1, back = w.dir == 3;
    if (p.hairStyle == 5) return;
    // The callback decides pixel by pixel whether hair covers the point and sets u and v to the
    // offset from the centre in radii. The ellipse is slightly larger than the one in Head, so a
    // rim of hair shows round the skull.
    PaintShape(
        img, 3, 2, 21, 18,
        [&](float x, float y, float& u, float& v) {
            u = (x - 12) / 7.4f, v = (y - 10.2f) / 6.9f;
            if (u * u + v * v > 1) return false;
            if (back) return true;
            // From the front, short styles end at y = 13.5. Styles 1 and 4 carry on down beside
            // the cheeks.
            if (y > 13.5f && !side && p.hairStyle != 4 && p.hairStyle != 1) return false;
            return !InFace(x, y, side);
        },
        h);
    if (back) {
        Style hm = S(p.hair, false);  // merges with the cap above
        if (p.hairStyle == 1) RoundRect(img, 5, 12, 14, 10, 3, hm);
        // Style 3 is a tail, hanging down the middle from behind and swinging out to the right in
        // the side view. The front view has no branch for it.
        if (p.hairStyle == 3) Capsule(img, 12, 8, 12, 19, 1.8f, 1.4f, h);
        if (p.hairStyle == 4) RoundRect(img, 4.8f, 9, 14.4f, 7, 2, h);
    } else if (side) {
        if (p.hairStyle == 1) RoundRect(img, 13, 10, 6.5f, 11, 3, h);
        if (p.hairStyle == 3) Capsule(img, 18.5f, 8, 21, 16, 1.8f, 1.3f, h);
        if (p.hairStyle == 4) RoundRect(img, 13, 8, 6.5f, 8, 2, h);
    } else {
        if (p.hairStyle == 1) {
            RoundRect(img, 4.3f, 9, 3, 12, 1, h);
            RoundRect(img, 16.7f, 9, 3, 12, 1, h);
        }
    }
    // Four spikes in every view, with bases centred at x = 6.5, 10.1, 13.7 and 17.3 and tips
    // alternating between y = 1 and 2. In the side view they lean right, away from the face.
    if (p.hairStyle == 2) {
        for (int i = 0; i < 4; ++i) {
            float x = 6.5f + i * 3.6f;
            Polygon(img, {{x - 1.8f, 6}, {x + 1.8f, 6}, {x + (side ? 1.5f : 0.3f), 1.0f + (i % 2)}}, h);
        }
    }
}

// Turns the step into a phase of -1, 0 or 1. From the side the phase moves the legs apart; from
// the front or back it lifts one foot instead, since a stride towards the viewer has no sideways
// travel.
void Legs(W& w) {
    Image& img = w.img;
    const Person& p = w.p;
    const bool side = w.dir == 1 || w.dir == 2;
    int phase = w.step == 0 ? -1 : w.step == 2 ? 1 : 0;
    Ramp pants = Robed(p.role) ? p.cloth : p.cloth2;
    if (p.role == Role::Knight || p.role == Role::Guard) pants = p.metal;
    for (int leg = 0; leg < 2; ++leg) {
        float x, lift = 0;
        bool far = false;
        if (side) {
            far = leg == 1;
            // At phase 1 leg 0 stands at 9.5 and leg 1 at 14.5, and phase -1 swaps them. In the
            // middle pose both would fall on 12, so the next line sets them at 10.5 and 12.5.
            x = 12 + (leg == 0 ? -2.5f : 2.5f) * phase;
            if (phase == 0) x = 11.5f + (leg == 0 ? -1 : 1);
        } else {
            x = 12 + (leg == 0 ? -2.3f : 2.3f);
            if ((phase < 0 && leg == 1) || (phase > 0 && leg == 0)) lift = 1;
        }
        Ramp pr = pants, br = p.boots;
        if (far) pr = MakeRamp(pants.shadow), br = MakeRamp(p.boots.shadow);
        // A lifted foot shortens the leg from 5 rows to 4 and raises the boot from row 29 to 28,
        // so leg and boot still meet.
        img.FillRect(int(x - 1.5f), 24, 3, int(5 - lift), pr.base);
        img.FillRect(int(x - 1.5f), 24, 1, int(5 - lift), pr.shadow);
        int by = int(29 - lift);
        // The side boot is one pixel longer on the left, which gives it a toe in the walking
        // direction.
        img.FillRect(int(x - 1.5f) - (side ? 1 : 0), by, side ? 4 : 3, 2, br.base);
        img.Set(int(x - 1.5f) - (side ? 1 : 0), by, br.light);
    }
}

// Runs after Legs, so a robe reaching down to 29.5 hides most of them, while the short torso ends
// at 25.5 and leaves them in view.
void Body(W& w) {
    Image& img = w.img;
    const Person& p = w.p;
    const bool side = w.dir == 1 || w.dir == 2, back = w.dir == 3;
    Ramp torso = p.cloth;
    if (p.role == Role::Knight || p.role == Role::Guard) torso = p.metal;
    float bx = side ? 8.5f : 7.0f, bw = side ? 7.0f : 10.0f;
    if (Robed(p.role)) {
        // The hem spreads by this much on both sides; the larger value makes the princess's gown
        // wider than the other robes.
        float flare = p.role == Role::Princess ? 3.0f : 1.5f;
        Polygon(img, {{bx + 0.5f, 16.5f}, {bx + bw - 0.5f, 16.5f}, {bx + bw + flare, 29.5f}, {bx - flare, 29.5f}}, S(torso));
        if (!back && !side) img.FillRect(11, 18, 2, 11, p.role == Role::Priest ? p.cloth2.base : p.trim.base);
    } else {
        RoundRect(img, bx, 16.5f, bw, 9, 2, S(torso));
        if (p.role == Role::Knight && !back) {
            // Tabard over the armour.
            img.FillRect(int(bx + 2), 18, int(bw - 4), 7, p.cloth.base);
            img.FillRect(int(bx + 2), 18, 1, 7, p.cloth.shadow);
        }
        img.FillRect(int(bx) + 1, 23, int(bw) - 1, 1, p.role == Role::Shopkeeper ? p.cloth.shadow : p.boots.base);
        if (!back && !side && p.role != Role::Knight) img.Set(11, 23, p.trim.light), img.Set(12, 23, p.trim.light);
        // The strap crosses the chest in the front and side views; the quiver it belongs to is
        // painted further down for the back view alone.
        if (p.role == Role::Archer && !back) Line(img, int(bx + 1), 17, int(bx + bw - 1), 22, p.cloth2.shadow);
        if (p.role == Role::Shopkeeper && !back) {
            // Apron.
            img.FillRect(side ? 8 : 9, 19, side ? 4 : 6, 9, p.cloth2.base);
            img.FillRect(side ? 8 : 9, 19, 1, 9, p.cloth2.shadow);
        }
    }
    if (back && p.role == Role::Archer) {
        img.FillRect(13, 14, 3, 9, p.cloth2.base);  // quiver
        img.FillRect(13, 13, 3, 1, p.trim.light);
    }
}

// Uses the same phase as Legs, so a change to the step order has to be made in both.
void Arms(W& w) {
    Image& img = w.img;
    const Person& p = w.p;
    const bool side = w.dir == 1 || w.dir == 2;
    int phase = w.step == 0 ? -1 : w.step == 2 ? 1 : 0;
    Ramp sleeve = (p.role == Role::Knight || p.role == Role::Guard) ? p.metal : p.cloth;
    if (p.role == Role::Warrior || p.role == Role::Monk) sleeve = p.skin;
    if (side) {
        // The arm swings against leg 0: at phase 1 that leg is forward at 9.5 while the arm moves
        // right by 1.5. The sleeve takes half the swing, so it stays near the shoulder while the
        // hand travels.
        float sw = 1.5f * phase;
        RoundRect(img, 10.5f + sw * 0.5f, 17.5f, 3, 6, 1, S(sleeve));
        img.FillRect(int(11 + sw), 23, 2, 2, p.skin.base);
        return;
    }
    for (int a = 0; a < 2; ++a) {
        float x = a == 0 ? 5.0f : 16.0f;
        float dy = (a == 0 ? 1.0f : -1.0f) * phase * 0.8f;
        // A negative swing is cut to zero, so a sleeve can drop by 0.8 but does not rise above its
        // shoulder line.
        RoundRect(img, x, 17.5f + std::max(0.0f, dy), 3, 6, 1, S(sleeve));
        img.FillRect(int(x), int(23 + std::max(0.0f, dy)), 3, 2, p.skin.base);
    }
}

void Head(W& w) {
    Ellipse(w.img, 12, 10.5f, w.dir == 1 ? 6.6f : 7.0f, 6.5f, S(w.p.skin));
}

// Comes after Hat so that eyes, cheeks and beard lie on top of any skin repainted there. The back
// view has no face.
void Face(W& w) {
    Image& img = w.img;
    const Person& p = w.p;
    const bool side = w.dir == 1;
    if (w.dir == 3) return;
    if (side) {
        img.Set(7, 11, p.eye);
        img.Set(7, 12, p.eye);
    } else {
        // Columns 9 and 14 mirror each other about the middle of the 12-centred head, as do the
        // cheeks at 8 and 15.
        for (int x : {9, 14}) img.Set(x, 11, p.eye), img.Set(x, 12, p.eye);
        img.Set(8, 13, WithAlpha(Hsv(350, 0.5f, 1.0f), 140));
        img.Set(15, 13, WithAlpha(Hsv(350, 0.5f, 1.0f), 140));
    }
    if (p.beard) {
        if (side) Ellipse(img, 8.5f, 15.0f, 3.5f, 2.6f, S(p.hair, false));
        else Ellipse(img, 12, 15.2f, 4.8f, 2.8f, S(p.hair, false));
        if (!side) img.FillRect(10, 14, 4, 1, p.hair.shadow);
    }
}

}  // namespace

Image DrawWalker(const Person& p, int dir, int step) {
    // Facing right is the left-facing frame flipped, so the painters below receive dir 0, 1 or 3
    // from DrawSheet, and side details need drawing just once.
    if (dir == 2) return DrawWalker(p, 1, step).FlipX();
    Image img(kFrameW, kFrameH);
    W w{img, p, dir, step};
    const bool back = dir == 3, side = dir == 1;
    // Seen from the front or side, the cape goes down first and the body hides most of it. From
    // behind it is painted after the arms, so it covers the back, and the head and hair then go
    // over its top edge.
    if (p.cape && !back) {
        if (side) Polygon(img, {{11, 17}, {16, 17}, {19, 28}, {13, 28}}, S(p.cloth2));
        else Polygon(img, {{6, 17}, {18, 17}, {20, 28}, {4, 28}}, S(p.cloth2));
    }
    if (!back) HairBack(w);
    Legs(w);
    Body(w);
    Arms(w);
    if (p.cape && back) Polygon(img, {{6.5f, 16.5f}, {17.5f, 16.5f}, {19.5f, 28.5f}, {4.5f, 28.5f}}, S(p.cloth2));
    Head(w);
    HairFront(w);
    Hat(w, back, side);
    Face(w);
    // The outline is made before the figure is joined with the shadow, so the shadow gets no
    // outline. The shadow goes into a fresh image first and the figure is laid over it.
    img.OutlineInside(p.outline);
    // Ground shadow under the feet.
    Image out(kFrameW, kFrameH);
    EllipseFlat(out, 12, 30.5f, 6.5f, 1.6f, Rgba{20, 12, 30, 70});
    out.Blit(img, 0, 0);
    return out;
}

// Columns are steps and rows are directions: dir 2, step 1 lands at x = kFrameW, y = 2 * kFrameH.
// Code that reads the sheet depends on this layout.
Image DrawSheet(const Person& p) {
    Image sheet(kFrameW * 3, kFrameH * 4);
    for (int dir = 0; dir < 4; ++dir)
        for (int step = 0; step < 3; ++step) sheet.Blit(DrawWalker(p, dir, step), step * kFrameW, dir * kFrameH, false);
    return sheet;
}

// ------------------------------------------------------------------ busts

Image DrawBust(const Person& p, int n, uint64_t seed) {
    // Used for nothing but the iris hue, so the same Person with another seed differs in eye
    // colour alone.
    Rng r(seed);
    Image img(n, n);
    // Shapes are laid out on a 64-unit grid and X scales them to n pixels: at n = 128, X(29) is
    // 58. At small sizes a thin stroke could truncate to zero, as X(1.5) is 0.75 at n = 32, hence
    // the std::max(1, ...) on many widths.
    const float k = n / 64.0f;
    auto X = [&](float v) { return v * k; };
    const float cx = n / 2.0f, hy = X(29), hrx = X(15.5f), hry = X(16.5f);
    // Back hair and cape.
    if (p.hairStyle == 1) RoundRect(img, cx - X(19), X(20), X(38), X(40), X(8), S(p.hair));
    if (p.cape) Polygon(img, {{cx - X(20), X(50)}, {cx + X(20), X(50)}, {cx + X(30), X(64)}, {cx - X(30), X(64)}}, S(p.cloth2));
    // Shoulders and chest.
    Ramp torso = (p.role == Role::Knight || p.role == Role::Guard) ? p.metal : p.cloth;
    // The chest runs from 48 to 68 units, past the bottom edge at 64, so its lower rounded corners
    // fall outside the picture.
    RoundRect(img, cx - X(24), X(48), X(48), X(20), X(9), S(torso));
    if (p.role == Role::Knight || p.role == Role::Guard) {
        Ellipse(img, cx - X(20), X(52), X(8), X(6), S(p.metal));
        Ellipse(img, cx + X(20), X(52), X(8), X(6), S(p.metal));
        RoundRect(img, cx - X(8), X(52), X(16), X(14), X(3), S(p.cloth));
    } else if (Robed(p.role)) {
        img.FillRect(int(cx - X(2)), int(X(50)), std::max(1, int(X(4))), int(X(14)), p.trim.base);
    } else {
        Polygon(img, {{cx - X(7), X(48)}, {cx + X(7), X(48)}, {cx, X(56)}}, S(p.skin, false));
    }
    // Neck and head.
    RoundRect(img, cx - X(5), X(40), X(10), X(10), X(3), S(p.skin));
    Ellipse(img, cx, hy, hrx, hry, S(p.skin));
    // Hair cap with a fringe.
    Style hs = S(p.hair);
    if (p.hairStyle != 5) {
        // Hair covers the head ellipse down to a wavy edge. The face area stays skin because the
        // callback refuses points below that edge.
        PaintShape(
            img, int(cx - hrx - X(2)), int(hy - hry - X(3)), int(cx + hrx + X(2)), int(hy + hry),
            [&](float x, float y, float& u, float& v) {
                u = (x - cx) / (hrx + X(1.5f)), v = (y - hy + X(1)) / (hry + X(1.5f));
                if (u * u + v * v > 1) return false;
                float rel = (x - cx) / hrx;
                // The wave is 0 at the centre and 1 at 4.5 units to either side, so the fringe
                // ends 6 units above the head's centre in the middle and 2 above it at the locks.
                float wave = std::fabs(std::sin((x - cx) / X(4.5f) * 1.5708f));
                float edge = hy - X(6) + wave * X(4);
                // Beyond about 12 units from the centre the hair falls beside the face, to 3 units
                // below the head's centre, or 10 for styles 1 and 4.
                if (std::fabs(rel) > 0.78f) edge = hy + X(p.hairStyle == 4 || p.hairStyle == 1 ? 10 : 3);
                return y < edge;
            },
            hs);
        if (p.hairStyle == 2)
            for (int i = 0; i < 5; ++i) {
                float x = cx - X(12) + i * X(6);
                Polygon(img, {{x - X(4), hy - X(10)}, {x + X(4), hy - X(10)}, {x + X(1), hy - X(22) - (i % 2) * X(3)}}, hs);
            }
        // From the front, style 3 shows as a round bunch at the upper right of the head.
        if (p.hairStyle == 3) Ellipse(img, cx + X(13), hy - X(12), X(5), X(5), hs);
        if (p.hairStyle == 1) {
            RoundRect(img, cx - hrx - X(2), hy - X(4), X(6), X(26), X(3), hs);
            RoundRect(img, cx + hrx - X(4), hy - X(4), X(6), X(26), X(3), hs);
        }
    }
    // Eyes: whites, iris, pupil and a highlight.
    Rgba iris = Hsv(r.Range(0, 360), 0.6f, 0.7f);
    // d mirrors the eye's position and pushes the blush outwards. The layers go from white to iris
    // to pupil to highlight, and the highlight ignores d, so both eyes catch the light on the same
    // side.
    for (float d : {-1.0f, 1.0f}) {
        float ex = cx + d * X(6.5f), ey = hy + X(3);
        RoundRect(img, ex - X(3), ey - X(3.5f), X(6), X(7.5f), X(2), Flat(Hex(0xFAF8F0)));
        RoundRect(img, ex - X(2), ey - X(2.5f), X(4.5f), X(6.5f), X(1.5f), Flat(iris));
        RoundRect(img, ex - X(1), ey - X(1), X(2.5f), X(4), X(1), Flat(p.eye));
        img.FillRect(int(ex - X(1.5f)), int(ey - X(2)), std::max(1, int(X(1.5f))), std::max(1, int(X(1.5f))), Hex(0xFFFFFF));
        img.FillRect(int(ex - X(3)), int(ey - X(4.5f)), int(X(6)), std::max(1, int(X(1))), p.hair.shadow);  // brow
        EllipseFlat(img, ex + d * X(1), ey + X(6.5f), X(2.6f), X(1.3f), WithAlpha(Hsv(350, 0.5f, 1.0f), 110));
    }
    // Mouth.
    img.FillRect(int(cx - X(2)), int(hy + X(11)), std::max(1, int(X(4))), std::max(1, int(X(1))), p.skin.line);
    if (p.beard) {
        // The beard spans 7 to 21 units below the head's centre and so covers the mouth at 11. The
        // head ends at 16.5, which leaves the beard hanging below the chin.
        Ellipse(img, cx, hy + X(14), X(10), X(7), S(p.hair, false));
        img.FillRect(int(cx - X(5)), int(hy + X(9.5f)), int(X(10)), std::max(1, int(X(2))), p.hair.base);
    }
    // Headwear, drawn on the portrait's scale.
    switch (p.role) {
        case Role::Knight:
        case Role::Guard: {
            PaintShape(
                img, int(cx - hrx - X(3)), int(hy - hry - X(4)), int(cx + hrx + X(3)), int(hy + X(8)),
                [&](float x, float y, float& u, float& v) {
                    u = (x - cx) / (hrx + X(2.5f)), v = (y - hy + X(2)) / (hry + X(2));
                    if (u * u + v * v > 1) return false;
                    // The opening is 22 units wide and starts 6 above the head's centre. Metal
                    // outside it goes on to 8 below, forming cheek guards.
                    bool face = std::fabs(x - cx) < X(11) && y > hy - X(6);
                    return !face && y < hy + X(8);
                },
                S(p.metal));
            if (p.role == Role::Knight) Capsule(img, cx, hy - hry - X(2), cx + X(6), hy - hry - X(10), X(3), X(2), S(p.cloth2));
            break;
        }
        case Role::Mage: {
            Ellipse(img, cx, hy - X(11), X(24), X(4.5f), S(p.cloth));
            // The bent tip reaches 30 units above the head's centre, which lies at 29, so its
            // point just passes the top edge.
            Polygon(img, {{cx - X(13), hy - X(12)}, {cx + X(13), hy - X(12)}, {cx + X(12), hy - X(26)}, {cx + X(22), hy - X(30)}, {cx + X(2), hy - X(29)}}, S(p.cloth));
            img.FillRect(int(cx - X(13)), int(hy - X(15)), int(X(26)), std::max(1, int(X(2.5f))), p.trim.base);
            break;
        }
        case Role::Archer:
        case Role::Ninja: {
            Ramp hood = p.role == Role::Ninja ? p.cloth : p.cloth2;
            PaintShape(
                img, int(cx - hrx - X(5)), int(hy - hry - X(5)), int(cx + hrx + X(5)), int(X(52)),
                [&](float x, float y, float& u, float& v) {
                    u = (x - cx) / (hrx + X(4)), v = (y - hy) / (hry + X(5));
                    // Below the head's centre the hood also drapes to the shoulders, narrowing by
                    // 0.4 per pixel: 10 units down, its half width has gone from 19.5 to 15.5.
                    bool in = u * u + v * v <= 1 || (y > hy && std::fabs(x - cx) < hrx + X(4) - (y - hy) * 0.4f && y < X(50));
                    if (!in) return false;
                    // Cuts the face hole, an ellipse of 12 by 13 units centred 4 below the middle
                    // of the head.
                    float fx = (x - cx) / X(12), fy = (y - hy - X(4)) / X(13);
                    return fx * fx + fy * fy > 1;
                },
                S(hood));
            // Starts 7 units below the head's centre, exactly where the eye whites end, and covers
            // the mouth.
            if (p.role == Role::Ninja) RoundRect(img, cx - X(12), hy + X(7), X(24), X(9), X(3), S(p.cloth));
            break;
        }
        case Role::Thief:
        case Role::Shopkeeper: {
            Ramp br = p.role == Role::Thief ? p.cloth2 : MakeRampHsv(0, 0.6f, 0.75f);
            PaintShape(
                img, int(cx - hrx - X(3)), int(hy - hry - X(3)), int(cx + hrx + X(3)), int(hy),
                [&](float x, float y, float& u, float& v) {
                    u = (x - cx) / (hrx + X(2)), v = (y - hy + X(1)) / (hry + X(2));
                    // The cloth stops 5 units above the head's centre, leaving the lower fringe
                    // visible.
                    return u * u + v * v <= 1 && y < hy - X(5);
                },
                S(br));
            Capsule(img, cx + hrx, hy - X(7), cx + hrx + X(6), hy + X(2), X(2), X(1.5f), S(br));
            break;
        }
        case Role::Priest:
            // The hat spans 0.5 to 16.5 units from the top edge. The head begins at 12.5, so the
            // two overlap by 4 units and no gap shows.
            RoundRect(img, cx - X(9), hy - hry - X(12), X(18), X(16), X(6), S(MakeRampHsv(50, 0.06f, 0.97f)));
            img.FillRect(int(cx - X(1.5f)), int(hy - hry - X(10)), std::max(1, int(X(3))), int(X(12)), p.trim.base);
            img.FillRect(int(cx - X(5)), int(hy - hry - X(6)), int(X(10)), std::max(1, int(X(3))), p.trim.base);
            break;
        case Role::Warrior:
            RoundRect(img, cx - hrx - X(1), hy - X(10), hrx * 2 + X(2), X(4), X(1), S(p.cloth2));
            break;
        case Role::Princess: {
            Style g = S(p.trim);
            Polygon(img, {{cx - X(9), hy - X(13)}, {cx + X(9), hy - X(13)}, {cx + X(9), hy - X(19)}, {cx + X(4.5f), hy - X(15.5f)},
                          {cx, hy - X(21)}, {cx - X(4.5f), hy - X(15.5f)}, {cx - X(9), hy - X(19)}}, g);
            DiscFlat(img, cx, hy - X(15), X(1.8f), Hsv(330, 0.8f, 0.95f));
            break;
        }
        case Role::Pirate:
            Polygon(img, {{cx - X(26), hy - X(10)}, {cx + X(26), hy - X(10)}, {cx + X(16), hy - X(26)}, {cx, hy - X(20)}, {cx - X(16), hy - X(26)}},
                    S(MakeRampHsv(260, 0.2f, 0.22f)));
            img.FillRect(int(cx - X(16)), int(hy - X(13)), int(X(32)), std::max(1, int(X(2))), p.trim.base);
            break;
        case Role::Merchant:
            Ellipse(img, cx, hy - X(13), X(16), X(9), S(p.cloth2));
            DiscFlat(img, cx, hy - X(14), X(2.5f), p.trim.light);
            break;
        default: break;
    }
    // Has to stay last, so that the outline follows the final shape with hair, cape and headwear.
    img.OutlineInside(p.outline);
    return img;
}

}  // namespace qv::assetgen
