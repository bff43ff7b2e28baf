// Bodies of the living families: slimes, beasts, birds, insects, bats, crabs,
// jellies, snakes, dragons, plants and mushrooms, each in its body forms.
// Only the left half matters: the picture is mirrored afterwards.
#include <algorithm>
#include <cmath>

#include "CreatureKit.h"

namespace qv::assetgen::kit {

namespace {

// A dome of a slime: ellipse with an optional pointed top.
void SlimeDome(Ctx& c, float cx, float cy, float rx, float ry, float tip, float bottom) {
    Style st = S(c.pal.body);
    st.shine = true;
    // The lambda accepts or rejects a point and hands back u and v, its place relative to the
    // ellipse, from -1 to 1 inside it. The box must enclose whatever the lambda accepts: it is
    // raised by tip so that the cone is not cut off, and it ends at bottom.
    PaintShape(
        c.img, int(cx - rx - 1), int(cy - ry - tip - 1), int(cx + rx + 1), int(bottom),
        [&](float x, float y, float& u, float& v) {
            // Cuts the dome flat where it rests. The toad's centre lies 0.95 ry above the ground,
            // so the lowest 0.05 ry of its ellipse is dropped here instead of hanging below the
            // base.
            if (y > bottom) return false;
            u = (x - cx) / rx;
            v = (y - cy) / ry;
            if (u * u + v * v <= 1) return true;
            if (tip > 0 && y < cy) {  // the pointed top: a narrowing cone above the dome
                // t is 0 at the top of the ellipse and 1 at the point, and half shrinks with it:
                // 0.45 rx at t = 0, 0.225 rx at 0.5, nothing at 1. Negative t, down to -0.6, lets
                // the cone run into the dome so that no notch shows where the two meet. With tip 0
                // the branch is skipped, which also avoids a division by zero.
                float t = (cy - ry - y) / tip;
                float half = rx * 0.45f * (1 - t);
                if (t >= -0.6f && t <= 1 && std::fabs(x - cx) < half && y < cy - ry * 0.6f) {
                    // Above the ellipse v would run past -1. The fixed -0.9 gives the cone the
                    // value the dome has near its top.
                    v = -0.9f;
                    return true;
                }
            }
            return false;
        },
        st);
}

}  // namespace

// The named forms draw themselves and return; the rest, Spire included, go on to the common slime
// below the switch. In each path later shapes cover earlier ones, so shadow and dome come first
// and the face follows. c.Head and c.Body then record where head and body ended up, and a crown,
// if there is one, comes after that.
void Slime(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    // Used by the toad, the bubble and the puddle. The stack keeps its fixed sizes, and the common
    // slime has factors of its own, 1.15 in width and 1.1 in height.
    const float big = c.Big() ? 1.12f : 1.0f;
    switch (c.Form()) {
        case form::slime::Toad: {
            float rx = c.L(0.36f), ry = c.L(0.17f) * big, cy = c.gy - ry * 0.95f;
            GroundShadow(c, rx * 1.1f);
            for (float d : {-1.0f, 1.0f}) {  // splayed feet with toes
                float fx = c.cx + d * rx * 0.88f;
                Capsule(c.img, c.cx + d * rx * 0.6f, cy, fx, c.gy - c.L(0.03f), c.L(0.05f), c.L(0.04f), S(p.body));
                // k - 1 gives -1, 0 and 1, so three toes sit 0.04 apart around the end of the leg.
                for (int k = 0; k < 3; ++k) Circle(c.img, fx + d * (k - 1) * c.L(0.04f), c.gy - c.L(0.02f), c.L(0.025f), S(p.body));
            }
            SlimeDome(c, c.cx, cy, rx, ry, 0, c.gy);
            Ellipse(c.img, c.cx, cy + ry * 0.45f, rx * 0.65f, ry * 0.45f, S(p.belly, false));
            // The eyes ride on two bumps at the dome's upper edge. The eye size passed on is 0.75
            // of the bump's radius, which leaves a rim of body colour around each eye.
            float ey = cy - ry * 0.85f, er = c.L(0.085f);
            for (float d : {-1.0f, 1.0f}) Circle(c.img, c.cx + d * c.L(0.16f), ey, er, S(p.body));
            FaceSpec f = RandomFace(c, ey, c.L(0.16f), er * 0.75f, cy + ry * 0.1f, rx * 0.55f);
            // The grin is drawn dot by dot below, so the mouth chosen by RandomFace is switched
            // off first; otherwise the toad could have two.
            f.mouth = MouthNone;
            Face(c, f);
            // t runs from one corner of the mouth to the other, and 1 - t * t drops the middle by
            // 0.25 ry while both corners stay at the starting height, so it smiles. The limit
            // 1.001 admits the last dot although repeated adding of 0.02 does not land on 1
            // exactly.
            for (float t = -1; t <= 1.001f; t += 0.02f)  // the wide toad grin
                Dot(c.img, int(c.cx + t * rx * 0.6f), int(cy + ry * 0.05f + (1 - t * t) * ry * 0.25f), p.outline);
            c.Head(ey, c.L(0.16f));
            c.Body(cy, rx, ry);
            // Of the slimes, the toad alone gives up its crown when it has kLantern.
            if (c.Crowned() && !c.Has(kLantern)) Crown(c, ey - er * 0.6f, c.L(0.08f), c.L(0.09f));
            return;
        }
        case form::slime::Stack: {
            const float rx[3] = {c.L(0.33f), c.L(0.25f), c.L(0.17f)}, ry[3] = {c.L(0.15f), c.L(0.13f), c.L(0.11f)};
            GroundShadow(c, rx[0]);
            // y is the flat base of the next dome. Each centre lies 0.95 ry above its base, and
            // the next base 0.55 ry above that centre, so a dome sits sunk into the one below it.
            // In c.L units the bases come out at 0, 0.225 and 0.42.
            float y = c.gy;
            float cys[3];
            for (int i = 0; i < 3; ++i) {
                float cy = y - ry[i] * 0.95f;
                cys[i] = cy;
                SlimeDome(c, c.cx, cy, rx[i], ry[i], 0, y);
                y = cy - ry[i] * 0.55f;
            }
            FaceSpec f = RandomFace(c, cys[2] - ry[2] * 0.05f, rx[2] * 0.42f, c.L(0.05f), cys[2] + ry[2] * 0.4f, c.L(0.05f));
            Face(c, f);
            for (float d : {-1.0f, 1.0f}) DiscFlat(c.img, c.cx + d * rx[1] * 0.5f, cys[1], c.L(0.03f), p.body.line);
            // The top dome counts as the head and the bottom one as the body; the middle one is
            // recorded as neither.
            c.Head(cys[2], ry[2] * 1.3f);
            c.Body(cys[0], rx[0], ry[0]);
            if (c.Crowned()) Crown(c, cys[2] - ry[2] + c.L(0.02f), c.L(0.1f), c.L(0.1f));
            return;
        }
        case form::slime::Bubble: {
            float R = c.L(0.24f) * big, cy = c.Y(0.47f);
            GroundShadow(c, R * 0.8f);
            Aura(c, cy, R * 1.6f);
            // The bottom lies one pixel below the circle, so the flat cut in SlimeDome takes
            // nothing away and the bubble stays round.
            SlimeDome(c, c.cx, cy, R, R, 0, cy + R + 1);
            Ring(c.img, c.cx - R * 0.3f, cy - R * 0.35f, R * 0.45f, R * 0.35f, c.L(0.02f), S(p.belly, false));
            // Offset from the centre and radius, in units of R: the first is 1.2 R to the left,
            // 0.7 R down and 0.2 R in radius. The four have negative x, as the mirror supplies the
            // right side.
            const float bub[4][3] = {{-1.2f, 0.7f, 0.2f}, {-0.75f, 1.25f, 0.14f}, {-1.3f, -0.4f, 0.16f}, {-0.45f, 1.6f, 0.1f}};
            for (auto& b : bub) {
                Style st = S(p.body);
                st.shine = true;
                Circle(c.img, c.cx + b[0] * R, cy + b[1] * R, R * b[2], st);
            }
            FaceSpec f = RandomFace(c, cy, R * 0.4f, c.L(0.05f), cy + R * 0.4f, c.L(0.06f));
            Face(c, f);
            c.Head(cy, R);
            c.Body(cy, R, R);
            if (c.Crowned()) Crown(c, cy - R + c.L(0.02f), c.L(0.1f), c.L(0.1f));
            return;
        }
        case form::slime::Puddle: {
            float prx = c.L(0.44f), pry = c.L(0.075f);
            GroundShadow(c, prx);
            SlimeDome(c, c.cx, c.gy - pry, prx, pry, 0, c.gy);
            for (float d : {-0.55f, -0.85f}) Ellipse(c.img, c.cx + d * prx, c.gy - pry * 0.2f, c.L(0.05f), c.L(0.035f), S(p.body, false));
            float mrx = c.L(0.22f), mry = c.L(0.19f) * big, my = c.gy - pry - mry * 0.6f;
            // The mound is cut at gy - pry, the height of the puddle's centre, so it rises out of
            // the middle of the puddle instead of standing on its far edge.
            SlimeDome(c, c.cx, my, mrx, mry, 0, c.gy - pry);
            float ey = c.Y(0.64f), er = c.L(0.065f);
            for (float d : {-1.0f, 1.0f}) {
                // The stalks slope outwards from 0.4 mrx on the mound to 0.13 at eye height.
                // RandomFace below gets the same ey and the same 0.13 as spacing, which is what
                // lands the eyes on the bulbs; move one and the other has to follow.
                Capsule(c.img, c.cx + d * mrx * 0.4f, my - mry * 0.5f, c.cx + d * c.L(0.13f), ey, c.L(0.03f), c.L(0.025f), S(p.body));
                Circle(c.img, c.cx + d * c.L(0.13f), ey, er * 1.2f, S(p.body));
            }
            FaceSpec f = RandomFace(c, ey, c.L(0.13f), er, my + mry * 0.1f, c.L(0.07f));
            // Whatever RandomFace picked, a puddle does not keep EyeGlow.
            if (f.eye == EyeGlow) f.eye = EyeAngry;
            Face(c, f);
            c.Head(my, mry);
            c.Body(my, mrx, mry);
            if (c.Crowned()) Crown(c, my - mry + c.L(0.02f), c.L(0.09f), c.L(0.09f));
            return;
        }
        default: break;
    }
    // The sizes of the common slime are drawn one after another from the generator c.rng. Adding,
    // dropping or moving a draw shifts the values that come after it, and so changes parts that
    // look unrelated to the edit.
    float rx = c.L(r.Range(0.28f, 0.38f)) * (c.Big() ? 1.15f : 1.0f), ry = c.L(r.Range(0.22f, 0.3f)) * (c.Big() ? 1.1f : 1.0f);
    // About four slimes in ten get tip 0, which SlimeDome takes as a plain dome.
    float tip = r.Chance(0.6f) ? c.L(r.Range(0.06f, 0.16f)) : 0;
    // Replaces the three sizes after they were rolled, Big scaling included. A spire therefore
    // uses up numbers just as its neighbours do but comes out at one fixed size.
    if (c.Form() == form::slime::Spire) rx = c.L(0.21f), ry = c.L(0.28f), tip = c.L(0.26f);  // a tall dripping cone
    float cy = c.gy - ry * 0.92f;
    GroundShadow(c, rx * 1.05f);
    SlimeDome(c, c.cx, cy, rx, ry, tip, c.gy);
    for (int i = 0; i < 2; ++i) {  // drips along the bottom edge
        // dx is subtracted from the centre, so both drips fall on the left, the half that is kept.
        float dx = rx * r.Range(0.3f, 0.8f);
        Ellipse(c.img, c.cx - dx, c.gy - 1.5f * c.s, c.L(0.04f), c.L(0.03f), S(c.pal.body, false));
    }
    FaceSpec f = RandomFace(c, cy + ry * 0.05f, rx * r.Range(0.36f, 0.5f), c.L(r.Range(0.05f, 0.075f)), cy + ry * 0.45f,
                            c.L(r.Range(0.05f, 0.09f)));
    Face(c, f);
    c.Head(cy - ry * 0.4f, ry * 0.8f);
    c.Body(cy, rx, ry);
    // Rolled before anything below is decided, so a crowned slime uses up this number too. The
    // chain then takes the first match: a crown shuts out the rest, a slime without its own horns
    // gets nothing, 1 gives horns, 2 a sprout, and other values leave the head bare.
    int extra = r.Int(0, 4);
    if (c.Crowned()) Crown(c, cy - ry + c.L(0.02f), c.L(0.14f), c.L(0.12f));
    else if (!c.OwnHorns()) return;
    else if (extra == 1) HornPair(c, c.img, c.cx - rx * 0.5f, cy - ry * 0.75f, c.L(0.12f), c.pal.accent, Horns::Straight);
    else if (extra == 2) {  // sprout
        // The stem starts at 0.8 of the tip's height, inside the dome's point, so it looks rooted
        // there. The one leaf drawn to the left becomes a pair through the mirror.
        Capsule(c.img, c.cx, cy - ry - tip * 0.8f, c.cx, cy - ry - tip - c.L(0.06f), 1.0f * c.s, 1.0f * c.s, S(MakeRampHsv(110, 0.6f, 0.6f)));
        Ellipse(c.img, c.cx - c.L(0.06f), cy - ry - tip - c.L(0.07f), c.L(0.06f), c.L(0.03f), S(MakeRampHsv(105, 0.6f, 0.7f)));
    }
}

// ------------------------------------------------------------------ beasts

namespace {

// The order matters: a bear picks its ears with r.Int(0, 2), which stands for EarPointed, EarRound
// or EarDroop. A new kind belongs after these three unless bears should get it.
enum Ears { EarPointed, EarRound, EarDroop, EarNone, EarTall, EarSide };
enum Snout { SnoutBear, SnoutPig, SnoutLong, SnoutStar, SnoutFlat, SnoutLion };
enum Arms { ArmPaws, ArmClaws, ArmLong, ArmTiny };
enum Mane { ManeNone, ManeLion, ManeWool, ManeNemes };

// Proportions of one beast as fractions, which Beast turns into pixels with c.L and c.Y. The enums
// above are held as plain int. A bear takes legLen, legW and arms from the initial values here,
// but Beast rolls its body size, head size and ears.
struct BeastLook {
    bool quad = false;                 // four legs seen from the front
    float bodyRx = 0.2f, bodyRy = 0.17f, headRx = 0.22f, headRy = 0.18f;
    // legLen is the height of the body's underside above the ground, so it moves body and head as
    // well. On a quad, values up to 0.01 leave the legs out.
    float legLen = 0.06f, legW = 0.07f;
    int ears = EarRound, snout = SnoutBear, arms = ArmPaws, mane = ManeNone;
    bool darkFace = false;             // a face darker than the body (rams)
    float neck = 0;                    // a neck lifts the head above the body
};

// The cases write what differs from the defaults, so a form without a case, such as Bear, comes
// back as the default look.
BeastLook LookOf(int form) {
    BeastLook b;
    using namespace form::beast;
    switch (form) {
        case Boar:
            b.quad = true, b.bodyRx = 0.34f, b.bodyRy = 0.2f, b.headRx = 0.22f, b.headRy = 0.17f, b.legLen = 0.1f, b.legW = 0.06f;
            b.ears = EarPointed, b.snout = SnoutPig;
            break;
        // Traced through Beast at v = 1: the body centre is 0.34 + 0.13 = 0.47 above the ground,
        // the head centre 0.47 + 0.013 + 0.16 = 0.643 and the top of the head 0.763. A change to
        // legLen lifts the head by the same amount.
        case Stag:
            b.quad = true, b.bodyRx = 0.21f, b.bodyRy = 0.13f, b.headRx = 0.12f, b.headRy = 0.12f, b.legLen = 0.34f, b.legW = 0.03f;
            b.ears = EarSide, b.snout = SnoutLong, b.neck = 0.16f;
            break;
        // At 0.02 the body almost touches the ground, and the feet, centred at 0.035, peep out
        // from under it.
        case Mole:
            b.bodyRx = 0.28f, b.bodyRy = 0.25f, b.headRx = 0.18f, b.headRy = 0.14f, b.legLen = 0.02f;
            b.ears = EarNone, b.snout = SnoutStar, b.arms = ArmClaws;
            break;
        // ManeWool makes Beast replace the smooth body ellipse with puffs in the belly colours,
        // while the legs keep the body colour. darkFace dims head, ears and muzzle together.
        case Ram:
            b.quad = true, b.bodyRx = 0.28f, b.bodyRy = 0.19f, b.headRx = 0.13f, b.headRy = 0.15f, b.legLen = 0.18f, b.legW = 0.045f;
            b.ears = EarDroop, b.snout = SnoutLong, b.mane = ManeWool, b.darkFace = true;
            break;
        case Lion:
            b.quad = true, b.bodyRx = 0.28f, b.bodyRy = 0.17f, b.headRx = 0.18f, b.headRy = 0.15f, b.legLen = 0.14f, b.legW = 0.06f;
            b.ears = EarRound, b.snout = SnoutLion, b.mane = ManeLion;
            break;
        // quad stays false, so the wolf stands on two legs and gets the default ArmPaws.
        case Wolf:
            b.bodyRx = 0.16f, b.bodyRy = 0.2f, b.headRx = 0.17f, b.headRy = 0.14f, b.legLen = 0.05f;
            b.ears = EarPointed, b.snout = SnoutLong;
            break;
        case Ape:
            b.bodyRx = 0.27f, b.bodyRy = 0.2f, b.headRx = 0.14f, b.headRy = 0.13f, b.legLen = 0.1f, b.legW = 0.08f;
            b.ears = EarRound, b.snout = SnoutFlat, b.arms = ArmLong;
            break;
        // The head is wider than the body, 0.2 against 0.16. ArmTiny shortens the arms and also
        // widens the feet, from 0.085 to 0.1.
        case Rabbit:
            b.bodyRx = 0.16f, b.bodyRy = 0.15f, b.headRx = 0.2f, b.headRy = 0.17f, b.legLen = 0.02f;
            b.ears = EarTall, b.snout = SnoutBear, b.arms = ArmTiny;
            break;
        // legLen 0 lays the body on the ground and switches off both leg loops; Beast adds the
        // forepaws separately. The neck lifts the head centre to 0.16 + 0.016 + 0.2 = 0.376, just
        // above the back at 0.32.
        case Sphinx:
            b.quad = true, b.bodyRx = 0.4f, b.bodyRy = 0.16f, b.headRx = 0.16f, b.headRy = 0.16f, b.legLen = 0.0f;
            b.ears = EarNone, b.snout = SnoutFlat, b.mane = ManeNemes, b.neck = 0.2f;
            break;
        // The body centre is at 0.17 + 0.28 = 0.45 and the back at 0.73, while the head centre is
        // no higher than 0.478. The head therefore sits low in front of the bulk, not on top of
        // it.
        case Behemoth:
            b.quad = true, b.bodyRx = 0.4f, b.bodyRy = 0.28f, b.headRx = 0.2f, b.headRy = 0.15f, b.legLen = 0.17f, b.legW = 0.09f;
            b.ears = EarSide, b.snout = SnoutPig;
            break;
        default: break;
    }
    return b;
}

}  // namespace

// Draws any beast from one BeastLook, back to front: mane, ears, headdress, legs and body, head,
// snout, face, then horns or gem. The branch on quad chooses between four legs and two legs with
// arms; head and snout are common to both. c.Head, c.at.mouth and c.Body record the result.
// Reordering the steps changes what covers what.
void Beast(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    BeastLook b = LookOf(c.Form());
    const bool plain = c.Form() == form::beast::Bear;
    // A single factor of up to 5 percent either way scales body and head together, so a form keeps
    // its proportions. A bear skips this draw and rolls each of its four sizes separately.
    float v = plain ? 1.0f : r.Range(0.95f, 1.05f);
    float bodyRx = c.L(plain ? r.Range(0.17f, 0.24f) : b.bodyRx * v), bodyRy = c.L(plain ? r.Range(0.15f, 0.2f) : b.bodyRy * v);
    float headRx = c.L(plain ? r.Range(0.2f, 0.26f) : b.headRx * v), headRy = c.L(plain ? r.Range(0.16f, 0.2f) : b.headRy * v);
    float bodyCy = c.Y(b.legLen) - bodyRy, headCy;
    // A quad is seen from the front, so its head sits before the chest, 0.1 bodyRy above the
    // body's centre plus the neck. An upright beast carries it on top: for a wolf at v = 1 the
    // head centre is 0.25 + 0.14 + 0.091 = 0.481 above the ground.
    if (b.quad) headCy = bodyCy - bodyRy * 0.1f - c.L(b.neck);
    else headCy = bodyCy - bodyRy * 0.7f - headRy * 0.65f - c.L(b.neck);
    // Colours of head, ears, neck and an ape's knuckles. With darkFace they get half the
    // saturation and 0.45 of the brightness; otherwise they match the body.
    Ramp face = b.darkFace ? MakeRampHsv(c.traits.hue + 10, c.traits.sat * 0.5f, c.traits.val * 0.45f) : p.body;
    GroundShadow(c, bodyRx * 1.3f);
    // Mane and wool go behind everything.
    if (b.mane == ManeLion || (plain && (r.Chance(0.3f) || c.Big()))) {
        // Lions come here every time, bears in about three cases out of ten or when big. Chance
        // stands to the left of c.Big(), so big bears use up a number too.
        const bool lion = b.mane == ManeLion;
        std::vector<P2> star;
        const int n = lion ? 20 : 16;
        for (int i = 0; i < n; ++i) {
            // Even points lie on the outer radius and odd ones on the inner, which makes a star of
            // n / 2 spikes; n has to stay even or two outer points would meet where the ring
            // closes. For a lion's headRx of 0.18 the radii are about 0.321 and 0.246.
            float a = i * 2 * kPi / n, rr = (i % 2 ? (lion ? 1.3f : 1.0f) : (lion ? 1.7f : 1.4f)) * headRx * 1.05f;
            star.push_back({c.cx + std::cos(a) * rr, headCy + std::sin(a) * rr * 0.95f});
        }
        Polygon(c.img, star, S(lion ? MakeRampHsv(c.traits.hue + 15, std::min(1.0f, c.traits.sat + 0.15f), c.traits.val * 0.7f) : c.pal.extra));
    }
    // Ears sit behind the head.
    for (float d : {-1.0f, 1.0f}) {
        float ex = c.cx + d * headRx * 0.62f, ey = headCy - headRy * 0.65f;
        // The roll sits inside the loop, so a bear uses up two numbers, one per side, and the left
        // ear is the one the mirror keeps. EarNone matches no branch below and draws nothing.
        int ear = plain ? r.Int(0, 2) : b.ears;
        if (ear == EarPointed) {
            Polygon(c.img, {{ex - d * headRx * 0.3f, ey + 2}, {ex + d * headRx * 0.45f, ey + 1}, {ex + d * headRx * 0.25f, ey - headRy * 1.0f}}, S(face));
            PolyFlat(c.img, {{ex - d * headRx * 0.12f, ey + 1}, {ex + d * headRx * 0.28f, ey}, {ex + d * headRx * 0.2f, ey - headRy * 0.6f}}, p.blush);
        } else if (ear == EarRound) {
            Circle(c.img, ex + d * headRx * 0.1f, ey - headRy * 0.1f, headRx * 0.36f, S(face));
            DiscFlat(c.img, ex + d * headRx * 0.1f, ey - headRy * 0.05f, headRx * 0.18f, p.blush);
        } else if (ear == EarDroop) {
            Capsule(c.img, ex, ey, ex + d * headRx * 0.75f, ey + headRy * 0.9f, headRx * 0.22f, headRx * 0.18f, S(face));
        } else if (ear == EarTall) {
            float tx = ex + d * headRx * 0.05f, ty = ey - c.L(0.3f);
            Capsule(c.img, ex - d * headRx * 0.2f, ey + headRy * 0.2f, tx, ty, headRx * 0.2f, headRx * 0.17f, S(face));
            Capsule(c.img, ex - d * headRx * 0.2f, ey, tx, ty + headRx * 0.1f, headRx * 0.08f, headRx * 0.07f, S(MakeRamp(p.blush), false));
        } else if (ear == EarSide) {
            Polygon(c.img, {{ex, ey + headRy * 0.1f}, {ex + d * headRx * 0.9f, ey - headRy * 0.1f}, {ex + d * headRx * 0.3f, ey + headRy * 0.5f}}, S(face));
        }
    }
    if (b.mane == ManeNemes) {  // a striped headdress falling to the shoulders
        Ramp gold = MakeRampHsv(45, 0.75f, 0.9f), blue = MakeRampHsv(220, 0.6f, 0.55f);
        Polygon(c.img, {{c.cx - headRx * 0.9f, headCy - headRy * 1.05f}, {c.cx + headRx * 0.9f, headCy - headRy * 1.05f},
                        {c.cx + headRx * 1.9f, headCy + headRy * 1.7f}, {c.cx - headRx * 1.9f, headCy + headRy * 1.7f}}, S(gold));
        // The stripes retrace the slanted edge of the cloth, which is 2.75 headRy high and widens
        // from 0.9 to 1.9 headRx. At i = 1, t is 0.2, so the stripe lies 0.5 headRy above the
        // head's centre and starts 1.1 headRx out. Changing the polygon means changing these
        // factors too.
        for (int i = 1; i < 5; ++i) {
            float t = i / 5.0f, y = headCy - headRy * 1.05f + t * headRy * 2.75f;
            float hw = headRx * (0.9f + t * 1.0f);
            Line(c.img, int(c.cx - hw), int(y), int(c.cx - headRx * 0.8f), int(y), blue.base);
        }
    }
    const Ramp hoof = MakeRampHsv(c.traits.hue, c.traits.sat * 0.6f, c.traits.val * 0.45f);
    if (b.quad) {
        // Hind legs further out and a little higher, front legs under the chest.
        for (float d : {-1.0f, 1.0f}) {
            float hx = c.cx + d * bodyRx * 0.78f;
            // A beast lying down has legLen 0 and gets no legs. For the others the capsule starts
            // at the height of the body's centre, and the body drawn afterwards hides that upper
            // end.
            if (b.legLen > 0.01f) {
                Capsule(c.img, hx, bodyCy, hx, c.gy - c.L(0.06f), c.L(b.legW), c.L(b.legW * 0.85f), S(p.body));
                Ellipse(c.img, hx, c.gy - c.L(0.04f), c.L(b.legW * 1.1f), c.L(0.035f), S(hoof));
            }
        }
        if (b.mane == ManeWool) {
            // Twelve overlapping puffs set around an ellipse give the uneven outline; the plain
            // ellipse after the loop fills the hole they leave in the middle.
            for (int i = 0; i < 12; ++i) {
                float a = i * 2 * kPi / 12;
                Circle(c.img, c.cx + std::cos(a) * bodyRx * 0.85f, bodyCy + std::sin(a) * bodyRy * 0.8f, bodyRy * 0.42f, S(p.belly));
            }
            Ellipse(c.img, c.cx, bodyCy, bodyRx * 0.9f, bodyRy * 0.85f, S(p.belly));
        } else {
            Ellipse(c.img, c.cx, bodyCy, bodyRx, bodyRy, S(p.body));
        }
        // Drawn after the body so that the paws lie in front of it. They stand in for the front
        // legs, which the loop below leaves out at legLen 0.
        if (c.traits.family == Family::Beast && c.Form() == form::beast::Sphinx) {
            for (float d : {-1.0f, 1.0f})  // forepaws stretched forward
                Ellipse(c.img, c.cx + d * bodyRx * 0.35f, c.gy - c.L(0.035f), c.L(0.08f), c.L(0.04f), S(p.body));
        }
        for (float d : {-1.0f, 1.0f}) {
            // The larger of two widths keeps the front legs apart under a wide head as well as
            // under a wide body. For a boar the head decides, 0.55 * 0.22 = 0.121 against 0.109;
            // for a behemoth the body does, 0.128 against 0.11.
            float fx = c.cx + d * std::max(headRx * 0.55f, bodyRx * 0.32f);
            if (b.legLen > 0.01f) {
                Capsule(c.img, fx, bodyCy + bodyRy * 0.3f, fx, c.gy - c.L(0.04f), c.L(b.legW * 1.1f), c.L(b.legW), S(p.body));
                Ellipse(c.img, fx, c.gy - c.L(0.03f), c.L(b.legW * 1.2f), c.L(0.035f), S(hoof));
            }
        }
        // The neck lies over the body but under the head, which is drawn later and hides the upper
        // end. Its colours are those of the face, not of the body.
        if (b.neck > 0) Capsule(c.img, c.cx, bodyCy, c.cx, headCy + headRy * 0.5f, headRx * 0.55f, headRx * 0.5f, S(face));
    } else {
        // Legs and feet.
        for (float d : {-1.0f, 1.0f}) {
            float lx = c.cx + d * bodyRx * 0.55f;
            // Two-legged beasts get legs whatever legLen is; it merely sets how much of them shows
            // below the body ellipse, which is drawn next and covers the upper part.
            Capsule(c.img, lx, bodyCy + bodyRy * 0.3f, lx, c.gy - c.L(0.04f), c.L(b.legW), c.L(b.legW), S(p.body));
            Ellipse(c.img, lx + d * c.L(0.01f), c.gy - c.L(0.035f), c.L(b.arms == ArmTiny ? 0.1f : 0.085f), c.L(0.05f), S(p.body));
        }
        Ellipse(c.img, c.cx, bodyCy, bodyRx, bodyRy, S(p.body));
        Ellipse(c.img, c.cx, bodyCy + bodyRy * 0.2f, bodyRx * 0.6f, bodyRy * 0.7f, S(p.belly, false));
        // Rolled once outside the loop, so both arms of a bear have the same length. Other beasts
        // use 1 and leave the generator alone.
        float armLen = plain ? r.Range(0.9f, 1.2f) : 1.0f;
        for (float d : {-1.0f, 1.0f}) {
            float sx = c.cx + d * bodyRx * 0.85f, sy = bodyCy - bodyRy * 0.45f;
            if (b.arms == ArmLong) {  // knuckles on the ground
                float hx = c.cx + d * (bodyRx + c.L(0.08f)), hy = c.gy - c.L(0.06f);
                Capsule(c.img, sx, sy - bodyRy * 0.2f, hx, hy, c.L(0.08f), c.L(0.065f), S(p.body));
                Circle(c.img, hx, hy, c.L(0.075f), S(face));
            } else if (b.arms == ArmClaws) {  // great digging hands held out
                float hx = c.cx + d * (bodyRx + c.L(0.1f)), hy = bodyCy - bodyRy * 0.1f;
                Capsule(c.img, sx, sy, hx, hy, c.L(0.06f), c.L(0.06f), S(p.body));
                Ellipse(c.img, hx, hy, c.L(0.09f), c.L(0.1f), S(MakeRamp(Hsv(350, 0.35f, 0.95f))));
                // k spreads three claws over the hand. They start 0.05 apart and end 0.07 apart,
                // bending towards the side given by d on the way.
                for (int k = -1; k <= 1; ++k)
                    Curve(c.img, {hx + k * c.L(0.05f), hy - c.L(0.06f)}, {hx + k * c.L(0.06f) + d * c.L(0.04f), hy - c.L(0.14f)},
                          {hx + k * c.L(0.07f) + d * c.L(0.02f), hy - c.L(0.2f)}, c.L(0.025f), 0.5f, S(p.bone));
            } else {
                // k stretches the reach of the arm from the shoulder: 0.5 for ArmTiny, 0.9 to 1.2
                // for a bear, 1 for the rest. Hand and claws are placed from hx, hy and so follow
                // it.
                float k = b.arms == ArmTiny ? 0.5f : armLen;
                float hx = sx + d * c.L(0.1f) * k, hy = sy + c.L(0.14f) * k;
                Capsule(c.img, sx, sy, hx, hy, c.L(0.06f * (b.arms == ArmTiny ? 0.7f : 1.0f)), c.L(0.055f), S(p.body));
                Circle(c.img, hx, hy, c.L(b.arms == ArmTiny ? 0.045f : 0.06f), S(p.body));
                for (int q = -1; q <= 1; ++q) Dot(c.img, int(hx + q * 1.5f * c.s), int(hy + c.L(0.055f)), p.bone.light);
            }
        }
    }
    Ellipse(c.img, c.cx, headCy, headRx, headRy, S(face));
    float ey = headCy - headRy * 0.2f, spacing = headRx * (plain ? r.Range(0.45f, 0.55f) : 0.5f);
    // Starting values for the snouts below. The flat, the lion's and the bear's snout keep mouthY;
    // the pig's, the long and the star snout move it down, since the mouth would otherwise be
    // drawn across the nose.
    float snY = headCy + headRy * 0.5f, mouthY = snY + headRy * 0.04f;
    switch (plain ? SnoutBear : b.snout) {
        case SnoutPig:
            Ellipse(c.img, c.cx, snY, headRx * 0.42f, headRy * 0.32f, S(MakeRamp(Hsv(350, 0.4f, 0.85f))));
            // The floor of one pixel keeps the nostrils from vanishing on small pictures. The long
            // and the default snout protect their noses in the same way.
            for (float d : {-1.0f, 1.0f}) EllipseFlat(c.img, c.cx + d * headRx * 0.15f, snY, std::max(1.0f, headRx * 0.08f), std::max(1.0f, headRy * 0.12f), p.pupil);
            mouthY = snY + headRy * 0.3f;
            break;
        case SnoutLong:
            Ellipse(c.img, c.cx, snY + headRy * 0.15f, headRx * 0.36f, headRy * 0.5f, S(b.darkFace ? face : p.belly));
            EllipseFlat(c.img, c.cx, snY + headRy * 0.45f, std::max(1.2f, headRx * 0.16f), std::max(1.0f, headRy * 0.12f), p.pupil);
            // Puts the mouth 1.1 headRy below the head's centre, beyond the skull but still on the
            // muzzle, which reaches down to 0.5 + 0.15 + 0.5 = 1.15 headRy.
            mouthY = snY + headRy * 0.6f;
            break;
        case SnoutStar: {
            Ramp pink = MakeRamp(Hsv(345, 0.45f, 0.95f));
            for (int i = 0; i < 10; ++i) {
                float a = i * 2 * kPi / 10;
                // Both axes use headRx, so the star stays round although the head is wider than it
                // is high.
                Capsule(c.img, c.cx, snY, c.cx + std::cos(a) * headRx * 0.42f, snY + std::sin(a) * headRx * 0.42f, headRx * 0.1f, headRx * 0.08f, S(pink));
            }
            Circle(c.img, c.cx, snY, headRx * 0.2f, S(pink));
            mouthY = snY + headRy * 0.55f;
            ey = headCy - headRy * 0.25f, spacing = headRx * 0.45f;
            break;
        }
        case SnoutFlat:
            Ellipse(c.img, c.cx, headCy + headRy * 0.2f, headRx * 0.75f, headRy * 0.65f, S(p.belly, false));
            for (float d : {-1.0f, 1.0f}) Dot(c.img, int(c.cx + d * headRx * 0.12f), int(snY - headRy * 0.1f), p.pupil);
            break;
        case SnoutLion:
            Ellipse(c.img, c.cx, snY, headRx * 0.45f, headRy * 0.32f, S(p.belly));
            PolyFlat(c.img, {{c.cx - headRx * 0.15f, snY - headRy * 0.25f}, {c.cx + headRx * 0.15f, snY - headRy * 0.25f}, {c.cx, snY - headRy * 0.05f}}, p.pupil);
            for (float d : {-1.0f, 1.0f})
                for (int k = 0; k < 2; ++k) Dot(c.img, int(c.cx + d * headRx * (0.2f + 0.1f * k)), int(snY + headRy * 0.05f * k), p.outline);
            break;
        default:
            Ellipse(c.img, c.cx, snY, headRx * 0.4f, headRy * 0.34f, S(p.belly));
            EllipseFlat(c.img, c.cx, snY - headRy * 0.18f, std::max(1.2f, headRx * 0.14f), std::max(1.0f, headRy * 0.1f), p.pupil);
            break;
    }
    FaceSpec f = RandomFace(c, ey, spacing, c.L(plain ? r.Range(0.045f, 0.055f) : 0.045f), mouthY, headRx * 0.24f);
    if (f.mouth == MouthO) f.mouth = MouthSmile;
    if (!plain && b.snout == SnoutStar) f.eye = EyeBeady;
    Face(c, f);
    c.Head(headCy, std::max(headRx, headRy));
    // The snouts push the mouth down by up to 0.6 headRy below snY, so the height really used is
    // recorded here instead of a fixed share of the head.
    c.at.mouth = mouthY;
    c.Body(bodyCy, bodyRx, bodyRy);
    // Requires horns of its own and then either a big beast or a chance of three in ten; a big
    // beast is settled before Chance is asked and draws no number for it. The kind is
    // Horns::Curved plus 0 to 2, so the enum has to keep two kinds right behind Curved.
    if (c.OwnHorns() && (c.Big() || r.Chance(0.3f)))
        HornPair(c, c.img, c.cx - headRx * 0.45f, headCy - headRy * 0.75f, c.L(c.Big() ? 0.18f : 0.12f), p.bone, Horns(int(Horns::Curved) + r.Int(0, 2)));
    if (c.Big() && !c.Has(kNoCrown)) Gem(c, c.cx, headCy - headRy * 0.62f, c.L(0.035f), c.traits.accentHue);
}

// -------------------------------------------------------------------- birds

void Bird(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    const int fm = c.Form();
    using namespace form::bird;
    // Rolled for every bird and then overwritten by the forms with fixed sizes, so those use up
    // the same two numbers here as an owl. The rest goes back to front: wings, tail, legs, body,
    // neck with head, crest, face, beak.
    float bRx = c.L(r.Range(0.17f, 0.21f)), bRy = c.L(r.Range(0.22f, 0.27f));
    float legs = 0.1f;
    if (fm == Eagle || fm == Phoenix) bRx = c.L(0.14f), bRy = c.L(0.22f), legs = 0.12f;
    if (fm == Chick) bRx = c.L(0.25f), bRy = c.L(0.24f), legs = 0.04f;
    if (fm == Crane) bRx = c.L(0.2f), bRy = c.L(0.12f), legs = 0.34f;
    if (fm == Griffin) bRx = c.L(0.26f), bRy = c.L(0.15f), legs = 0.12f;
    // legs is the height of the body's underside, so the centre lies bRy above it: for a crane
    // 0.34 + 0.12 = 0.46.
    float bCy = c.Y(legs) - bRy;
    GroundShadow(c, bRx * 1.2f);
    if (fm == Phoenix) Aura(c, bCy, c.L(0.4f));
    // Wings.
    if (c.plan.wings == Wings::None) {
        // The form's own wings, drawn where the plan names no wing kind. They come before the
        // body, which then covers their roots, and they are drawn on the left alone.
        if (fm == Owl) {
            float span = r.Range(0.34f, 0.46f) * (c.Big() ? 1.08f : 1.0f);
            FeatherWing(c, c.img, c.cx - bRx * 0.4f, bCy - bRy * r.Range(0.0f, 0.3f), c.L(span), 0.1f, -1, p.extra);
        } else if (fm == Eagle || fm == Phoenix || fm == Griffin) {
            // The griffin's wings start 0.4 bRy above its back, beside the neck, because its body
            // lies flat. Eagle and phoenix stand upright and have them halfway between the body's
            // centre and its top.
            float sy = fm == Griffin ? bCy - bRy * 1.4f : bCy - bRy * 0.5f;
            FeatherWing(c, c.img, c.cx - bRx * 0.3f, sy, c.L(0.47f), 1.0f, -1, fm == Phoenix ? p.glow : p.extra);
        } else if (fm == Chick) {
            Polygon(c.img, Oval(c.cx - bRx * 0.95f, bCy + bRy * 0.05f, c.L(0.07f), c.L(0.11f), 0.5f), S(p.extra));
        } else if (fm == Crane) {
            Polygon(c.img, Oval(c.cx - bRx * 0.7f, bCy - bRy * 0.3f, c.L(0.16f), c.L(0.08f), -0.3f), S(p.extra));
        }
    }
    if (fm == Phoenix) {  // long tail streamers to the ground
        Curve(c.img, {c.cx - c.L(0.03f), bCy + bRy * 0.6f}, {c.cx - c.L(0.2f), c.gy}, {c.cx - c.L(0.44f), c.gy - c.L(0.18f)}, c.L(0.04f), c.L(0.02f), S(p.glow));
        Curve(c.img, {c.cx - c.L(0.03f), bCy + bRy * 0.6f}, {c.cx - c.L(0.12f), c.gy - c.L(0.02f)}, {c.cx - c.L(0.3f), c.gy - c.L(0.04f)}, c.L(0.035f), c.L(0.02f), S(p.extra));
    } else if (fm != Chick && fm != Crane && fm != Griffin) {
        for (int i = -1; i <= 1; ++i)  // tail fan below
            Capsule(c.img, c.cx, bCy + bRy * 0.6f, c.cx + i * c.L(0.08f), c.gy - c.L(0.01f), c.L(0.03f), c.L(0.045f), S(p.extra));
    }
    // Legs.
    if (fm == Griffin) {
        for (float d : {-1.0f, 1.0f}) {
            // Two pairs of legs: 0.78 puts the hind legs outside, 0.35 the front legs inside. The
            // test on o further down colours the feet by it, body colour behind and accent colour
            // in front.
            for (float o : {0.78f, 0.35f}) {
                float lx = c.cx + d * bRx * o;
                Capsule(c.img, lx, bCy, lx, c.gy - c.L(0.04f), c.L(0.05f), c.L(0.045f), S(p.body));
                Ellipse(c.img, lx, c.gy - c.L(0.03f), c.L(0.055f), c.L(0.03f), S(o > 0.5f ? p.body : p.accent));
            }
        }
    } else {
        for (float d : {-1.0f, 1.0f}) {
            float lx = c.cx + d * bRx * (fm == Crane ? 0.25f : 0.45f);
            Line(c.img, int(lx), int(bCy + bRy * 0.8f), int(lx), int(c.gy - 1), p.accent.shadow);
            // A second line one pixel to the right thickens the crane's long legs.
            if (fm == Crane) Line(c.img, int(lx) + 1, int(bCy + bRy * 0.8f), int(lx) + 1, int(c.gy - 1), p.accent.shadow);
            Line(c.img, int(lx - 2 * c.s), int(c.gy - 1), int(lx + 2 * c.s), int(c.gy - 1), p.accent.shadow);
            if (fm == Chick) Ellipse(c.img, lx, c.gy - c.L(0.02f), c.L(0.07f), c.L(0.025f), S(p.accent));
        }
    }
    Ellipse(c.img, c.cx, bCy, bRx, bRy, S(p.body));
    Ellipse(c.img, c.cx, bCy + bRy * 0.35f, bRx * 0.62f, bRy * 0.55f, S(p.belly, false));
    // Cranes and griffins get a neck and a separate round head. For the others the head is just
    // the upper part of the body: no shape is drawn, and hy and hr merely tell the face and c.Head
    // where it is.
    float hy, hr;
    if (fm == Crane || fm == Griffin) {
        hr = c.L(fm == Crane ? 0.075f : 0.11f);
        // The crane's head has a fixed height, while the griffin's is measured from its back and
        // floats 0.1 hr above it. The neck capsule on the next line bridges that gap and is
        // covered by the head circle.
        hy = fm == Crane ? c.Y(0.84f) : bCy - bRy - hr * 1.1f;
        Capsule(c.img, c.cx, bCy - bRy * 0.3f, c.cx, hy, c.L(0.04f), c.L(0.04f), S(fm == Crane ? p.belly : p.extra));
        Circle(c.img, c.cx, hy, hr, S(fm == Crane ? p.belly : p.extra));
    } else {
        hr = bRy * 0.5f;
        hy = bCy - bRy * 0.4f;
    }
    // Crest.
    int crest = fm == Chick ? 1 : r.Int(2, 3);
    float crestY = (fm == Crane || fm == Griffin) ? hy - hr * 0.8f : bCy - bRy * 0.85f;
    float crestLen = fm == Phoenix ? 2.0f : fm == Crane ? 1.6f : 1.0f;
    for (int i = 0; i < crest; ++i) {
        // Centres the fan: three feathers get -0.5, 0 and 0.5, two get -0.25 and 0.25, and a
        // chick's single feather gets 0 and stands straight.
        float a = (i - (crest - 1) / 2.0f) * 0.5f;
        Curve(c.img, {c.cx, crestY}, {c.cx + a * c.L(0.1f) * crestLen, crestY - c.L(0.06f) * crestLen},
              {c.cx + a * c.L(0.18f) * crestLen, crestY - c.L(0.12f) * crestLen}, c.L(0.03f), 0.5f, S(fm == Phoenix ? p.glow : p.extra));
    }
    float ey = fm == Crane || fm == Griffin ? hy - hr * 0.1f : hy;
    float spacing = fm == Crane ? hr * 0.55f : fm == Griffin ? hr * 0.5f : bRx * 0.45f;
    FaceSpec f = RandomFace(c, ey, spacing, c.L(fm == Crane ? 0.03f : fm == Chick ? 0.065f : 0.055f), ey + c.L(0.06f), c.L(0.03f));
    // The beak drawn further down takes the place of a mouth.
    f.mouth = MouthNone;
    if (fm == Eagle || fm == Griffin) f.eye = EyeAngry;
    Face(c, f);
    // Beak.
    float by = ey + c.L(0.03f);
    if (fm == Crane) Polygon(c.img, {{c.cx - c.L(0.03f), by}, {c.cx + c.L(0.03f), by}, {c.cx, by + c.L(0.2f)}}, S(p.accent));
    else if (fm == Eagle || fm == Griffin)
        Polygon(c.img, {{c.cx - c.L(0.055f), by - c.L(0.01f)}, {c.cx + c.L(0.055f), by - c.L(0.01f)}, {c.cx + c.L(0.02f), by + c.L(0.1f)}, {c.cx, by + c.L(0.13f)}, {c.cx - c.L(0.02f), by + c.L(0.1f)}}, S(p.accent));
    else Polygon(c.img, {{c.cx - c.L(0.055f), by}, {c.cx + c.L(0.055f), by}, {c.cx, by + c.L(fm == Chick ? 0.06f : 0.1f)}}, S(p.accent));
    c.Head(hy, hr);
    c.Body(bCy, bRx, bRy);
    c.at.shoulder = bCy - bRy * 0.5f;
    // Measured from the foot of the crest rather than from hy, so the crown sits where the
    // feathers begin, also on forms whose head is part of the body.
    if (c.Crowned()) Crown(c, crestY - c.L(0.01f), c.L(0.1f), c.L(0.1f));
}

// ------------------------------------------------------------------ insects

void Insect(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    // Legs and feelers use the body's shadow tone as their base, which sets them off against the
    // body.
    Ramp legR = MakeRamp(p.body.shadow);
    using namespace form::insect;
    // The listed forms draw themselves completely and return; any other form goes on to the
    // shelled insect after the switch.
    switch (c.Form()) {
        case Scorpion: {
            float rx = c.L(0.22f), ry = c.L(0.1f), cy = c.Y(0.15f);
            GroundShadow(c, c.L(0.36f));
            for (int i = 0; i < 4; ++i)
                for (float d : {-1.0f, 1.0f}) {
                    // The legs start at 0.3, 0.5, 0.7 and 0.9 of rx. Each goes out and slightly up
                    // to a knee, then down to the ground; both capsules use kx, ky, so the joint
                    // stays closed.
                    float sx = c.cx + d * rx * (0.3f + i * 0.2f), kx = sx + d * c.L(0.07f), ky = cy - c.L(0.04f);
                    Capsule(c.img, sx, cy, kx, ky, c.L(0.022f), c.L(0.02f), S(legR));
                    Capsule(c.img, kx, ky, kx + d * c.L(0.04f), c.gy - c.L(0.005f), c.L(0.02f), c.L(0.01f), S(legR));
                }
            for (float d : {-1.0f, 1.0f}) {  // great claws held forward and out
                float ex = c.cx + d * c.L(0.3f), ey = c.Y(0.26f);
                Capsule(c.img, c.cx + d * rx * 0.6f, cy, ex, ey, c.L(0.035f), c.L(0.04f), S(p.body));
                Pincer(c, ex + d * c.L(0.04f), ey - c.L(0.1f), c.L(0.1f), d, p.body);
            }
            Style sh = S(p.body);
            sh.shine = true;
            Ellipse(c.img, c.cx, cy, rx, ry, sh);
            for (int i = 1; i < 3; ++i) Line(c.img, int(c.cx - rx * 0.8f), int(cy - ry + i * ry * 0.6f), int(c.cx), int(cy - ry + i * ry * 0.6f), p.body.line);
            float hy = cy + ry * 0.2f, hr = c.L(0.09f);
            Ellipse(c.img, c.cx, hy, hr * 1.2f, hr * 0.8f, S(p.extra));
            // The fields are, in order, eye height, eye spacing, eye size, mouth height, mouth
            // width, eye kind and mouth kind. Filling them by hand instead of calling RandomFace
            // gives the form a fixed face.
            FaceSpec f{hy - hr * 0.2f, hr * 0.5f, c.L(0.03f), hy + hr * 0.4f, hr * 0.4f, EyeGlow, MouthNone};
            Face(c, f);
            // The tail rises from the back in overlapping segments and its
            // sting bulb hangs over the body, the barb pointing down.
            const int n = 8;
            float y0 = cy - ry * 0.5f, y1 = c.Y(0.8f);
            for (int i = 0; i < n; ++i) {
                // Dividing by n - 1 makes t reach exactly 1 on the last of the eight circles,
                // which therefore sits at y1, where the bulb goes. The radius shrinks from 0.075
                // to 0.045 on the way up.
                float t = float(i) / (n - 1);
                Circle(c.img, c.cx, y0 + (y1 - y0) * t, c.L(0.075f - 0.03f * t), S(p.body));
            }
            // The barb is drawn before the bulb, which hides its wide end and lets the point hang
            // out below.
            Polygon(c.img, {{c.cx - c.L(0.04f), y1 + c.L(0.02f)}, {c.cx + c.L(0.04f), y1 + c.L(0.02f)}, {c.cx, y1 + c.L(0.15f)}}, S(p.accent));
            Ellipse(c.img, c.cx, y1, c.L(0.07f), c.L(0.06f), S(p.body));
            Ellipse(c.img, c.cx, cy, rx * 0.5f, ry * 0.7f, S(p.body, false));
            c.Head(hy, hr);
            c.Body(cy, rx, ry);
            return;
        }
        case Moth: {
            float cy = c.Y(0.42f);
            GroundShadow(c, c.L(0.2f));
            Ramp wing = p.extra, wing2 = p.body;
            if (c.plan.wings == Wings::None) {
                Style st = S(wing);
                Polygon(c.img, Oval(c.cx - c.L(0.23f), c.Y(0.62f), c.L(0.25f), c.L(0.16f), 0.45f, 24), st);
                Polygon(c.img, Oval(c.cx - c.L(0.17f), c.Y(0.3f), c.L(0.18f), c.L(0.12f), -0.5f, 24), S(wing2));
                // The eyespot has position numbers of its own, close to the centre of the upper
                // wing at 0.23 out and 0.62 up. Moving the wing means moving the spot, its dark
                // middle and the vein as well.
                Circle(c.img, c.cx - c.L(0.27f), c.Y(0.64f), c.L(0.07f), S(p.accent, false));
                DiscFlat(c.img, c.cx - c.L(0.27f), c.Y(0.64f), c.L(0.035f), p.pupil);
                Circle(c.img, c.cx - c.L(0.2f), c.Y(0.28f), c.L(0.04f), S(p.accent, false));
                Line(c.img, int(c.cx), int(cy), int(c.cx - c.L(0.42f)), int(c.Y(0.72f)), wing.line);
            }
            Capsule(c.img, c.cx, c.Y(0.6f), c.cx, c.Y(0.16f), c.L(0.07f), c.L(0.04f), S(p.body));
            for (int i = 0; i < 4; ++i) Line(c.img, int(c.cx - c.L(0.05f)), int(c.Y(0.45f - i * 0.07f)), int(c.cx), int(c.Y(0.45f - i * 0.07f)), p.body.line);
            for (int i = 0; i < 5; ++i) Circle(c.img, c.cx + (i - 2) * c.L(0.03f), c.Y(0.6f), c.L(0.035f), S(p.belly));  // fuzzy collar
            float hy = c.Y(0.68f), hr = c.L(0.075f);
            Circle(c.img, c.cx, hy, hr, S(p.body));
            // Feathery antennae.
            Curve(c.img, {c.cx - hr * 0.4f, hy - hr * 0.7f}, {c.cx - c.L(0.06f), c.Y(0.85f)}, {c.cx - c.L(0.16f), c.Y(0.92f)}, c.L(0.012f), c.L(0.01f), S(legR));
            for (int i = 0; i < 4; ++i) {
                // The side hairs do not read the curve above. t places them on a straight line
                // close to it, from 0.3 to 0.84 of the way, so a new curve needs new numbers here.
                float t = 0.3f + i * 0.18f, x = c.cx - c.L(0.04f) - t * c.L(0.12f), y = c.Y(0.8f + t * 0.12f);
                Line(c.img, int(x), int(y), int(x - c.L(0.03f)), int(y + c.L(0.03f)), legR.base);
            }
            FaceSpec f{hy, hr * 0.5f, hr * 0.4f, hy + hr * 0.5f, hr * 0.3f, EyeInsect, MouthNone};
            Face(c, f);
            c.Head(hy, hr);
            c.Body(cy, c.L(0.07f), c.L(0.22f));
            c.at.shoulder = c.Y(0.55f);
            return;
        }
        case Spider: {
            float ar = c.L(0.2f), ay = c.Y(0.46f);
            GroundShadow(c, c.L(0.38f));
            for (int i = 0; i < 4; ++i) {
                // Left legs alone. From i = 0 to 3 the knees go from 0.22 out and 0.58 up to 0.385
                // out and 0.31 up, so the legs fan out instead of lying on one another.
                float sx = c.cx - c.L(0.1f), sy = c.Y(0.3f);
                float kx = c.cx - c.L(0.22f + i * 0.055f), ky = c.Y(0.58f - i * 0.09f);
                float fx = c.cx - c.L(0.3f + i * 0.05f), fy = c.gy - c.L(0.01f);
                Capsule(c.img, sx, sy, kx, ky, c.L(0.024f), c.L(0.022f), S(legR));
                Capsule(c.img, kx, ky, fx, fy, c.L(0.022f), c.L(0.01f), S(legR));
            }
            Style ab = S(p.body);
            ab.shine = true;
            Circle(c.img, c.cx, ay, ar, ab);
            PolyFlat(c.img, {{c.cx, ay - ar * 0.6f}, {c.cx - ar * 0.3f, ay - ar * 0.1f}, {c.cx, ay + ar * 0.3f}, {c.cx + ar * 0.3f, ay - ar * 0.1f}}, p.accent.base);
            float hy = c.Y(0.24f), hr = c.L(0.12f);
            Ellipse(c.img, c.cx, hy, hr * 1.1f, hr, S(p.extra));
            for (float d : {-1.0f, 1.0f}) {
                // The eyes are drawn one by one because a FaceSpec describes a single pair, and
                // the spider has two pairs plus a pair of glowing dots. The last argument is true
                // for the eye on the left.
                Eye(c, c.cx + d * hr * 0.35f, hy - hr * 0.15f, c.L(0.035f), EyeGlow, d < 0);
                Eye(c, c.cx + d * hr * 0.75f, hy - hr * 0.35f, c.L(0.02f), EyeGlow, d < 0);
                Dot(c.img, int(c.cx + d * hr * 0.2f), int(hy - hr * 0.6f), p.glow.light);
                Curve(c.img, {c.cx + d * hr * 0.25f, hy + hr * 0.5f}, {c.cx + d * hr * 0.35f, hy + hr * 1.0f}, {c.cx + d * hr * 0.1f, hy + hr * 1.2f}, c.L(0.022f), 0.5f, S(p.bone));
            }
            c.Head(hy, hr);
            c.Body(ay, ar, ar);
            return;
        }
        case Mantis: {
            GroundShadow(c, c.L(0.22f));
            for (int i = 0; i < 2; ++i) {
                float sy = c.Y(0.3f + i * 0.06f);
                Capsule(c.img, c.cx - c.L(0.04f), sy, c.cx - c.L(0.16f + 0.05f * i), sy + c.L(0.02f), c.L(0.018f), c.L(0.016f), S(legR));
                Capsule(c.img, c.cx - c.L(0.16f + 0.05f * i), sy + c.L(0.02f), c.cx - c.L(0.2f + 0.06f * i), c.gy - c.L(0.01f), c.L(0.016f), c.L(0.01f), S(legR));
            }
            // The abdomen goes first, so that the thorax drawn after it covers its upper end: it
            // reaches 0.42, and the thorax starts at 0.36.
            Ellipse(c.img, c.cx, c.Y(0.26f), c.L(0.08f), c.L(0.16f), S(p.belly));
            for (int i = 0; i < 3; ++i) Line(c.img, int(c.cx - c.L(0.07f)), int(c.Y(0.2f + i * 0.06f)), int(c.cx), int(c.Y(0.2f + i * 0.06f)), p.belly.line);
            Capsule(c.img, c.cx, c.Y(0.36f), c.cx, c.Y(0.66f), c.L(0.05f), c.L(0.04f), S(p.body));
            // Folded raptorial arms: upper arm up and out, blade back down.
            float sx = c.cx - c.L(0.05f), sy = c.Y(0.6f), ex = c.cx - c.L(0.24f), ey = c.Y(0.78f), hx = c.cx - c.L(0.16f), hy2 = c.Y(0.42f);
            Capsule(c.img, sx, sy, ex, ey, c.L(0.04f), c.L(0.035f), S(p.body));
            Capsule(c.img, ex, ey, hx, hy2, c.L(0.035f), c.L(0.015f), S(p.body));
            for (int i = 1; i <= 3; ++i) {
                // Goes a quarter, half and three quarters of the way along the blade from the
                // elbow ex, ey to its tip hx, hy2, so the spines follow when either end is moved.
                float t = i / 4.0f, x = ex + (hx - ex) * t, y = ey + (hy2 - ey) * t;
                Polygon(c.img, {{x, y - c.L(0.015f)}, {x + c.L(0.05f), y + c.L(0.0f)}, {x, y + c.L(0.015f)}}, S(p.accent));
            }
            // The triangular head with eyes at its corners.
            float hy = c.Y(0.76f);
            Polygon(c.img, {{c.cx - c.L(0.13f), hy - c.L(0.05f)}, {c.cx + c.L(0.13f), hy - c.L(0.05f)}, {c.cx, hy + c.L(0.1f)}}, S(p.body));
            for (float d : {-1.0f, 1.0f}) Eye(c, c.cx + d * c.L(0.11f), hy - c.L(0.05f), c.L(0.05f), EyeInsect, d < 0);
            Curve(c.img, {c.cx - c.L(0.03f), hy - c.L(0.06f)}, {c.cx - c.L(0.06f), c.Y(0.92f)}, {c.cx - c.L(0.16f), c.Y(0.98f)}, c.L(0.01f), c.L(0.008f), S(legR));
            c.Head(hy, c.L(0.1f));
            c.Body(c.Y(0.45f), c.L(0.08f), c.L(0.2f));
            return;
        }
        case Ant: {
            GroundShadow(c, c.L(0.28f));
            // The order is rear body, legs, thorax, feelers with jaws, head. The thorax hides
            // where the legs begin, and the head hides the roots of feelers and jaws.
            Ellipse(c.img, c.cx, c.Y(0.22f), c.L(0.2f), c.L(0.15f), S(p.body));
            for (int i = 0; i < 3; ++i) {
                float sy = c.Y(0.36f - i * 0.04f), kx = c.cx - c.L(0.26f + 0.03f * i), ky = c.Y(0.48f - i * 0.1f);
                Capsule(c.img, c.cx - c.L(0.06f), sy, kx, ky, c.L(0.022f), c.L(0.02f), S(legR));
                Capsule(c.img, kx, ky, kx - c.L(0.03f), c.gy - c.L(0.01f) - i * c.L(0.02f), c.L(0.02f), c.L(0.01f), S(legR));
            }
            Ellipse(c.img, c.cx, c.Y(0.4f), c.L(0.1f), c.L(0.09f), S(p.body));
            float hy = c.Y(0.6f), hr = c.L(0.15f);
            for (float d : {-1.0f, 1.0f}) {  // elbowed antennae and mandibles
                // The two pieces of a feeler meet 0.7 hr out and 1.6 hr up. The elbow stays closed
                // as long as both calls use the same factors.
                Capsule(c.img, c.cx + d * hr * 0.4f, hy - hr * 0.7f, c.cx + d * hr * 0.7f, hy - hr * 1.6f, c.L(0.014f), c.L(0.012f), S(legR));
                Capsule(c.img, c.cx + d * hr * 0.7f, hy - hr * 1.6f, c.cx + d * hr * 1.5f, hy - hr * 1.9f, c.L(0.012f), c.L(0.01f), S(legR));
                Curve(c.img, {c.cx + d * hr * 0.5f, hy + hr * 0.6f}, {c.cx + d * hr * 0.7f, hy + hr * 1.2f}, {c.cx + d * hr * 0.05f, hy + hr * 1.3f}, c.L(0.03f), 0.5f, S(p.accent));
            }
            Style sh = S(p.body);
            sh.shine = true;
            Ellipse(c.img, c.cx, hy, hr * 1.1f, hr, sh);
            FaceSpec f{hy - hr * 0.1f, hr * 0.55f, hr * 0.3f, hy + hr * 0.5f, hr * 0.3f, EyeInsect, MouthNone};
            Face(c, f);
            c.Head(hy, hr);
            c.Body(c.Y(0.3f), c.L(0.18f), c.L(0.2f));
            return;
        }
        case Worm: {
            GroundShadow(c, c.L(0.34f));
            Ramp dirt = MakeRampHsv(28, 0.45f, 0.45f);
            Ellipse(c.img, c.cx, c.gy - c.L(0.05f), c.L(0.34f), c.L(0.07f), S(dirt));
            for (int i = 0; i < 3; ++i) Circle(c.img, c.cx - c.L(0.22f + 0.06f * i), c.gy - c.L(0.05f + 0.02f * (i % 2)), c.L(0.04f), S(dirt));
            const int n = 6;
            for (int i = 0; i < n; ++i) {
                // The rings are 0.13 high but 0.085 apart, so neighbours overlap and no gap shows.
                // Their half width falls from 0.19 at the bottom to 0.15 at the top, and the
                // colours alternate.
                float y = c.Y(0.08f + i * 0.085f), w = c.L(0.19f - 0.008f * i);
                Ellipse(c.img, c.cx, y, w, c.L(0.065f), S(i % 2 ? p.body : p.extra));
            }
            float hy = c.Y(0.64f), hr = c.L(0.16f);
            Ellipse(c.img, c.cx, hy, hr, hr * 0.8f, S(p.body));
            // A drill of a head: a banded cone pointing up.
            Polygon(c.img, {{c.cx - hr * 0.85f, hy - hr * 0.3f}, {c.cx + hr * 0.85f, hy - hr * 0.3f}, {c.cx, c.Y(0.98f)}}, S(p.metal));
            for (int i = 1; i < 4; ++i) {
                // The bracket is the cone's extent, from its base 0.3 hr above hy to the tip, and
                // w shrinks from 0.85 hr to 0 just as the cone does. The lines climb by 0.03
                // towards the right, which reads as the thread of a drill.
                float t = i / 4.0f, y = hy - hr * 0.3f + (c.Y(0.98f) - hy + hr * 0.3f) * t, w = hr * 0.85f * (1 - t);
                Line(c.img, int(c.cx - w), int(y), int(c.cx + w * 0.3f), int(y - c.L(0.03f)), p.metal.line);
            }
            FaceSpec f{hy + hr * 0.15f, hr * 0.5f, c.L(0.035f), hy + hr * 0.5f, hr * 0.35f, EyeGlow, MouthTeeth};
            Face(c, f);
            c.Head(hy, hr);
            c.Body(c.Y(0.3f), c.L(0.19f), c.L(0.25f));
            return;
        }
        default: break;
    }
    // Reached by forms without a case. The underside of the shell stays 0.12 above the ground
    // whatever height is rolled, and the head further down is placed from the shell, so both move
    // together.
    float shRx = c.L(r.Range(0.22f, 0.28f)), shRy = c.L(r.Range(0.2f, 0.25f));
    float shCy = c.Y(0.12f) - shRy;
    GroundShadow(c, shRx * 1.3f);
    for (int i = 0; i < 3; ++i)
        for (float d : {-1.0f, 1.0f}) {
            // i places the leg roots at -0.2, 0.25 and 0.7 shRy from the shell's centre, top to
            // bottom. The feet are staggered to match: the uppermost leg ends 0.05 above the
            // ground and the lowest 0.01, as if the upper ones stood further back.
            float sy = shCy - shRy * 0.2f + i * shRy * 0.45f;
            float kx = c.cx + d * (shRx + c.L(0.1f)), ky = sy - c.L(0.05f) + i * c.L(0.02f);
            Capsule(c.img, c.cx + d * shRx * 0.7f, sy, kx, ky, c.L(0.025f), c.L(0.025f), S(legR));
            Capsule(c.img, kx, ky, kx + d * c.L(0.05f), c.gy - c.L(0.01f) - (2 - i) * c.L(0.02f), c.L(0.022f), c.L(0.012f), S(legR));
        }
    Style shell = S(p.body);
    shell.shine = true;
    Ellipse(c.img, c.cx, shCy, shRx, shRy, shell);
    Line(c.img, int(c.cx), int(shCy - shRy * 0.6f), int(c.cx), int(shCy + shRy), p.body.line);
    if (r.Chance(0.5f)) {  // spots on the shell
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
    // Chance is asked just for insects that have their own horns and are not big. The horn comes
    // after the face, so it rises in front of the forehead.
    if (c.OwnHorns() && (c.Big() || r.Chance(0.35f)))  // a great horn
        Curve(c.img, {c.cx, hY - hR * 0.6f}, {c.cx, hY - hR * 1.8f}, {c.cx + 0.01f, hY - hR * 2.5f}, hR * 0.35f, 0.6f, S(p.accent));
    c.Head(hY, hR);
    c.Body(shCy, shRx, shRy);
}

// --------------------------------------------------------------------- bats

void Bat(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    const int fm = c.Form();
    // Rolled for a Fluff too, although the next line replaces it with a fixed 0.2 and drops the
    // Big factor along with it. The height above the ground, by contrast, is not rolled for a
    // vampire.
    float bR = c.L(r.Range(0.13f, 0.16f)) * (c.Big() ? 1.2f : 1.0f);
    if (fm == form::bat::Fluff) bR = c.L(0.2f);
    float cy = c.Y(fm == form::bat::Vampire ? 0.4f : r.Range(0.42f, 0.5f));
    GroundShadow(c, bR * 1.3f);
    Ramp mem = MakeRampHsv(c.traits.hue + 15, c.traits.sat * 0.9f, c.traits.val * 0.7f);
    if (c.plan.wings == Wings::None) {
        if (fm == form::bat::Vampire) {
            MembraneWing(c, c.img, c.cx - bR * 0.5f, cy - bR * 0.6f, c.L(0.46f), c.L(0.42f), -1, mem);
        } else if (fm == form::bat::Fluff) {
            MembraneWing(c, c.img, c.cx - bR * 0.7f, cy, c.L(0.36f), c.L(0.08f), -1, mem);
        } else {
            float span = c.L(r.Range(0.42f, 0.47f));
            float sx = c.cx - bR * 0.5f, sy = cy - bR * 0.3f, tx = c.cx - span, ty = cy - c.L(0.22f);
            // The outline starts at the shoulder, runs over the leading edge to the wing tip and
            // comes back along the lower edge in n steps. Each step adds a notch, 0.03 further out
            // and 0.07 higher, and then the end of a finger. At t = 1 the sine is practically 0,
            // so the last point lies at sx, sy + bR, back at the body.
            std::vector<P2> w = {{sx, sy}, {c.cx - span * 0.55f, ty - c.L(0.04f)}, {tx, ty}};
            const int n = 3;
            for (int i = 1; i <= n; ++i) {
                float t = float(i) / n;
                float px = tx + (sx - tx) * t, py = ty + c.L(0.3f) * std::sin(t * kPi) * 0.55f + (sy + bR - ty) * t;
                w.push_back({px - c.L(0.03f), py - c.L(0.07f)});
                w.push_back({px, py});
            }
            Polygon(c.img, w, S(mem));
            for (int i = 1; i < n; ++i) {
                // Repeats the formula for px and py so that the finger lines end on points of the
                // outline; both copies must change together. i stops before n because the last
                // point lies at the body.
                float t = float(i) / n;
                float px = tx + (sx - tx) * t, py = ty + c.L(0.3f) * std::sin(t * kPi) * 0.55f + (sy + bR - ty) * t;
                Line(c.img, int(sx), int(sy), int(px), int(py), mem.line);
            }
            Line(c.img, int(sx), int(sy), int(tx), int(ty), mem.line);
        }
    }
    if (fm == form::bat::Vampire) {  // a high collar behind the head
        Polygon(c.img, {{c.cx, cy - bR * 0.2f}, {c.cx - bR * 1.3f, cy - bR * 1.9f}, {c.cx - bR * 0.5f, cy - bR * 0.9f}}, S(p.extra));
        // The cloak hangs from the height of the body's centre to 0.04 above the ground and widens
        // downwards. The body drawn later hides its upper edge.
        Polygon(c.img, {{c.cx - bR * 0.9f, cy}, {c.cx, cy}, {c.cx, c.gy - c.L(0.04f)}, {c.cx - bR * 1.3f, c.gy - c.L(0.04f)}}, S(p.extra));
    }
    for (float d : {-1.0f, 1.0f}) Line(c.img, int(c.cx + d * bR * 0.35f), int(cy + bR), int(c.cx + d * bR * 0.45f), int(cy + bR * 1.5f), p.body.line);
    // Ear height is counted in bR from the centre of the body, not from where the ear starts, so
    // 2.4 puts a vampire's ear tips 2.4 bR up. The blush inside ends 0.5 bR lower, which leaves a
    // rim.
    float earH = fm == form::bat::Vampire ? 2.4f : fm == form::bat::Fluff ? 1.5f : 1.9f;
    float earW = fm == form::bat::Fluff ? 1.3f : 1.0f;
    for (float d : {-1.0f, 1.0f}) {
        Polygon(c.img, {{c.cx + d * bR * 0.2f, cy - bR * 0.6f}, {c.cx + d * bR * earW, cy - bR * 0.3f}, {c.cx + d * bR * 0.9f * earW, cy - bR * earH}}, S(p.body));
        PolyFlat(c.img, {{c.cx + d * bR * 0.45f, cy - bR * 0.65f}, {c.cx + d * bR * 0.8f * earW, cy - bR * 0.5f}, {c.cx + d * bR * 0.8f * earW, cy - bR * (earH - 0.5f)}}, p.blush);
    }
    if (fm == form::bat::Fluff)
        for (int i = 0; i < 14; ++i) {
            // Sideways the tufts reach 0.95 + 0.25 = 1.2 bR, and the body drawn over them 1.05 bR,
            // so a fringe about 0.15 bR wide remains visible.
            float a = i * 2 * kPi / 14;
            Circle(c.img, c.cx + std::cos(a) * bR * 0.95f, cy + std::sin(a) * bR * 0.9f, bR * 0.25f, S(p.body));
        }
    Ellipse(c.img, c.cx, cy, bR * 1.05f, bR, S(p.body));
    Ellipse(c.img, c.cx, cy + bR * 0.45f, bR * 0.55f, bR * 0.4f, S(p.belly, false));
    FaceSpec f = RandomFace(c, cy - bR * 0.2f, bR * 0.45f, c.L(0.045f), cy + bR * 0.25f, bR * 0.35f);
    f.mouth = MouthFangs;
    if (fm == form::bat::Vampire) f.eye = EyeGlow;
    Face(c, f);
    c.Head(cy, bR);
    c.Body(cy, bR, bR);
}

// -------------------------------------------------------------------- crabs

void Crab(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    const int fm = c.Form();
    // Draws a whole upright lobster and returns. The code after this block is shared by the hermit
    // and the common crab, which differ in the hermit's shell.
    if (fm == form::crab::Lobster) {
        GroundShadow(c, c.L(0.26f));
        // Tail fan on the ground, the abdomen rising to the carapace.
        for (int i = -2; i <= 0; ++i) Polygon(c.img, Oval(c.cx + i * c.L(0.07f), c.gy - c.L(0.04f), c.L(0.06f), c.L(0.035f), i * 0.3f), S(p.body));
        for (int i = 0; i < 3; ++i) Ellipse(c.img, c.cx, c.Y(0.1f + i * 0.09f), c.L(0.1f - 0.005f * i), c.L(0.055f), S(p.body));
        for (int i = 0; i < 4; ++i) {
            float sy = c.Y(0.42f - i * 0.04f), kx = c.cx - c.L(0.18f + 0.02f * i);
            Capsule(c.img, c.cx - c.L(0.08f), sy, kx, sy - c.L(0.03f), c.L(0.018f), c.L(0.016f), S(p.body));
            Capsule(c.img, kx, sy - c.L(0.03f), kx - c.L(0.03f), c.gy - c.L(0.01f), c.L(0.016f), c.L(0.01f), S(p.body));
        }
        float cy = c.Y(0.52f);
        for (float d : {-1.0f, 1.0f}) {  // arms raised, claws high
            float ex = c.cx + d * c.L(0.24f), ey = c.Y(0.62f);
            Capsule(c.img, c.cx + d * c.L(0.08f), cy, ex, ey, c.L(0.03f), c.L(0.035f), S(p.body));
            Pincer(c, ex + d * c.L(0.06f), ey - c.L(0.12f), c.L(0.11f), d, p.body);
        }
        Style sh = S(p.body);
        sh.shine = true;
        Ellipse(c.img, c.cx, cy, c.L(0.12f), c.L(0.15f), sh);
        for (int i = 0; i < 3; ++i) Line(c.img, int(c.cx - c.L(0.08f)), int(cy + c.L(0.02f + 0.04f * i)), int(c.cx), int(cy + c.L(0.03f + 0.04f * i)), p.body.line);
        for (float d : {-1.0f, 1.0f})  // long antennae
            Curve(c.img, {c.cx + d * c.L(0.03f), cy - c.L(0.14f)}, {c.cx + d * c.L(0.08f), c.Y(0.9f)}, {c.cx + d * c.L(0.3f), c.Y(0.96f)}, c.L(0.012f), c.L(0.008f), S(p.accent));
        FaceSpec f{cy - c.L(0.06f), c.L(0.05f), c.L(0.035f), cy + c.L(0.0f), c.L(0.03f), EyeBeady, MouthNone};
        if (c.Big()) f.eye = EyeAngry;
        Face(c, f);
        c.Head(cy - c.L(0.06f), c.L(0.1f));
        c.Body(cy, c.L(0.12f), c.L(0.15f));
        return;
    }
    // The next line keeps the underside of the shell 0.16 above the ground whatever ry comes out,
    // which leaves the legs their height.
    float rx = c.L(r.Range(0.24f, 0.3f)), ry = c.L(r.Range(0.14f, 0.18f));
    float cy = c.Y(0.16f) - ry;
    GroundShadow(c, rx * 1.3f);
    if (fm == form::crab::Hermit) {  // the spiral shell it lives in, above and behind
        Ramp shell = MakeRampHsv(c.traits.accentHue, 0.45f, 0.85f);
        // The centre is 0.16 above the crab's back while the shell reaches sr = 0.25 down from it.
        // Its lowest point thus dips 0.09 behind the body drawn later, and no gap shows.
        float sy = cy - ry - c.L(0.16f), sr = c.L(0.25f);
        Polygon(c.img, {{c.cx - sr, sy + sr * 0.5f}, {c.cx - sr * 0.8f, sy - sr * 0.5f}, {c.cx, sy - sr * 1.5f}, {c.cx + sr * 0.8f, sy - sr * 0.5f}, {c.cx + sr, sy + sr * 0.5f}, {c.cx, sy + sr}}, S(shell));
        for (int i = 0; i < 3; ++i) {
            float t = i / 3.0f;
            // Each line is shorter and higher than the one before, which suggests the turns of a
            // spiral: at t = 0 it goes from 0.9 sr left to 0.5 sr right, at t = 2/3 from 0.5 sr
            // left to 0.3 sr right.
            Line(c.img, int(c.cx - sr * (0.9f - t * 0.6f)), int(sy + sr * (0.3f - t * 0.9f)), int(c.cx + sr * (0.5f - t * 0.3f)), int(sy - sr * (0.2f + t * 0.8f)), shell.line);
        }
    }
    for (int i = 0; i < 3; ++i)
        for (float d : {-1.0f, 1.0f}) {
            float sx = c.cx + d * rx * (0.45f + i * 0.2f), sy = cy + ry * 0.3f;
            float kx = sx + d * c.L(0.09f), ky = sy - c.L(0.02f);
            Capsule(c.img, sx, sy, kx, ky, c.L(0.025f), c.L(0.022f), S(p.body));
            Capsule(c.img, kx, ky, kx + d * c.L(0.03f), c.gy - c.L(0.005f), c.L(0.022f), c.L(0.01f), S(p.body));
        }
    float clawR = c.L(r.Range(0.085f, 0.11f)) * (c.Big() ? 1.25f : 1.0f);
    for (float d : {-1.0f, 1.0f}) {  // claws held up
        float sx = c.cx + d * rx * 0.8f, sy = cy - ry * 0.2f;
        float ex = c.cx + d * (rx + c.L(0.08f)), ey = cy - ry - c.L(0.04f);
        Capsule(c.img, sx, sy, ex, ey, c.L(0.035f), c.L(0.04f), S(p.body));
        // Raising the pincer by 0.9 of its own radius keeps it near the end of the arm whatever
        // size was rolled and whether or not the crab is big.
        Pincer(c, ex, ey - clawR * 0.9f, clawR, d, p.body);
    }
    for (float d : {-1.0f, 1.0f}) {  // eye stalks
        // The stalks stand at 0.32 rx and end 0.07 above the shell. The face below uses the same
        // 0.32 rx as eye spacing and 0.08 as eye height, which is what puts the eyes on the
        // stalks.
        float ex = c.cx + d * rx * 0.32f;
        Line(c.img, int(ex), int(cy - ry * 0.6f), int(ex), int(cy - ry - c.L(0.07f)), p.body.line);
    }
    Style sh = S(p.body);
    sh.shine = true;
    Ellipse(c.img, c.cx, cy, rx, ry, sh);
    // Two spikes on either side. The term i * 0.15 lowers the outer one so that both follow the
    // curve of the shell.
    for (float d : {-1.0f, 1.0f})
        for (int i = 0; i < 2; ++i)
            Polygon(c.img, {{c.cx + d * rx * (0.55f + i * 0.2f), cy - ry * (0.75f - i * 0.15f)},
                            {c.cx + d * rx * (0.62f + i * 0.2f), cy - ry * (1.2f - i * 0.15f)},
                            {c.cx + d * rx * (0.72f + i * 0.2f), cy - ry * (0.65f - i * 0.15f)}}, S(p.accent, false));
    FaceSpec f{cy - ry - c.L(0.08f), rx * 0.32f, c.L(0.045f), cy + ry * 0.3f, rx * 0.22f, EyeCute, MouthSmile};
    // Big crabs look angry every time and draw no number here; the others do so about half the
    // time.
    if (c.Big() || r.Chance(0.5f)) f.eye = EyeAngry, f.mouth = MouthTeeth;
    Face(c, f);
    // The head is recorded around the eye stalks above the shell, and the body is the shell
    // itself.
    c.Head(cy - ry - c.L(0.02f), rx * 0.45f);
    c.Body(cy, rx, ry);
}

// ------------------------------------------------------------------ jellies

void Jelly(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    const int fm = c.Form();
    Ramp tent = MakeRampHsv(c.traits.hue + 20, c.traits.sat * 0.8f, std::min(1.0f, c.traits.val + 0.1f));
    if (fm == form::jelly::Kraken) {
        float my = c.Y(0.58f), mrx = c.L(0.18f), mry = c.L(0.26f);
        GroundShadow(c, c.L(0.4f));
        for (int i = 0; i < 4; ++i) {  // thick arms spreading over the ground, curling at the ends
            // Left arms alone. i % 2 makes the ends alternate between 0.2 and 0.3 above the
            // ground, so that the curled tips do not line up.
            float sx = c.cx - c.L(0.04f + 0.035f * i), ex = c.cx - c.L(0.24f + 0.06f * i), ey = c.Y(0.2f + 0.1f * (i % 2));
            Curve(c.img, {sx, my + mry * 0.6f}, {c.cx - c.L(0.12f + 0.07f * i), c.gy + c.L(0.02f)}, {ex, ey}, c.L(0.06f), c.L(0.02f), S(tent));
            // The suckers approximate the arm instead of reading it. Their rise grows with the
            // square of k / 4, so the first dot has 1/16 of the way up and the third 9/16: flat
            // near the body, steep towards the end.
            for (int k = 1; k < 4; ++k) Dot(c.img, int(sx + (ex - sx) * k / 4.0f), int(c.gy - c.L(0.06f) + (ey - c.gy) * (k / 4.0f) * (k / 4.0f)), p.belly.light);
        }
        Style st = S(p.body);
        st.shine = true;
        // Drawn after the arms, whose roots at 0.6 mry below the centre lie inside this outline,
        // which reaches 0.8 mry down.
        Polygon(c.img, {{c.cx, my - mry * 1.15f}, {c.cx + mrx, my - mry * 0.3f}, {c.cx + mrx * 1.05f, my + mry * 0.4f}, {c.cx + mrx * 0.7f, my + mry * 0.8f},
                        {c.cx - mrx * 0.7f, my + mry * 0.8f}, {c.cx - mrx * 1.05f, my + mry * 0.4f}, {c.cx - mrx, my - mry * 0.3f}}, st);
        FaceSpec f{my + mry * 0.35f, mrx * 0.45f, c.L(0.05f), my + mry * 0.65f, mrx * 0.2f, EyeGlow, MouthNone};
        if (!c.Big()) f.eye = EyeAngry;
        Face(c, f);
        c.Head(my, mrx);
        c.Body(my, mrx, mry);
        return;
    }
    if (fm == form::jelly::Manowar) {
        float by = c.Y(0.74f), brx = c.L(0.2f), bry = c.L(0.12f);
        GroundShadow(c, c.L(0.16f));
        Aura(c, by, c.L(0.3f));
        for (int i = 0; i < 4; ++i) {
            // (i * 7) % 3 gives 0, 1, 2 and 0, so the lengths are 0.45, 0.51, 0.57 and 0.45:
            // uneven, yet the same in each picture and without using the generator. The min in the
            // next line stops the ends 0.02 above the ground.
            float x = c.cx - c.L(0.03f + 0.045f * i), len = c.L(0.45f + 0.12f * ((i * 7) % 3) / 2.0f);
            Curve(c.img, {x, by + bry * 0.5f}, {x - c.L(0.03f), by + len * 0.5f}, {x + c.L(0.01f), std::min(c.gy - c.L(0.02f), by + len)}, c.L(0.018f), c.L(0.008f), S(tent));
        }
        // The sail crest on top of the float.
        Polygon(c.img, {{c.cx - brx * 0.8f, by - bry * 0.5f}, {c.cx - brx * 0.5f, by - bry * 2.0f}, {c.cx, by - bry * 2.4f}, {c.cx + brx * 0.5f, by - bry * 2.0f}, {c.cx + brx * 0.8f, by - bry * 0.5f}}, S(p.accent));
        Style st = S(p.body);
        st.shine = true;
        Ellipse(c.img, c.cx, by, brx, bry, st);
        FaceSpec f = RandomFace(c, by - bry * 0.1f, brx * 0.4f, c.L(0.04f), by + bry * 0.35f, brx * 0.2f);
        Face(c, f);
        c.Head(by, bry);
        c.Body(by, brx, bry);
        return;
    }
    if (fm == form::jelly::Balloon) {
        float R = c.L(0.23f), cy = c.Y(0.55f);
        GroundShadow(c, R * 0.8f);
        for (int i = 0; i < 3; ++i)
            Curve(c.img, {c.cx - c.L(0.04f) - i * c.L(0.06f), cy + R * 0.7f}, {c.cx - c.L(0.02f) - i * c.L(0.09f), cy + R * 1.3f}, {c.cx - c.L(0.06f) - i * c.L(0.08f), cy + R * 1.7f}, c.L(0.03f), c.L(0.015f), S(tent));
        Style st = S(p.body);
        st.shine = true;
        Circle(c.img, c.cx, cy, R, st);
        for (int i = 0; i < 5; ++i) {  // a ruffled skirt
            // The centres lie at -0.9, -0.45, 0, 0.45 and 0.9 R. With a radius of 0.22 R the
            // circles almost touch, which makes the ruffle.
            float x = c.cx - R * 0.9f + i * R * 0.45f;
            Circle(c.img, x, cy + R * 0.75f, R * 0.22f, S(p.belly));
        }
        for (float d : {-1.0f, 1.0f}) DiscFlat(c.img, c.cx + d * R * 0.55f, cy - R * 0.5f, R * 0.12f, p.belly.light);
        FaceSpec f = RandomFace(c, cy - R * 0.05f, R * 0.38f, c.L(0.05f), cy + R * 0.35f, R * 0.2f);
        Face(c, f);
        c.Head(cy, R);
        c.Body(cy, R, R);
        return;
    }
    float rx = c.L(r.Range(0.22f, 0.28f)) * (c.Big() ? 1.15f : 1.0f), ry = c.L(r.Range(0.18f, 0.22f));
    float cy = c.Y(0.5f);
    GroundShadow(c, rx * 0.8f);
    Aura(c, cy, rx * 1.6f);
    int n = r.Int(2, 3);
    // n counts pairs. The tentacles start 0.1 ry below the centre, which is also the least depth
    // of the dome's hem, so the dome drawn later hides where they begin.
    for (int i = 0; i < n; ++i)
        for (float d : {-1.0f, 1.0f}) {
            float sx = c.cx + d * rx * (0.15f + 0.3f * i);
            // Rolled for each tentacle, so left and right differ here and the left lengths are the
            // ones the mirror keeps.
            float len = c.L(r.Range(0.22f, 0.36f));
            Curve(c.img, {sx, cy + ry * 0.1f}, {sx + d * c.L(0.07f), cy + len * 0.5f}, {sx - d * c.L(0.03f), cy + len}, c.L(0.03f), c.L(0.012f), S(tent));
        }
    Style dome = S(p.body);
    dome.shine = true;
    dome.t1 = -0.3f;
    PaintShape(
        c.img, int(c.cx - rx - 1), int(cy - ry - 1), int(c.cx + rx + 1), int(cy + ry * 0.5f),
        [&](float x, float y, float& u, float& v) {
            // Above cy the shape is half an ellipse, below it a hem of depth frill. The cosine
            // moves that depth between 0.10 and 0.34 ry, deepest at u = 0, 0.5 and 1 on either
            // side. The box ends at 0.5 ry and so holds the deepest scallop.
            u = (x - c.cx) / rx;
            v = (y - cy) / ry;
            float frill = 0.22f + 0.12f * std::cos(u * kPi * 4);
            return (v <= 0 && u * u + v * v <= 1) || (v > 0 && v < frill && std::fabs(u) <= 1);
        },
        dome);
    FaceSpec f = RandomFace(c, cy - ry * 0.3f, rx * 0.38f, c.L(0.045f), cy - ry * 0.0f, rx * 0.2f);
    Face(c, f);
    c.Head(cy - ry * 0.3f, ry);
    c.Body(cy, rx, ry);
}

// ------------------------------------------------------------------- snakes

namespace {

// Stacked coils resting on the ground; returns the top of the pile.
float Coils(Ctx& c, int n, float w0, float h0, float step) {
    const Pal& p = c.pal;
    Style sc = S(p.body);
    float y = c.gy;
    for (int i = 0; i < n; ++i) {
        float w = c.L(w0 - i * 0.065f), h = c.L(h0 - i * 0.008f);
        // The lowest coil rests on the ground, and the next ones go up by step while getting
        // narrower and flatter. With the Serpent's values, 0.1 high and step 0.14, the centres are
        // 0.1 and 0.092 + 0.14 = 0.232 above the ground. step has to stay below twice the coil's
        // half height, or gaps open between the coils.
        y = c.gy - h - i * c.L(step);
        Ellipse(c.img, c.cx, y, w, h, sc);
        Ellipse(c.img, c.cx, y + h * 0.3f, w * 0.8f, h * 0.45f, S(p.belly, false));
    }
    // y is the centre of the last coil rather than its upper edge, so a neck that starts there is
    // rooted inside the coil. With n = 0 it would be the ground line.
    return y;
}

// The shapes are sized as shares of w, so one function serves the serpent's 0.17 as well as the
// 0.09 of a hydra's side head. It leaves c.Head to the caller, and tongue is false where the
// caller adds a mouth itself.
void SnakeHead(Ctx& c, float x, float hy, float w, bool tongue) {
    const Pal& p = c.pal;
    Ellipse(c.img, x, hy, w, w * 0.77f, S(p.body));
    for (float d : {-1.0f, 1.0f}) {
        float ex = x + d * w * 0.5f, ey = hy - w * 0.15f;
        Ellipse(c.img, ex, ey, w * 0.25f, w * 0.2f, S(p.glow, true));
        Line(c.img, int(ex), int(ey - w * 0.12f), int(ex), int(ey + w * 0.12f), p.pupil);
    }
    if (tongue) {
        Line(c.img, int(x), int(hy + w * 0.6f), int(x), int(hy + w * 1.05f), p.tongue);
        // One pixel to either side of the line makes the fork, whatever the size of the head.
        Dot(c.img, int(x - 1), int(hy + w * 1.15f), p.tongue);
        Dot(c.img, int(x + 1), int(hy + w * 1.15f), p.tongue);
    }
}

}  // namespace

// Serpent, Hydra, Lamprey and Humps finish inside their cases; any other form becomes the snake
// after the switch, which may carry a hood. Serpent and Hydra take the height returned by Coils as
// the start of their necks, so changing a pile moves the neck with it.
void Snake(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    Style sc = S(p.body);
    using namespace form::snake;
    switch (c.Form()) {
        case Serpent: {
            GroundShadow(c, c.L(0.28f));
            float top = Coils(c, 2, 0.38f, 0.1f, 0.14f);
            float hy = c.Y(0.7f);
            Ramp fin = MakeRampHsv(c.traits.accentHue, 0.5f, 0.85f);
            for (int i = 0; i < 3; ++i) {  // fins down both sides of the neck
                // The fins start just above the pile and climb by a fixed share of the neck, here
                // (0.7 - 0.232) / 3.5, or about 0.134 at a time. The neck drawn next covers their
                // inner ends, 0.08 from the centre line.
                float y = top - c.L(0.04f) - i * (top - hy) / 3.5f;
                Polygon(c.img, {{c.cx - c.L(0.08f), y}, {c.cx - c.L(0.28f), y - c.L(0.16f)}, {c.cx - c.L(0.22f), y - c.L(0.02f)}, {c.cx - c.L(0.08f), y - c.L(0.1f)}}, S(fin));
            }
            Capsule(c.img, c.cx, top, c.cx, hy, c.L(0.13f), c.L(0.1f), sc);
            for (int i = 0; i < 5; ++i) Line(c.img, int(c.cx - c.L(0.04f)), int(top - i * (top - hy) / 5), int(c.cx + c.L(0.04f)), int(top - i * (top - hy) / 5), p.belly.base);
            for (float d : {-1.0f, 1.0f})  // whiskers
                Curve(c.img, {c.cx + d * c.L(0.06f), hy + c.L(0.05f)}, {c.cx + d * c.L(0.2f), hy + c.L(0.06f)}, {c.cx + d * c.L(0.24f), hy + c.L(0.2f)}, c.L(0.015f), c.L(0.008f), S(fin));
            SnakeHead(c, c.cx, hy, c.L(0.17f), false);
            Mouth(c, c.cx, hy + c.L(0.07f), c.L(0.07f), MouthFangs);
            c.Head(hy, c.L(0.14f));
            c.Body(top, c.L(0.34f), c.L(0.2f));
            if (c.Crowned()) Crown(c, hy - c.L(0.07f), c.L(0.07f), c.L(0.08f));
            return;
        }
        case Hydra: {
            GroundShadow(c, c.L(0.32f));
            float top = Coils(c, 2, 0.33f, 0.09f, 0.12f);
            {  // a side head (the mirror makes the other)
                P2 hs{c.cx - c.L(0.28f), c.Y(0.62f)};
                Curve(c.img, {c.cx - c.L(0.08f), top}, {c.cx - c.L(0.3f), top - c.L(0.05f)}, {hs.x, hs.y + c.L(0.04f)}, c.L(0.065f), c.L(0.05f), sc);
                SnakeHead(c, hs.x, hs.y, c.L(0.09f), true);
            }
            float hy = c.Y(0.8f);
            Capsule(c.img, c.cx, top, c.cx, hy, c.L(0.07f), c.L(0.055f), sc);
            SnakeHead(c, c.cx, hy, c.L(0.11f), true);
            c.Head(hy, c.L(0.1f));
            c.Body(top, c.L(0.33f), c.L(0.2f));
            if (c.Crowned()) Crown(c, hy - c.L(0.07f), c.L(0.07f), c.L(0.08f));
            return;
        }
        case Lamprey: {
            GroundShadow(c, c.L(0.22f));
            Ellipse(c.img, c.cx, c.gy - c.L(0.06f), c.L(0.24f), c.L(0.06f), sc);
            float top = c.Y(0.7f), R = c.L(0.17f);
            Capsule(c.img, c.cx, c.gy - c.L(0.06f), c.cx, top, c.L(0.12f), c.L(0.14f), sc);
            for (int i = 0; i < 6; ++i) DiscFlat(c.img, c.cx - c.L(0.08f), c.Y(0.25f + i * 0.06f), c.L(0.018f), p.body.line);
            // The round sucking mouth, rings of teeth around a dark throat.
            Ellipse(c.img, c.cx, top, R, R * 0.95f, S(p.belly));
            EllipseFlat(c.img, c.cx, top, R * 0.78f, R * 0.74f, p.mouth);
            for (int ring = 0; ring < 2; ++ring) {
                // The outer ring has 12 teeth at 0.7 R, the inner one 8 teeth at 0.42 R.
                float rr = R * (0.7f - ring * 0.28f);
                int n = 12 - ring * 4;
                for (int i = 0; i < n; ++i) {
                    float a = i * 2 * kPi / n;
                    float tx = c.cx + std::cos(a) * rr, ty = top + std::sin(a) * rr;
                    float ix = c.cx + std::cos(a) * rr * 0.7f, iy = top + std::sin(a) * rr * 0.7f;
                    // The vector (-sin a, cos a) runs along the ring, so the first two corners lie
                    // 0.018 to either side of the tooth's place. The third, at 0.7 of the ring's
                    // radius, points at the throat.
                    PolyFlat(c.img, {{tx - std::sin(a) * c.L(0.018f), ty + std::cos(a) * c.L(0.018f)}, {tx + std::sin(a) * c.L(0.018f), ty - std::cos(a) * c.L(0.018f)}, {ix, iy}}, p.white);
                }
            }
            EllipseFlat(c.img, c.cx, top, R * 0.16f, R * 0.16f, p.pupil);
            for (float d : {-1.0f, 1.0f}) {
                Eye(c, c.cx + d * R * 1.0f, top + R * 0.35f, c.L(0.035f), EyeGlow, d < 0);
            }
            c.Head(top, R);
            c.Body(c.Y(0.35f), c.L(0.13f), c.L(0.3f));
            return;
        }
        case Humps: {
            GroundShadow(c, c.L(0.42f));
            Ramp wave = MakeRampHsv(195, 0.45f, 0.8f);
            for (int i = 0; i < 2; ++i) {  // coils arching out of the water on either side
                // Two arches of falling height: 0.24 high at 0.22 out, then 0.18 high at 0.40.
                // Curve and plates both take x and h from here, so they move together.
                float x = c.cx - c.L(0.22f + 0.18f * i), h = c.L(0.24f - 0.06f * i);
                Curve(c.img, {x - c.L(0.1f), c.gy - c.L(0.02f)}, {x, c.gy - h * 2.0f}, {x + c.L(0.1f), c.gy - c.L(0.02f)}, c.L(0.055f), c.L(0.05f), sc);
                for (int k = 0; k < 3; ++k) Polygon(c.img, {{x - c.L(0.03f) + k * c.L(0.03f), c.gy - h + c.L(0.0f) - c.L(0.04f)}, {x - c.L(0.01f) + k * c.L(0.03f), c.gy - h - c.L(0.09f)}, {x + k * c.L(0.03f), c.gy - h - c.L(0.03f)}}, S(p.accent));
            }
            float hy = c.Y(0.66f);
            Capsule(c.img, c.cx, c.gy - c.L(0.02f), c.cx, hy, c.L(0.1f), c.L(0.075f), sc);
            Ramp fin = MakeRampHsv(c.traits.accentHue, 0.5f, 0.85f);
            for (float d : {-1.0f, 1.0f})
                Polygon(c.img, {{c.cx + d * c.L(0.08f), hy - c.L(0.02f)}, {c.cx + d * c.L(0.26f), hy - c.L(0.14f)}, {c.cx + d * c.L(0.2f), hy + c.L(0.02f)}, {c.cx + d * c.L(0.08f), hy + c.L(0.06f)}}, S(fin));
            SnakeHead(c, c.cx, hy, c.L(0.13f), false);
            Mouth(c, c.cx, hy + c.L(0.05f), c.L(0.06f), MouthFangs);
            // Stops at the centre line, since the right half comes from the mirror. Drawn after
            // neck and arches, so the waves hide the places where these enter the water.
            for (float x = c.cx - c.L(0.46f); x < c.cx; x += c.L(0.09f))  // the water line
                Ellipse(c.img, x, c.gy - c.L(0.02f), c.L(0.06f), c.L(0.025f), S(wave));
            c.Head(hy, c.L(0.12f));
            c.Body(c.Y(0.2f), c.L(0.3f), c.L(0.16f));
            return;
        }
        default: break;
    }
    GroundShadow(c, c.L(0.28f));
    Coils(c, 3, 0.3f, 0.085f, 0.13f);
    float hoodY = c.Y(0.56f);
    // Chance is asked first, so a big snake uses up a number although its hood is certain.
    bool hood = r.Chance(0.6f) || c.Big();
    // The result of Coils is not used here. 0.34 is close to the centre of the top coil, 0.069 +
    // 0.26 = 0.329, and has to be changed along with the arguments of Coils.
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
    c.Head(hy, c.L(0.1f));
    c.Body(c.Y(0.2f), c.L(0.3f), c.L(0.2f));
    if (c.Crowned()) Crown(c, hy - c.L(0.06f), c.L(0.07f), c.L(0.08f));
}

// ------------------------------------------------------------------ dragons

void Dragon(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    using namespace form::dragon;
    const int fm = c.Form();
    Ramp mem = MakeRampHsv(c.traits.hue + 20, c.traits.sat * 0.8f, c.traits.val * 0.75f);
    // The branches below must set hy before the common head at the end reads it. Salamander and
    // Whelp draw their own heads with their own hr and return; Wyrm, Wyvern and the remaining
    // forms go on to the common head, whose sizes are fixed and do not use hr.
    float hy, hr = c.L(0.13f);
    if (fm == Salamander) {
        GroundShadow(c, c.L(0.4f));
        float by = c.Y(0.2f);
        for (int i = 0; i < 2; ++i) {  // splayed lizard legs: knee up, foot out
            float sx = c.cx - c.L(0.14f + 0.1f * i), kx = c.cx - c.L(0.3f + 0.07f * i), ky = c.Y(0.36f - 0.06f * i);
            Capsule(c.img, sx, by, kx, ky, c.L(0.05f), c.L(0.045f), S(p.body));
            Capsule(c.img, kx, ky, kx - c.L(0.04f), c.gy - c.L(0.03f), c.L(0.045f), c.L(0.04f), S(p.body));
            for (int k = -1; k <= 1; ++k) Circle(c.img, kx - c.L(0.04f) + k * c.L(0.03f), c.gy - c.L(0.02f), c.L(0.02f), S(p.body));
        }
        Ellipse(c.img, c.cx, by, c.L(0.28f), c.L(0.15f), S(p.body));
        hy = c.Y(0.38f);
        hr = c.L(0.16f);
        if (c.OwnHorns())  // a frill around the head
            for (int i = 0; i < 5; ++i) {
                // a runs from 1.1 pi to 1.9 pi, and as y grows downwards that is the arc from the
                // left over the top to the right. Each blade has one point near the head and two
                // outer ones 0.25 rad to either side; the head drawn next covers the inner ends.
                float a = kPi + kPi * (i + 0.5f) / 5;
                Polygon(c.img, {{c.cx + std::cos(a) * hr * 0.6f, hy + std::sin(a) * hr * 0.5f}, {c.cx + std::cos(a - 0.25f) * hr * 1.7f, hy + std::sin(a - 0.25f) * hr * 1.5f},
                                {c.cx + std::cos(a + 0.25f) * hr * 1.7f, hy + std::sin(a + 0.25f) * hr * 1.5f}}, S(p.extra));
            }
        Ellipse(c.img, c.cx, hy, hr * 1.1f, hr * 0.8f, S(p.body));
        Ellipse(c.img, c.cx, hy + hr * 0.45f, hr * 0.8f, hr * 0.4f, S(p.belly));
        FaceSpec f{hy - hr * 0.35f, hr * 0.6f, c.L(0.04f), hy + hr * 0.45f, hr * 0.5f, EyeGlow, MouthFangs};
        Face(c, f);
        c.Head(hy, hr);
        c.Body(by, c.L(0.28f), c.L(0.15f));
        return;
    }
    if (fm == Wyrm) {
        GroundShadow(c, c.L(0.3f));
        float top = Coils(c, 3, 0.32f, 0.09f, 0.13f);
        // The plates repeat the 0.13 that Coils got as its step, so each one sits on its coil. If
        // the step changes there, the three copies here have to change as well.
        for (int i = 0; i < 3; ++i)  // a ridge of plates over each coil
            Polygon(c.img, {{c.cx - c.L(0.05f), c.gy - c.L(0.15f + 0.13f * i)}, {c.cx, c.gy - c.L(0.25f + 0.13f * i)}, {c.cx + c.L(0.05f), c.gy - c.L(0.15f + 0.13f * i)}}, S(p.accent));
        if (c.plan.wings == Wings::None) MembraneWing(c, c.img, c.cx - c.L(0.1f), top - c.L(0.02f), c.L(0.36f), c.L(0.18f), -1, mem);
        hy = c.Y(0.7f);
        Capsule(c.img, c.cx, top, c.cx, hy, c.L(0.08f), c.L(0.07f), S(p.body));
    } else if (fm == Whelp) {
        GroundShadow(c, c.L(0.24f));
        if (c.plan.wings == Wings::None) MembraneWing(c, c.img, c.cx - c.L(0.1f), c.Y(0.38f), c.L(0.34f), c.L(0.12f), -1, mem);
        for (float d : {-1.0f, 1.0f}) Ellipse(c.img, c.cx + d * c.L(0.12f), c.gy - c.L(0.04f), c.L(0.08f), c.L(0.05f), S(p.body));
        Ellipse(c.img, c.cx, c.Y(0.2f), c.L(0.17f), c.L(0.17f), S(p.body));
        Ellipse(c.img, c.cx, c.Y(0.18f), c.L(0.1f), c.L(0.12f), S(p.belly, false));
        hy = c.Y(0.55f);
        // A head of 0.2 above a body of 0.17 gives the whelp its young proportions. Since this
        // branch returns, the swept horns, cheek frills and boss gem further down do not apply to
        // it.
        hr = c.L(0.2f);
        if (c.OwnHorns()) HornPair(c, c.img, c.cx - hr * 0.5f, hy - hr * 0.7f, c.L(0.1f), p.bone, Horns::Straight);
        Ellipse(c.img, c.cx, hy, hr * 1.05f, hr * 0.9f, S(p.body));
        Ellipse(c.img, c.cx, hy + hr * 0.45f, hr * 0.55f, hr * 0.35f, S(p.belly));
        FaceSpec f = RandomFace(c, hy - hr * 0.1f, hr * 0.45f, c.L(0.06f), hy + hr * 0.45f, hr * 0.25f);
        Face(c, f);
        c.Head(hy, hr);
        c.Body(c.Y(0.2f), c.L(0.17f), c.L(0.17f));
        return;
    } else {
        GroundShadow(c, c.L(0.28f));
        if (c.plan.wings == Wings::None) {
            // The wyvern has wings in place of arms: they are larger here, and the arms further
            // down are skipped for it. Its span is fixed, while the other standing dragons roll
            // theirs and use up a number.
            if (fm == Wyvern) MembraneWing(c, c.img, c.cx - c.L(0.12f), c.Y(0.56f), c.L(0.48f), c.L(0.4f), -1, mem);
            else MembraneWing(c, c.img, c.cx - c.L(0.12f), c.Y(0.52f), c.L(r.Range(0.44f, 0.48f)), c.L(0.34f), -1, mem);
        }
        for (float d : {-1.0f, 1.0f}) {  // legs
            Ellipse(c.img, c.cx + d * c.L(0.15f), c.Y(0.13f), c.L(0.09f), c.L(0.11f), S(p.body));
            Ellipse(c.img, c.cx + d * c.L(0.17f), c.gy - c.L(0.03f), c.L(0.09f), c.L(0.04f), S(p.body));
            for (int k = 0; k < 3; ++k) Dot(c.img, int(c.cx + d * c.L(0.17f) + (k - 1) * 2 * c.s), int(c.gy - 1), p.bone.light);
        }
        float bodyH = fm == Wyvern ? 0.17f : 0.2f;
        Ellipse(c.img, c.cx, c.Y(0.3f), c.L(fm == Wyvern ? 0.16f : 0.19f), c.L(bodyH), S(p.body));
        Ellipse(c.img, c.cx, c.Y(0.28f), c.L(0.11f), c.L(0.16f), S(p.belly, false));
        for (int i = 0; i < 4; ++i) {
            // Turned into a whole pixel once, so both ends share the same row and the belly line
            // comes out level.
            int y = int(c.Y(0.4f) + i * c.L(0.055f));
            Line(c.img, int(c.cx - c.L(0.08f)), y, int(c.cx + c.L(0.08f)), y, p.belly.shadow);
        }
        if (fm != Wyvern)
            for (float d : {-1.0f, 1.0f}) {  // arms with claws
                Capsule(c.img, c.cx + d * c.L(0.15f), c.Y(0.42f), c.cx + d * c.L(0.21f), c.Y(0.3f), c.L(0.045f), c.L(0.04f), S(p.body));
                for (int k = -1; k <= 1; ++k) Dot(c.img, int(c.cx + d * c.L(0.21f) + k * c.s * 1.5f), int(c.Y(0.26f)), p.bone.light);
            }
        hy = c.Y(fm == Wyvern ? 0.78f : 0.68f);
        Capsule(c.img, c.cx, c.Y(0.45f), c.cx, hy + c.L(0.08f), c.L(fm == Wyvern ? 0.07f : 0.09f), c.L(0.08f), S(p.body));
    }
    // Comes before the two ellipses of the head, which cover the roots of horns and frills. Wyrms
    // pass through here as well as the standing dragons.
    if (c.OwnHorns())  // horns swept back and cheek frills
        for (float d : {-1.0f, 1.0f}) {
            Curve(c.img, {c.cx + d * c.L(0.08f), hy - c.L(0.05f)}, {c.cx + d * c.L(0.2f), hy - c.L(0.1f)},
                  {c.cx + d * c.L(0.22f), hy - c.L(0.24f)}, c.L(0.035f), 0.6f, S(p.bone));
            Polygon(c.img, {{c.cx + d * c.L(0.1f), hy + c.L(0.02f)}, {c.cx + d * c.L(0.22f), hy + c.L(0.01f)}, {c.cx + d * c.L(0.11f), hy + c.L(0.08f)}}, S(p.extra));
        }
    Ellipse(c.img, c.cx, hy, c.L(0.13f), c.L(0.11f), S(p.body));
    // The second ellipse forms the muzzle. The mouth goes 0.1 below hy, almost at the edge of the
    // skull, which ends at 0.11; the muzzle extends the head to 0.135 and gives the mouth its
    // ground.
    Ellipse(c.img, c.cx, hy + c.L(0.07f), c.L(0.1f), c.L(0.065f), S(p.body));
    for (float d : {-1.0f, 1.0f}) Dot(c.img, int(c.cx + d * c.L(0.04f)), int(hy + c.L(0.05f)), p.outline);
    FaceSpec f{hy - c.L(0.03f), c.L(0.065f), c.L(0.035f), hy + c.L(0.1f), c.L(0.06f), EyeAngry, MouthFangs};
    if (r.Chance(0.4f)) f.eye = EyeGlow;
    Face(c, f);
    // Tied to the area boss tier itself and not to c.Big(), unlike the gem of a beast.
    if (c.tier == Tier::AreaBoss) Gem(c, c.cx, hy - c.L(0.08f), c.L(0.03f), c.traits.accentHue);
    c.Head(hy, c.L(0.12f));
    c.Body(c.Y(0.3f), c.L(0.19f), c.L(0.2f));
    c.at.shoulder = c.Y(0.5f);
}

// ------------------------------------------------------------------- plants

void Plant(Ctx& c) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    // Rolled before the form is looked at, so a tree uses up this number too although it has bark
    // and foliage in other colours. Blossoms, bulbs and treetops take p.body, which leaves leaf
    // for stems and greenery.
    Ramp leaf = MakeRampHsv(r.Range(85, 135), 0.6f, 0.62f);
    Ramp bark = MakeRampHsv(28, 0.45f, 0.5f);
    using namespace form::plant;
    switch (c.Form()) {
        case Tree: {
            GroundShadow(c, c.L(0.36f));
            for (int i = 0; i < 3; ++i)  // roots over the ground
                Curve(c.img, {c.cx - c.L(0.08f), c.Y(0.12f)}, {c.cx - c.L(0.2f + 0.05f * i), c.gy - c.L(0.04f * i)}, {c.cx - c.L(0.28f + 0.06f * i), c.gy - c.L(0.01f)}, c.L(0.04f), c.L(0.015f), S(bark));
            // Branch arms up and out with leaf clusters.
            Curve(c.img, {c.cx - c.L(0.1f), c.Y(0.42f)}, {c.cx - c.L(0.3f), c.Y(0.42f)}, {c.cx - c.L(0.36f), c.Y(0.62f)}, c.L(0.04f), c.L(0.02f), S(bark));
            Circle(c.img, c.cx - c.L(0.37f), c.Y(0.66f), c.L(0.08f), S(p.body));
            // Offset from the centre line, height and radius of the leaf blobs; the second one is
            // 0.18 to the left, 0.78 up and 0.15 in radius. They precede the trunk, so its top at
            // 0.66 stands in front of the leaves.
            const float blobs[5][3] = {{0, 0.86f, 0.2f}, {-0.18f, 0.78f, 0.15f}, {-0.26f, 0.9f, 0.1f}, {-0.1f, 0.96f, 0.12f}, {-0.2f, 0.66f, 0.1f}};
            for (auto& b : blobs) Circle(c.img, c.cx + c.L(b[0]), c.Y(b[1]), c.L(b[2]), S(p.body));
            Polygon(c.img, {{c.cx - c.L(0.17f), c.gy - c.L(0.02f)}, {c.cx + c.L(0.17f), c.gy - c.L(0.02f)}, {c.cx + c.L(0.11f), c.Y(0.66f)}, {c.cx - c.L(0.11f), c.Y(0.66f)}}, S(bark));
            for (int i = 0; i < 3; ++i) Line(c.img, int(c.cx - c.L(0.06f + 0.02f * i)), int(c.Y(0.2f + 0.1f * i)), int(c.cx - c.L(0.07f + 0.02f * i)), int(c.Y(0.1f + 0.1f * i)), bark.line);
            float ey = c.Y(0.48f);
            GlowEyes(c, ey, c.L(0.055f), c.L(0.03f), c.L(0.035f));
            Mouth(c, c.cx, ey + c.L(0.08f), c.L(0.05f), MouthTeeth);
            c.Head(c.Y(0.86f), c.L(0.2f));
            c.Body(c.Y(0.4f), c.L(0.15f), c.L(0.3f));
            // The highest blob on the centre line reaches 0.86 + 0.2 = 1.06, so a crown set at
            // 1.04 sinks slightly into the leaves instead of floating above them.
            if (c.Crowned()) Crown(c, c.Y(1.04f), c.L(0.09f), c.L(0.09f));
            return;
        }
        case Vine: {
            GroundShadow(c, c.L(0.26f));
            for (int i = 0; i < 3; ++i) {  // tendrils curling out of the bulb
                P2 s0{c.cx - c.L(0.04f + 0.03f * i), c.Y(0.3f)};
                // The tendrils end at heights 0.9, 0.72 and 0.54, each further out than the last:
                // 0.18, 0.28 and 0.38. The hook and the leaf are placed from e, so they follow
                // when the end moves.
                P2 e{c.cx - c.L(0.18f + 0.1f * i), c.Y(0.9f - 0.18f * i)};
                Curve(c.img, s0, {c.cx - c.L(0.02f + 0.1f * i), c.Y(0.7f - 0.1f * i)}, e, c.L(0.035f), c.L(0.015f), S(leaf));
                Curve(c.img, e, {e.x - c.L(0.08f), e.y - c.L(0.02f)}, {e.x - c.L(0.06f), e.y + c.L(0.06f)}, c.L(0.015f), c.L(0.01f), S(leaf));
                Polygon(c.img, Oval(e.x + c.L(0.04f), e.y + c.L(0.06f), c.L(0.05f), c.L(0.025f), 0.6f), S(leaf));
            }
            Circle(c.img, c.cx, c.Y(0.92f), c.L(0.06f), S(p.body));
            Capsule(c.img, c.cx, c.Y(0.3f), c.cx, c.Y(0.88f), c.L(0.03f), c.L(0.02f), S(leaf));
            Style bulb = S(p.body);
            bulb.shine = true;
            // Painted after the stem and the tendrils, so that it covers their lower ends at 0.3.
            Polygon(c.img, {{c.cx, c.Y(0.5f)}, {c.cx + c.L(0.16f), c.Y(0.3f)}, {c.cx + c.L(0.2f), c.Y(0.14f)}, {c.cx + c.L(0.12f), c.gy - c.L(0.01f)},
                            {c.cx - c.L(0.12f), c.gy - c.L(0.01f)}, {c.cx - c.L(0.2f), c.Y(0.14f)}, {c.cx - c.L(0.16f), c.Y(0.3f)}}, bulb);
            FaceSpec f = RandomFace(c, c.Y(0.22f), c.L(0.07f), c.L(0.04f), c.Y(0.12f), c.L(0.05f));
            Face(c, f);
            c.Head(c.Y(0.25f), c.L(0.15f));
            c.Body(c.Y(0.2f), c.L(0.2f), c.L(0.18f));
            return;
        }
        case Trap: {
            GroundShadow(c, c.L(0.24f));
            Polygon(c.img, Oval(c.cx - c.L(0.18f), c.gy - c.L(0.06f), c.L(0.16f), c.L(0.05f), 0.3f), S(leaf));
            Polygon(c.img, Oval(c.cx - c.L(0.12f), c.gy - c.L(0.14f), c.L(0.13f), c.L(0.04f), 0.9f), S(leaf));
            Capsule(c.img, c.cx, c.gy - c.L(0.04f), c.cx, c.Y(0.45f), c.L(0.05f), c.L(0.04f), S(leaf));
            float hy = c.Y(0.62f), R = c.L(0.22f);
            Ellipse(c.img, c.cx, hy, R, R * 0.9f, S(p.body));
            // The gaping jaws with a fringe of teeth.
            EllipseFlat(c.img, c.cx, hy + R * 0.1f, R * 0.75f, R * 0.45f, p.outline);
            // The throat is slightly smaller than the dark ellipse drawn just before, which leaves
            // a rim around the mouth.
            EllipseFlat(c.img, c.cx, hy + R * 0.12f, R * 0.68f, R * 0.38f, p.mouth);
            EllipseFlat(c.img, c.cx, hy + R * 0.35f, R * 0.3f, R * 0.12f, p.tongue);
            for (int i = 0; i < 5; ++i) {
                // x steps through -0.6, -0.3, 0, 0.3 and 0.6 R. The upper teeth point down and the
                // lower ones up; their tips stop at -0.05 and 0.3 R, so the mouth stays open
                // between them.
                float x = c.cx - R * 0.6f + i * R * 0.3f;
                PolyFlat(c.img, {{x - R * 0.07f, hy - R * 0.25f}, {x + R * 0.07f, hy - R * 0.25f}, {x, hy - R * 0.05f}}, p.white);
                PolyFlat(c.img, {{x - R * 0.06f, hy + R * 0.48f}, {x + R * 0.06f, hy + R * 0.48f}, {x, hy + R * 0.3f}}, p.white);
            }
            for (int i = 0; i < 4; ++i) {  // spines along the lips
                // Four angles from 1.125 pi to 1.875 pi, which is the upper half of the rim
                // because y grows downwards.
                float a = kPi + kPi * (i + 0.5f) / 4;
                Polygon(c.img, {{c.cx + std::cos(a) * R * 0.9f, hy + std::sin(a) * R * 0.8f}, {c.cx + std::cos(a) * R * 1.3f, hy + std::sin(a) * R * 1.2f},
                                {c.cx + std::cos(a + 0.15f) * R * 0.95f, hy + std::sin(a + 0.15f) * R * 0.85f}}, S(p.accent));
            }
            for (float d : {-1.0f, 1.0f}) Eye(c, c.cx + d * R * 0.45f, hy - R * 0.6f, c.L(0.04f), EyeAngry, d < 0);
            c.Head(hy, R);
            c.Body(hy, R, R * 0.9f);
            return;
        }
        case Queen: {
            GroundShadow(c, c.L(0.3f));
            // A gown of leaves down to the ground.
            std::vector<P2> gown = {{c.cx - c.L(0.08f), c.Y(0.52f)}, {c.cx + c.L(0.08f), c.Y(0.52f)}};
            // Starts at the right end because the outline arrives from the right shoulder; the
            // other direction would make the polygon cross itself. Odd points are lifted by 0.04
            // for a jagged hem. For negative odd i, i % 2 is -1, which counts as true as well, so
            // both sides match.
            for (int i = 4; i >= -4; --i) {
                float x = c.cx + i * c.L(0.075f);
                gown.push_back({x, c.gy - c.L(0.01f) - (i % 2 ? c.L(0.04f) : 0)});
            }
            Polygon(c.img, gown, S(leaf));
            for (int i = 1; i < 4; ++i) Line(c.img, int(c.cx), int(c.Y(0.5f)), int(c.cx - i * c.L(0.08f)), int(c.gy - c.L(0.05f)), leaf.line);
            // Thorny vine arms.
            Curve(c.img, {c.cx - c.L(0.06f), c.Y(0.48f)}, {c.cx - c.L(0.3f), c.Y(0.5f)}, {c.cx - c.L(0.38f), c.Y(0.72f)}, c.L(0.03f), c.L(0.015f), S(leaf));
            for (int i = 0; i < 3; ++i) {
                // The height grows with the square of i, giving 0.5, 0.53 and 0.62. That keeps the
                // thorns near the bend of the arm, whose curve is not read here.
                float x = c.cx - c.L(0.16f + 0.08f * i), y = c.Y(0.5f + 0.06f * i * i * 0.5f);
                Polygon(c.img, {{x - c.L(0.015f), y}, {x, y - c.L(0.05f)}, {x + c.L(0.015f), y}}, S(p.accent));
            }
            Circle(c.img, c.cx - c.L(0.38f), c.Y(0.74f), c.L(0.05f), S(p.body));
            float hy = c.Y(0.68f), R = c.L(0.12f);
            for (int layer = 0; layer < 2; ++layer) {  // rose petals around the face
                int n = 8;
                for (int i = 0; i < n; ++i) {
                    // The second layer is turned by half a petal, sits at 0.95 R instead of 1.25 R
                    // and has smaller circles, so its petals fill the gaps and lie over the first
                    // ones. The face circle then covers the middle.
                    float a = (i + 0.5f * layer) * 2 * kPi / n, d = R * (1.25f - 0.3f * layer);
                    Circle(c.img, c.cx + std::cos(a) * d, hy + std::sin(a) * d, R * (0.55f - 0.1f * layer), S(p.body));
                }
            }
            Circle(c.img, c.cx, hy, R, S(MakeRampHsv(40, 0.35f, 0.95f)));
            FaceSpec f{hy - R * 0.15f, R * 0.42f, c.L(0.035f), hy + R * 0.35f, R * 0.3f, EyeAngry, MouthSmile};
            Face(c, f);
            c.Head(hy, R * 1.5f);
            c.Body(c.Y(0.3f), c.L(0.3f), c.L(0.25f));
            // The queen also gets a crown through kCrown, even where c.Crowned() is false.
            if (c.Crowned() || c.Has(kCrown)) Crown(c, hy - R * 1.6f, c.L(0.09f), c.L(0.1f));
            return;
        }
        default: break;
    }
    float headR = c.L(r.Range(0.13f, 0.17f)) * (c.Big() ? 1.15f : 1.0f);
    float headY = c.Y(r.Range(0.52f, 0.6f));
    GroundShadow(c, c.L(0.2f));
    bool pot = r.Chance(0.5f);
    // baseY is where the stem begins: 0.16 up in a pot, 0.06 up on bare roots. Pot, roots, leaf
    // arms and the recorded body are placed from it.
    float baseY = c.gy - c.L(pot ? 0.16f : 0.06f);
    Capsule(c.img, c.cx, baseY, c.cx, headY, c.L(0.04f), c.L(0.035f), S(leaf));
    for (float d : {-1.0f, 1.0f}) {  // leaf arms
        // Halfway up the stem and then 0.04 lower, so the arms keep their place on it whether the
        // plant is potted or rooted.
        float ly = (baseY + headY) / 2 + c.L(0.04f);
        Curve(c.img, {c.cx, ly}, {c.cx + d * c.L(0.18f), ly - c.L(0.12f)}, {c.cx + d * c.L(0.34f), ly - c.L(0.02f)},
              c.L(0.03f), c.L(0.07f), S(leaf));
        Ellipse(c.img, c.cx + d * c.L(0.33f), ly - c.L(0.01f), c.L(0.08f), c.L(0.05f), S(leaf));
    }
    if (pot) {
        Ramp clay = MakeRampHsv(20, 0.6f, 0.7f);
        // Drawn after the stem, so the stem seems to grow out of the pot. The rim that follows is
        // a little wider and covers the pot's upper edge.
        Polygon(c.img, {{c.cx - c.L(0.17f), baseY - c.L(0.02f)}, {c.cx + c.L(0.17f), baseY - c.L(0.02f)},
                        {c.cx + c.L(0.12f), c.gy}, {c.cx - c.L(0.12f), c.gy}}, S(clay));
        RoundRect(c.img, c.cx - c.L(0.19f), baseY - c.L(0.05f), c.L(0.38f), c.L(0.06f), c.s, S(clay));
    } else {
        for (float d : {-1.0f, 1.0f})
            Curve(c.img, {c.cx, baseY}, {c.cx + d * c.L(0.12f), baseY}, {c.cx + d * c.L(0.2f), c.gy - 1}, c.L(0.035f), c.L(0.015f), S(MakeRampHsv(30, 0.45f, 0.5f)));
    }
    // Gives 6, 8 or 10 petals. With an even count and the half step in a, the petals lie in
    // matching pairs about the centre line, so the mirrored half agrees with the one drawn here.
    int n = 2 * r.Int(3, 5);  // petals around the face
    // The petals are centred just outside the face and are at least 0.55 headR in radius, so they
    // reach well under it and leave no gap when the face circle is drawn on top.
    float pr = headR * r.Range(0.55f, 0.75f), pd = headR * 1.05f;
    for (int i = 0; i < n; ++i) {
        float a = (i + 0.5f) * 2 * kPi / n;
        Ellipse(c.img, c.cx + std::cos(a) * pd, headY + std::sin(a) * pd, pr, pr, S(c.pal.body));
    }
    // Big plants bite for certain, yet Chance is asked first and uses up its number. The flag
    // later overrides the mouth and eyes that RandomFace chose.
    bool biter = r.Chance(0.35f) || c.Big();
    Circle(c.img, c.cx, headY, headR, S(MakeRampHsv(48, 0.55f, 0.95f)));
    FaceSpec f = RandomFace(c, headY - headR * 0.2f, headR * 0.42f, c.L(0.045f), headY + headR * 0.25f, headR * 0.4f);
    if (biter) f.mouth = MouthTeeth, f.eye = EyeAngry;
    Face(c, f);
    c.Head(headY, headR + pr);
    // baseY is the larger of the two, as y grows downwards, so the recorded half height comes out
    // positive.
    c.Body((baseY + headY) / 2, c.L(0.12f), (baseY - headY) / 2);
}

// ---------------------------------------------------------------- mushrooms

namespace {

void Toadstool(Ctx& c, float x, float scale, bool face) {
    auto& r = c.rng;
    const Pal& p = c.pal;
    float capRx = c.L(r.Range(0.3f, 0.4f)) * scale, capRy = c.L(r.Range(0.17f, 0.22f)) * scale;
    float stW = c.L(r.Range(0.22f, 0.28f)) * scale, stH = c.L(r.Range(0.26f, 0.32f)) * scale;
    // The stem ends 0.04 above the ground, and the two feet, centred at 0.035, close the space
    // below it. Both distances carry scale, so small mushrooms stand on the ground too.
    float stY = c.gy - c.L(0.04f) * scale - stH;
    // The cap's widest line lies 0.04 below the top of the stem, so the cap drawn later hides the
    // stem's upper edge.
    float capY = stY + c.L(0.04f) * scale;
    for (float d : {-1.0f, 1.0f}) Ellipse(c.img, x + d * stW * 0.3f, c.gy - c.L(0.035f) * scale, c.L(0.07f) * scale, c.L(0.04f) * scale, S(p.belly));
    if (face)
        for (float d : {-1.0f, 1.0f})
            Capsule(c.img, x + d * stW * 0.45f, stY + stH * 0.45f, x + d * stW * 0.85f, stY + stH * 0.75f, c.L(0.03f), c.L(0.035f), S(p.belly));
    RoundRect(c.img, x - stW / 2, stY, stW, stH, 5 * c.s * scale, S(p.belly));
    PaintShape(
        c.img, int(x - capRx - 1), int(capY - capRy - 1), int(x + capRx + 1), int(capY + capRy * 0.35f + 1),
        [&](float px, float py, float& u, float& v) {
            // The upper half of an ellipse plus a shallow lip below it, 0.3 capRy deep in the
            // middle, 0.225 at u = 0.5 and 0 at the rim. The box reaches 0.35 capRy down, which is
            // deep enough for the lip.
            u = (px - x) / capRx;
            v = (py - capY) / capRy;
            float bottom = capRy * 0.3f * (1 - u * u);
            return (v <= 0 && u * u + v * v <= 1) || (v > 0 && py - capY <= bottom && std::fabs(u) <= 1);
        },
        S(p.body));
    Rgba spot = p.belly.light;
    DiscFlat(c.img, x, capY - capRy * 0.6f, capRy * 0.22f, spot);
    for (float d : {-1.0f, 1.0f}) {
        DiscFlat(c.img, x + d * capRx * 0.55f, capY - capRy * 0.35f, capRy * 0.2f, spot);
        DiscFlat(c.img, x + d * capRx * 0.3f, capY - capRy * 0.05f, capRy * 0.13f, spot);
    }
    if (face) {
        FaceSpec f = RandomFace(c, stY + stH * 0.42f, stW * 0.22f, c.L(0.045f), stY + stH * 0.68f, stW * 0.15f);
        Face(c, f);
        c.Head(capY, capRy * 1.2f);
        c.Body(stY + stH * 0.5f, stW * 0.5f, stH * 0.5f);
        if (c.Crowned()) Crown(c, capY - capRy + c.L(0.02f), c.L(0.1f), c.L(0.1f));
    }
}

}  // namespace

void Mushroom(Ctx& c) {
    const Pal& p = c.pal;
    if (c.Form() == form::mushroom::Cluster) {
        GroundShadow(c, c.L(0.36f));
        // The two small ones stand to the left, and the mirror adds their counterparts. The large
        // one comes last, so it covers its neighbours where they overlap, and it is the one that
        // records head and body.
        Toadstool(c, c.cx - c.L(0.27f), 0.55f, false);
        Toadstool(c, c.cx - c.L(0.15f), 0.4f, false);
        Toadstool(c, c.cx, 0.8f, true);
        return;
    }
    if (c.Form() == form::mushroom::Inkcap) {
        GroundShadow(c, c.L(0.2f));
        float stW = c.L(0.14f), stTop = c.Y(0.48f);
        RoundRect(c.img, c.cx - stW / 2, stTop, stW, c.gy - stTop - c.L(0.02f), 3 * c.s, S(p.belly));
        for (float d : {-1.0f, 1.0f}) Ellipse(c.img, c.cx + d * stW * 0.5f, c.gy - c.L(0.03f), c.L(0.06f), c.L(0.035f), S(p.belly));
        // A tall bell of a cap with a ragged, inky hem.
        float top = c.Y(0.98f), hem = c.Y(0.42f), w = c.L(0.19f);
        // The outline goes from the tip down the right side, along the hem from right to left and
        // back up the left side. In the hem loop the odd points hang 0.04 lower, which makes the
        // ragged edge.
        std::vector<P2> cap = {{c.cx, top}, {c.cx + w * 0.6f, top + c.L(0.05f)}, {c.cx + w * 0.95f, top + c.L(0.2f)}, {c.cx + w, hem}};
        for (int i = 4; i >= -4; --i) cap.push_back({c.cx + i * w / 4, hem + (i % 2 ? c.L(0.04f) : 0)});
        cap.push_back({c.cx - w, hem});
        cap.push_back({c.cx - w * 0.95f, top + c.L(0.2f)});
        cap.push_back({c.cx - w * 0.6f, top + c.L(0.05f)});
        Polygon(c.img, cap, S(p.body));
        // The pleats draw together towards the top: they start at i / 4 of w on the hem and end at
        // i / 6 of w, as the bell narrows.
        for (int i = 1; i < 4; ++i) Line(c.img, int(c.cx - w * i / 4), int(hem), int(c.cx - w * i / 6), int(top + c.L(0.12f)), p.body.line);
        for (float d : {-0.5f, -1.0f}) DiscFlat(c.img, c.cx + d * w, hem + c.L(0.08f), c.L(0.025f), p.body.shadow);
        // The face sits on the stem, under the cap: the hem's lowest points are at 0.42 - 0.04 =
        // 0.38, which leaves the eyes at 0.32 and the mouth at 0.22 uncovered.
        FaceSpec f = RandomFace(c, c.Y(0.32f), stW * 0.3f, c.L(0.035f), c.Y(0.22f), stW * 0.2f);
        Face(c, f);
        c.Head(c.Y(0.7f), w);
        c.Body(c.Y(0.25f), stW * 0.5f, c.L(0.2f));
        if (c.Crowned()) Crown(c, top + c.L(0.03f), c.L(0.07f), c.L(0.08f));
        return;
    }
    GroundShadow(c, c.L(0.28f));
    Toadstool(c, c.cx, 1.0f, true);
}

}  // namespace qv::assetgen::kit
