/*
 * Draws the small pictures of the game, such as gear, relics, currencies, frames and buttons, from
 * shapes at hand-set coordinates, and holds a tiny pixel font. Item names are first turned into
 * kind numbers by word lists, and those numbers select a case in the drawing switches. Gear takes
 * its colours from a rank palette and ends in a shared finishing step that inks the edge and may
 * add a glow, while relics build their own palette from one random hue. Later shapes cover earlier
 * ones, so the order of calls within a drawing is its layering. Nothing but constant tables is
 * kept between calls, so the drawings can be requested in any order.
 */
#include "Icons.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <vector>

#include "Draw.h"
#include "Tables.h"

namespace qv::assetgen {

namespace {

constexpr float kPi = 3.14159265f;
const Rgba kInk = Hsv(250, 0.55f, 0.12f);

// Takes the style from S and replaces lx and ly with one fixed pair, so shapes styled here or
// through Lshine agree on those values. Passing false for outline leaves a shape without its own
// edge, which the feather needs.
Style L(const Ramp& r, bool outline = true) {
    Style s = S(r, outline);
    s.lx = -0.55f, s.ly = -0.55f;
    return s;
}
Style Lshine(const Ramp& r) {
    Style s = L(r);
    s.shine = true;
    return s;
}

// Points along a diagonal axis from bottom-left to top-right.
struct Axis {
    P2 o;
    float dx = 0.7071f, dy = -0.7071f;
    // Here t runs along the axis and w across it, with positive w toward the lower right because y
    // grows downward. From origin (5.5, 26.5), At(20, 0) gives about (19.6, 12.4). The direction
    // has length 1, so t and w are in pixels.
    P2 At(float t, float w) const { return {o.x + t * dx - w * dy, o.y + t * dy + w * dx}; }
};

// The colours one piece of gear is built from. glowC is assigned only for rank 3 and above, so it
// must be read only when glow is true, as Finish does.
struct Mats {
    Ramp blade, guard, grip, gem, cloth, wood;
    bool glow;
    Rgba glowC;
};

// Takes random numbers in a fixed order: gem hue, cloth hue, then the blade hue for the top rank.
// Callers go on drawing from the same generator for shape choices, so adding, removing or swapping
// a draw here changes the gear made from existing seeds.
Mats RankMats(int rank, Rng& r) {
    Mats m;
    // Only rank 0 uses this hue, but it is drawn for all ranks, which keeps the cloth hue the same
    // for one seed whatever the rank.
    float gemHue = r.Range(0, 360);
    m.wood = MakeRampHsv(28, 0.55f, 0.55f);
    m.cloth = MakeRampHsv(r.Range(0, 360), 0.55f, 0.65f);
    // This test uses the unclamped rank and still agrees with the switch: a rank of 5 glows here
    // and is clamped to 3 below, where glowC is set.
    m.glow = rank >= 3;
    switch (std::clamp(rank, 0, 3)) {
        case 0:
            m.blade = MakeRampHsv(210, 0.08f, 0.7f, 1.2f);
            m.guard = MakeRampHsv(30, 0.35f, 0.45f);
            m.grip = MakeRampHsv(25, 0.5f, 0.4f);
            m.gem = MakeRampHsv(gemHue, 0.3f, 0.6f);
            break;
        case 1:
            m.blade = MakeRampHsv(205, 0.15f, 0.85f, 1.2f);
            m.guard = MakeRampHsv(215, 0.2f, 0.7f, 1.2f);
            m.grip = MakeRampHsv(220, 0.45f, 0.45f);
            m.gem = MakeRampHsv(210, 0.75f, 0.9f);
            break;
        case 2:
            m.blade = MakeRampHsv(200, 0.06f, 0.95f, 1.1f);
            m.guard = MakeRampHsv(45, 0.8f, 0.95f);
            m.grip = MakeRampHsv(350, 0.6f, 0.5f);
            m.gem = MakeRampHsv(355, 0.8f, 0.9f);
            break;
        default: {
            // One of four hues sets the whole top-rank scheme, with the gem on the opposite side
            // of the colour wheel. Sums aren't wrapped: a blade at 280 asks for a grip at 310 and
            // a gem at 460.
            float h = r.Pick(std::vector<float>{280, 185, 330, 150});
            m.blade = MakeRampHsv(h, 0.45f, 0.95f);
            m.guard = MakeRampHsv(45, 0.85f, 1.0f);
            m.grip = MakeRampHsv(h + 30, 0.6f, 0.45f);
            m.gem = MakeRampHsv(h + 180, 0.7f, 1.0f);
            m.glowC = Hsv(h, 0.5f, 1.0f, 150);
            break;
        }
    }
    return m;
}

// The gem is a diamond reaching r from its centre in four directions, so r = 2.5 makes it 5 pixels
// wide and high.
void GemAt(Image& img, float x, float y, float r, const Ramp& g) {
    Polygon(img, {{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}}, Lshine(g));
}

// Inking comes first, so that the dark edge follows the object and not the halo. The halo then
// goes on a fresh canvas with the finished picture laid over it, since drawing it straight onto
// img would tint the object. With a null m, or one that doesn't glow, only the inking happens.
void Finish(Image& img, const Mats* m = nullptr) {
    img.OutlineInside(kInk);
    if (m && m->glow) {
        Image out(img.W(), img.H());
        Glow(out, img.W() / 2.0f, img.H() / 2.0f, img.W() * 0.55f, m->glowC, 0.7f, 4);
        out.Blit(img, 0, 0);
        img = out;
    }
}

}  // namespace

// The first match in list order wins, not the first word in the name: a name holding both "belt"
// and "sword" is a Sword, as "sword" is listed earlier. A new word's position therefore matters.
// The result is a Gear value as an int, or -1 when no word matches, and AddIcons then tries the
// relic words.
int GearFromName(const std::string& name) {
    static const std::vector<std::pair<const char*, Gear>> words = {
        {"sword", Gear::Sword}, {"blade", Gear::Sword}, {"saber", Gear::Sword}, {"katana", Gear::Sword},
        {"rapier", Gear::Sword}, {"halberd", Gear::Axe}, {"axe", Gear::Axe}, {"hammer", Gear::Axe},
        {"spear", Gear::Spear}, {"lance", Gear::Spear}, {"cudgel", Gear::Club}, {"club", Gear::Club},
        {"mace", Gear::Club}, {"whip", Gear::Whip}, {"sling", Gear::Bow}, {"belt", Gear::Belt}, {"sash", Gear::Belt},
        {"bracer", Gear::Gloves}, {"cloak", Gear::Armor}, {"mantle", Gear::Armor}, {"veil", Gear::Armor},
        {"buckler", Gear::Shield}, {"cap", Gear::Helmet}, {"plume", Gear::Helmet},
        {"staff", Gear::Staff}, {"rod", Gear::Staff}, {"wand", Gear::Staff}, {"bow", Gear::Bow}, {"shortbow", Gear::Bow}, {"longbow", Gear::Bow},
        {"dagger", Gear::Dagger}, {"knife", Gear::Dagger}, {"shield", Gear::Shield}, {"helm", Gear::Helmet},
        {"hat", Gear::Helmet}, {"crown", Gear::Helmet}, {"armor", Gear::Armor}, {"armour", Gear::Armor},
        {"mail", Gear::Armor}, {"robe", Gear::Armor}, {"vest", Gear::Armor}, {"boot", Gear::Boots},
        {"shoe", Gear::Boots}, {"glove", Gear::Gloves}, {"gauntlet", Gear::Gloves}, {"ring", Gear::Ring},
        {"amulet", Gear::Amulet}, {"pendant", Gear::Amulet}, {"necklace", Gear::Amulet}, {"charm", Gear::Amulet}};
    for (auto& [w, g] : words)
        if (NameHasWord(name, w)) return int(g);
    return -1;
}

// Works like GearFromName, with its own order: "crystal orb" gives Orb because "orb" stands before
// "crystal". Some words are in both lists. "crown" is a Helmet and "ring" a Ring for equipment,
// which asks the gear list first, but they become Crown and Coin for treasures.
int RelicFromName(const std::string& name) {
    static const std::vector<std::pair<const char*, Relic>> words = {
        {"crown", Relic::Crown}, {"tiara", Relic::Crown}, {"chalice", Relic::Chalice}, {"grail", Relic::Chalice},
        {"cup", Relic::Chalice}, {"orb", Relic::Orb}, {"sphere", Relic::Orb}, {"book", Relic::Tome},
        {"tome", Relic::Tome}, {"grimoire", Relic::Tome}, {"gem", Relic::Gems}, {"jewel", Relic::Gems},
        {"crystal", Relic::Gems}, {"key", Relic::Key}, {"scroll", Relic::Scroll}, {"map", Relic::Scroll},
        {"mask", Relic::Mask}, {"idol", Relic::Idol}, {"statue", Relic::Idol}, {"lamp", Relic::Lamp},
        {"lantern", Relic::Lamp}, {"hourglass", Relic::Hourglass}, {"clock", Relic::Hourglass},
        {"feather", Relic::Feather}, {"wing", Relic::Feather}, {"horn", Relic::Horn}, {"mirror", Relic::Mirror},
        {"coin", Relic::Coin}, {"medal", Relic::Coin}, {"egg", Relic::Egg}, {"pouch", Relic::Pouch},
        {"bag", Relic::Pouch}, {"harp", Relic::Harp}, {"lyre", Relic::Harp}, {"anchor", Relic::Anchor},
        {"bell", Relic::Bell}, {"seed", Relic::Seed}, {"compass", Relic::Compass}, {"candle", Relic::Lamp},
        {"conch", Relic::Horn}, {"shell", Relic::Horn}, {"cradle", Relic::Chalice}, {"eye", Relic::Orb},
        {"heart", Relic::Gems}, {"pebble", Relic::Egg}, {"monocle", Relic::Mirror}, {"ring", Relic::Coin}};
    for (auto& [w, g] : words)
        if (NameHasWord(name, w)) return int(g);
    return -1;
}

// Builds the palette first and then draws the chosen kind with the same generator, so colour and
// shape both follow from the seed. All kinds share a 32 x 32 canvas and pass through Finish at the
// end, so a case shouldn't ink its own outer edge.
Image DrawGear(Gear kind, int rank, uint64_t seed) {
    Rng r(seed);
    Mats m = RankMats(rank, r);
    Image img(32, 32);
    // The shared axis for long weapons starts near the bottom-left corner. A sword tip at t = 28
    // lands at about (25.3, 6.7), which leaves room for the outline.
    Axis a{{5.5f, 26.5f}};
    switch (kind) {
        case Gear::Sword: {
            // The tip is at len and the blade narrows over the last 3 units, so a length of 25
            // keeps its full width up to 22. w is half the blade's width.
            float len = r.Range(25, 28), w = r.Range(1.9f, 2.6f);
            Polygon(img, {a.At(6, -w), a.At(len - 3, -w), a.At(len, 0), a.At(len - 3, w), a.At(6, w)}, Lshine(m.blade));
            Line(img, int(a.At(7, 0).x), int(a.At(7, 0).y), int(a.At(len - 3, 0).x), int(a.At(len - 3, 0).y), m.blade.light);
            Capsule(img, a.At(0.5f, 0).x, a.At(0.5f, 0).y, a.At(5, 0).x, a.At(5, 0).y, 1.5f, 1.5f, L(m.grip));
            // The guard lies across the axis at 5.5 with a radius of 1.6 and so covers the blade's
            // square end at 6. Drawn before the blade, it would be cut by it.
            Capsule(img, a.At(5.5f, -5.5f).x, a.At(5.5f, -5.5f).y, a.At(5.5f, 5.5f).x, a.At(5.5f, 5.5f).y, 1.6f, 1.6f, L(m.guard));
            Circle(img, a.At(-0.5f, 0).x, a.At(-0.5f, 0).y, 2.0f, L(m.guard));
            if (rank >= 1) GemAt(img, a.At(5.5f, 0).x, a.At(5.5f, 0).y, 1.6f, m.gem);
            break;
        }
        case Gear::Dagger: {
            // The dagger ends at t = 19, much shorter than a sword, so its own origin lies 3
            // pixels further in from the left and the bottom to keep it near the middle.
            Axis b{{8.5f, 23.5f}};
            Polygon(img, {b.At(5, -2.2f), b.At(15, -2.4f), b.At(19, 1.0f), b.At(14, 2.2f), b.At(5, 2.2f)}, Lshine(m.blade));
            Capsule(img, b.At(0, 0).x, b.At(0, 0).y, b.At(4, 0).x, b.At(4, 0).y, 1.5f, 1.5f, L(m.grip));
            Capsule(img, b.At(4.5f, -4).x, b.At(4.5f, -4).y, b.At(4.5f, 4).x, b.At(4.5f, 4).y, 1.3f, 1.3f, L(m.guard));
            if (rank >= 1) GemAt(img, b.At(4.5f, 0).x, b.At(4.5f, 0).y, 1.4f, m.gem);
            break;
        }
        case Gear::Axe: {
            Capsule(img, a.At(0, 0).x, a.At(0, 0).y, a.At(25, 0).x, a.At(25, 0).y, 1.6f, 1.6f, L(m.wood));
            // Ranks 2 and 3 always get two heads and skip the random draw; lower ranks get them
            // 30% of the time.
            bool dbl = rank >= 2 || r.Chance(0.3f);
            P2 c = a.At(20, 0);
            // Side 1 comes first, so breaking out at side -1 leaves a complete single-headed axe.
            for (int side : {1, -1}) {
                if (side == -1 && !dbl) break;
                std::vector<P2> head;
                for (int i = 0; i <= 8; ++i) {
                    // Nine points sweep from -90 to 90 degrees for the cutting edge. At the ends
                    // the edge is 3 from the axis, at 13.5 and 26.5 along it; in the middle it
                    // bulges to 3 + 7 = 10. The two points added after the loop bring the outline
                    // back close to the handle.
                    float t = -kPi / 2 + i * kPi / 8;
                    head.push_back(a.At(20 + std::sin(t) * 6.5f, side * (3 + std::cos(t) * 7)));
                }
                head.push_back(a.At(23, side * 1.5f));
                head.push_back(a.At(17, side * 1.5f));
                Polygon(img, head, Lshine(m.blade));
            }
            Circle(img, c.x, c.y, 2.0f, L(m.guard));
            break;
        }
        case Gear::Spear: {
            Capsule(img, a.At(-1, 0).x, a.At(-1, 0).y, a.At(20, 0).x, a.At(20, 0).y, 1.3f, 1.3f, L(m.wood));
            // The last point, on the axis at 20, notches the back of the spearhead, whose rear
            // corners are at 18. The shaft's end is also at 20, so the two meet there, and the
            // guard drawn next covers the joint.
            Polygon(img, {a.At(18, -3.2f), a.At(23, -2.5f), a.At(29, 0), a.At(23, 2.5f), a.At(18, 3.2f), a.At(20, 0)}, Lshine(m.blade));
            Capsule(img, a.At(17.5f, -2).x, a.At(17.5f, -2).y, a.At(17.5f, 2).x, a.At(17.5f, 2).y, 1.2f, 1.2f, L(m.guard));
            if (rank >= 1) Polygon(img, {a.At(15, 1), a.At(11, 4), a.At(13, 1)}, L(m.cloth));
            break;
        }
        case Gear::Staff: {
            Capsule(img, a.At(-1, 0).x, a.At(-1, 0).y, a.At(21, 0).x, a.At(21, 0).y, 1.4f, 1.2f, L(m.wood));
            P2 c = a.At(24, 0);
            // Two mirrored prongs rise on either side of the orb's centre at 24. The orb is drawn
            // after them and overlaps them, so that it looks held.
            for (int s : {-1, 1}) Curve(img, a.At(19, 0), a.At(21, s * 4.5f), a.At(26.5f, s * 2.5f), 1.1f, 0.6f, L(m.guard));
            Style orb = Lshine(m.gem);
            Circle(img, c.x, c.y, 3.6f, orb);
            break;
        }
        case Gear::Bow: {
            // The bow needs a longer diagonal, so it has an origin closer to the corner. Its
            // string runs from t = 2 to 33, about (5.4, 26.6) to (27.3, 4.7), and the negative w
            // values put the stave on the upper-left side.
            Axis b{{4, 28}};
            Curve(img, b.At(2, 0), b.At(17, -13), b.At(33, 0), 1.2f, 1.2f, L(m.wood));
            Line(img, int(b.At(2, 0).x), int(b.At(2, 0).y), int(b.At(33, 0).x), int(b.At(33, 0).y), Hex(0xE8E0D0));
            Capsule(img, b.At(14.5f, -6.2f).x, b.At(14.5f, -6.2f).y, b.At(19.5f, -6.2f).x, b.At(19.5f, -6.2f).y, 1.8f, 1.8f, L(m.grip));
            if (rank >= 1) {
                GemAt(img, b.At(2, 0).x + 1, b.At(2, 0).y - 1, 1.4f, m.gem);
                GemAt(img, b.At(33, 0).x - 1, b.At(33, 0).y + 1, 1.4f, m.gem);
            }
            break;
        }
        case Gear::Shield: {
            // The rim is a larger shape in the guard colour with a smaller face on top: for the
            // round shield, radii 13 and 10.5 leave 2.5 pixels showing. Rank 0 gets a wooden face
            // with two plank lines, and higher ranks a coloured face with a cross and gem.
            Ramp face = rank == 0 ? m.wood : m.cloth;
            bool round = r.Chance(0.4f);
            if (round) {
                Circle(img, 16, 16, 13, L(m.guard));
                Circle(img, 16, 16, 10.5f, L(face));
            } else {
                Polygon(img, {{4, 4}, {28, 4}, {27, 17}, {16, 29.5f}, {5, 17}}, L(m.guard));
                Polygon(img, {{7, 7}, {25, 7}, {24, 16.5f}, {16, 26}, {8, 16.5f}}, L(face));
            }
            if (rank == 0) {
                Line(img, 12, 6, 12, 26, face.line);
                Line(img, 20, 6, 20, 26, face.line);
            } else {
                // The upright covers x 15 to 17 and the crossbar y 13 to 15, so the bars cross
                // around (16, 14), exactly where the gem is centred.
                img.FillRect(15, 8, 2, 16, m.guard.base);
                img.FillRect(10, 13, 12, 2, m.guard.base);
                GemAt(img, 16, 14, 2.5f, m.gem);
            }
            break;
        }
        case Gear::Helmet: {
            Ellipse(img, 16, 17, 11, 10.5f, Lshine(m.blade));
            // The eye slit is an ink box with a slightly lighter one inset by a pixel on each
            // side, which leaves a dark border around the opening.
            img.FillRect(6, 18, 20, 4, kInk);
            img.FillRect(7, 19, 18, 2, Hex(0x302840));
            RoundRect(img, 4.5f, 22, 23, 5, 2, L(m.guard));
            if (rank >= 1) {
                Curve(img, {16, 6}, {22, 1}, {28, 6}, 2.4f, 1.2f, L(m.cloth));
            }
            if (rank >= 2)
                for (int s : {-1, 1}) Curve(img, {16.0f + s * 8, 10}, {16.0f + s * 14, 8}, {16.0f + s * 13, 1}, 1.8f, 0.6f, L(m.guard));
            break;
        }
        case Gear::Armor: {
            Polygon(img, {{9, 6}, {23, 6}, {26, 12}, {24, 28}, {8, 28}, {6, 12}}, Lshine(m.blade));
            for (int s : {-1, 1}) Ellipse(img, 16.0f + s * 10, 10, 5.5f, 4.5f, L(m.guard));
            Polygon(img, {{12, 5}, {20, 5}, {16, 11}}, Flat(Rgba{}));
            Line(img, 16, 11, 16, 27, m.blade.line);
            img.FillRect(9, 21, 15, 2, m.guard.base);
            if (rank >= 1) GemAt(img, 16, 17, 2.3f, m.gem);
            break;
        }
        case Gear::Boots: {
            for (int i = 0; i < 2; ++i) {
                // The first boot is offset by (-2, 0) and the second by (6, -3), so the second
                // stands to the right and a little higher. Being drawn later, it covers the first
                // where they overlap, from x 12 to 19.
                float ox = i * 8.0f - 2, oy = i * -3.0f;
                Ramp leather = rank == 0 ? m.wood : (rank == 1 ? m.grip : m.cloth);
                Polygon(img, {{ox + 6, oy + 8}, {ox + 14, oy + 8}, {ox + 14, oy + 22}, {ox + 21, oy + 25}, {ox + 21, oy + 29}, {ox + 6, oy + 29}}, L(leather));
                RoundRect(img, ox + 5, oy + 7, 10, 4, 1, L(m.guard));
            }
            break;
        }
        case Gear::Gloves: {
            Ramp g = rank == 0 ? m.wood : m.blade;
            RoundRect(img, 9, 12, 14, 15, 4, Lshine(g));
            // The four fingers start at y 6.5, 5.5, 5.5 and 6.5, so the middle two stand tallest.
            // At 3.4 apart and 3.2 wide they nearly touch, and they run down over the top of the
            // palm to join it.
            for (int f = 0; f < 4; ++f) RoundRect(img, 9.5f + f * 3.4f, 5 + std::abs(f - 1.5f), 3.2f, 10, 1.5f, L(g));
            Capsule(img, 8, 20, 4.5f, 14, 2.2f, 1.8f, L(g));
            RoundRect(img, 8, 24, 16, 5, 1.5f, L(m.guard));
            if (rank >= 1) GemAt(img, 16, 18, 2.2f, m.gem);
            break;
        }
        case Gear::Ring: {
            Style band = Lshine(m.guard);
            PaintShape(
                img, 4, 8, 28, 30,
                [](float x, float y, float& u, float& v) {
                    // Keeps the points between two ellipses. d is a squared distance, so the inner
                    // limit of 0.45 means about 0.67 of the outer radii: 10.5 by 8.5 outside,
                    // roughly 7.0 by 5.7 for the finger hole. u and v are the offsets from the
                    // centre in units of those radii.
                    float dx = (x - 16) / 10.5f, dy = (y - 20) / 8.5f, d = dx * dx + dy * dy;
                    u = dx, v = dy;
                    return d <= 1 && d >= 0.45f;
                },
                band);
            Polygon(img, {{11, 11}, {21, 11}, {16, 17}}, L(m.guard));
            GemAt(img, 16, 7.5f, 4.5f, m.gem);
            break;
        }
        case Gear::Amulet: {
            // About 50 dots trace half a sine wave that sags from y 4 at the ends to 16 in the
            // middle. A step moves less than a pixel in x and in y, so the chain has no gaps, and
            // odd and even steps alternate light and dark as links.
            for (float t = 0; t <= 1.0f; t += 0.02f) {
                float x = 5 + t * 22, y = 4 + std::sin(t * kPi) * 12;
                Dot(img, int(x), int(y), int(t * 50) % 2 ? m.guard.light : m.guard.shadow);
            }
            Circle(img, 16, 22, 7, L(m.guard));
            Circle(img, 16, 22, 4.5f, Lshine(m.gem));
            break;
        }
        case Gear::Club: {
            Capsule(img, a.At(0, 0).x, a.At(0, 0).y, a.At(14, 0).x, a.At(14, 0).y, 1.6f, 2.4f, L(m.grip));
            Capsule(img, a.At(14, 0).x, a.At(14, 0).y, a.At(26, 0).x, a.At(26, 0).y, 3.0f, 4.6f, L(rank == 0 ? m.wood : m.blade));
            for (int k = 0; k < 3; ++k) {
                // The spikes alternate sides along the head: k = 0 at 18 on the -4.2 side, k = 1
                // at 21.5 on the +4.2 side, k = 2 at 25 on the -4.2 side again.
                P2 q = a.At(18 + k * 3.5f, (k % 2 ? 1 : -1) * 4.2f);
                Polygon(img, {{q.x - 1.5f, q.y}, {q.x, q.y - 2.5f}, {q.x + 1.5f, q.y}}, L(m.guard));
            }
            break;
        }
        case Gear::Whip: {
            Capsule(img, 4, 27, 10, 21, 1.8f, 1.6f, L(m.grip));
            // The lash is two curves joined at (22, 8), starting where the grip ends at (10, 21).
            // If a shared point moves, both shapes that use it must move too.
            Curve(img, {10, 21}, {28, 24}, {22, 8}, 1.3f, 0.8f, L(m.wood));
            Curve(img, {22, 8}, {16, 2}, {10, 8}, 0.9f, 0.5f, L(m.wood));
            break;
        }
        case Gear::Belt: {
            PaintShape(
                img, 2, 10, 30, 26,
                [](float x, float y, float& u, float& v) {
                    // A flattened loop seen from slightly above, built like the ring: the limit of
                    // 0.5 leaves a hole of about 0.71 of the outer radii. Its front part passes
                    // near y 23 to 25, which is where the buckle is placed.
                    float dx = (x - 16) / 13, dy = (y - 18) / 7, d = dx * dx + dy * dy;
                    u = dx, v = dy;
                    return d <= 1 && d >= 0.5f;
                },
                L(m.grip));
            RoundRect(img, 11, 19, 10, 8, 1.5f, Lshine(m.guard));
            img.FillRect(14, 21, 4, 4, kInk);
            break;
        }
        case Gear::Count: break;
    }
    Finish(img, &m);
    return img;
}

// The palette is built only for its glow. DrawRelic starts again from the same seed, so the object
// matches the treasure drawn with that kind and seed. Ranks 0 to 2 return that picture unchanged,
// and rank 3 and up add the halo.
Image DrawGearAsRelic(Relic kind, int rank, uint64_t seed) {
    Rng r(seed);
    Mats m = RankMats(rank, r);
    Image img = DrawRelic(kind, seed);
    if (m.glow) Finish(img, &m);
    return img;
}

Image DrawRelic(Relic kind, uint64_t seed) {
    Rng r(seed);
    Image img(32, 32);
    // The only random draw in a relic. The other varying colours are offsets from it, so one seed
    // gives a related set: gem, gem2 at +120 and the third stone in Gems at +240 are evenly spaced
    // around the colour wheel. Gold and paper stay fixed.
    float hue = r.Range(0, 360);
    Ramp gold = MakeRampHsv(45, 0.8f, 0.95f);
    Ramp gem = MakeRampHsv(hue, 0.75f, 0.95f);
    Ramp gem2 = MakeRampHsv(hue + 120, 0.7f, 0.9f);
    Ramp cloth = MakeRampHsv(hue + 200, 0.55f, 0.6f);
    Ramp paper = MakeRampHsv(42, 0.3f, 0.92f);
    Ramp stone = MakeRampHsv(hue, 0.15f, 0.65f);
    switch (kind) {
        case Relic::Crown:
            Polygon(img, {{4, 26}, {4, 10}, {10, 17}, {16, 6}, {22, 17}, {28, 10}, {28, 26}}, Lshine(gold));
            RoundRect(img, 3.5f, 22, 25, 6, 1.5f, L(gold));
            for (int i = 0; i < 3; ++i) GemAt(img, 9.0f + i * 7, 25, 1.8f, i == 1 ? gem : gem2);
            // The balls sit 1 pixel above the crown's points, which are at y 6 in the middle and y
            // 10 at the sides.
            for (float x : {4.0f, 16.0f, 28.0f}) Circle(img, x, x == 16 ? 5.0f : 9.0f, 1.8f, L(gem));
            break;
        case Relic::Chalice:
            Polygon(img, {{6, 5}, {26, 5}, {24, 12}, {18, 17}, {14, 17}, {8, 12}}, Lshine(gold));
            Ellipse(img, 16, 6, 10, 2.2f, L(MakeRampHsv(350, 0.8f, 0.55f)));
            RoundRect(img, 14, 16, 4, 8, 1, L(gold));
            Ellipse(img, 16, 26, 8, 3, L(gold));
            GemAt(img, 16, 11, 2.5f, gem);
            break;
        case Relic::Orb:
            // The stand reaches up to y 22 and the ball down to y 23, so drawing the ball second
            // seats it in the stand.
            Polygon(img, {{9, 29}, {23, 29}, {20, 22}, {12, 22}}, L(gold));
            Circle(img, 16, 13, 10, Lshine(gem));
            Glow(img, 16, 13, 5, WithAlpha(gem.shine, 160), 1.0f, 2);
            break;
        case Relic::Tome:
            Polygon(img, {{6, 6}, {24, 4}, {27, 25}, {9, 28}}, L(cloth));
            Polygon(img, {{9, 28}, {27, 25}, {27, 27}, {9, 30}}, L(paper));
            GemAt(img, 16.5f, 16, 4, gem);
            // The gold lines run from (7, 6) to (9, 28) and from (25, 4) to (27, 25), following
            // the slanted left and right edges of the cover to within a pixel.
            for (int i = 0; i < 2; ++i) Line(img, 7 + i * 18, 6 - i * 2, 9 + i * 18, 28 - i * 3, gold.base);
            break;
        case Relic::Gems:
            GemAt(img, 11, 20, 7, gem);
            GemAt(img, 21, 21, 6, gem2);
            GemAt(img, 16, 11, 7.5f, MakeRampHsv(hue + 240, 0.7f, 0.95f));
            break;
        case Relic::Key:
            Circle(img, 9, 9, 6, L(gold));
            EllipseFlat(img, 9, 9, 2.5f, 2.5f, Rgba{});
            Capsule(img, 13, 13, 26, 26, 1.8f, 1.8f, L(gold));
            Capsule(img, 22, 22, 19, 25, 1.3f, 1.3f, L(gold));
            Capsule(img, 25, 25, 22, 28, 1.3f, 1.3f, L(gold));
            GemAt(img, 9, 9, 1.5f, gem);
            break;
        case Relic::Scroll:
            RoundRect(img, 7, 7, 18, 19, 1, L(paper));
            for (int y = 11; y < 23; y += 3) Line(img, 10, y, 21, y, paper.shadow);
            Capsule(img, 5, 6, 27, 6, 2.4f, 2.4f, L(MakeRampHsv(30, 0.5f, 0.55f)));
            Capsule(img, 5, 26, 27, 26, 2.4f, 2.4f, L(MakeRampHsv(30, 0.5f, 0.55f)));
            Circle(img, 21, 22, 3, L(MakeRampHsv(355, 0.8f, 0.75f)));
            break;
        case Relic::Mask:
            PaintShape(
                img, 4, 4, 28, 29,
                [](float x, float y, float& u, float& v) {
                    // A circle of radius 12 with its bottom trimmed by two sloping lines to
                    // suggest a chin. Three pixels from the centre the circle would reach y 26.6,
                    // but the trim stops it at 26.1; from about 8 pixels out the circle itself is
                    // the limit.
                    u = (x - 16) / 12, v = (y - 15) / 12;
                    return u * u + v * v <= 1 && y < 27 - std::fabs(x - 16) * 0.3f;
                },
                Lshine(gold));
            for (int s : {-1, 1}) EllipseFlat(img, 16.0f + s * 5, 14, 2.8f, 2.0f, kInk);
            EllipseFlat(img, 16, 22, 3, 1.2f, kInk);
            GemAt(img, 16, 8, 2, gem);
            for (int s : {-1, 1}) Polygon(img, {{16.0f + s * 9, 8}, {16.0f + s * 15, 2}, {16.0f + s * 12, 11}}, L(cloth));
            break;
        case Relic::Idol:
            RoundRect(img, 8, 25, 16, 5, 1, L(stone));
            RoundRect(img, 11, 12, 10, 14, 3, L(gold));
            Circle(img, 16, 9, 5, Lshine(gold));
            // The extra -1 for the left eye balances whole pixels around the centre line x = 16,
            // which falls between two pixels. The eyes land on columns 13 and 18, whose middles
            // are both 2.5 away; without it they would be 14 and 18.
            for (int s : {-1, 1}) Dot(img, 16 + s * 2 - (s < 0), 9, kInk);
            GemAt(img, 16, 18, 2, gem);
            break;
        case Relic::Lamp:
            Ellipse(img, 15, 20, 10, 5, Lshine(gold));
            Polygon(img, {{24, 19}, {30, 13}, {29, 16}, {25, 22}}, L(gold));
            Curve(img, {6, 18}, {1, 16}, {5, 22}, 1.3f, 1.3f, L(gold));
            Ellipse(img, 15, 15, 4, 2, L(gold));
            Glow(img, 30, 11, 5, Hsv(40, 0.6f, 1.0f, 200), 1.0f, 3);
            break;
        case Relic::Hourglass:
            RoundRect(img, 7, 3, 18, 3, 1, L(MakeRampHsv(28, 0.55f, 0.55f)));
            RoundRect(img, 7, 26, 18, 3, 1, L(MakeRampHsv(28, 0.55f, 0.55f)));
            Polygon(img, {{10, 6}, {22, 6}, {17, 16}, {22, 26}, {10, 26}, {15, 16}}, L(MakeRampHsv(195, 0.2f, 0.95f)));
            Polygon(img, {{12, 25}, {20, 25}, {16, 20}}, Flat(MakeRampHsv(hue, 0.6f, 0.9f).base));
            Polygon(img, {{12.5f, 8}, {19.5f, 8}, {16, 13}}, Flat(MakeRampHsv(hue, 0.6f, 0.9f).base));
            break;
        case Relic::Feather:
            Curve(img, {7, 28}, {12, 14}, {26, 4}, 1.0f, 1.0f, L(MakeRampHsv(40, 0.3f, 0.95f)));
            for (int i = 0; i < 9; ++i) {
                // Nine barbs on each side start along the straight line from (7, 28) to (26, 4),
                // at t from 0.2 to 0.88. They shorten toward the tip: the left ones reach 6 pixels
                // sideways at first and 2.8 at the end.
                float t = 0.2f + i * 0.085f;
                float x = 7 + t * 19, y = 28 - t * 24;
                // Own outlines are switched off here so that neighbouring barbs merge into one
                // vane; otherwise lines would cut through it. The inking at the end of the
                // function still gives the feather its edge.
                Capsule(img, x, y, x - 6 + i * 0.4f, y - 3, 1.5f, 0.8f, L(gem, false));
                Capsule(img, x, y, x + 3, y + 5 - i * 0.3f, 1.5f, 0.8f, L(gem, false));
            }
            break;
        case Relic::Horn:
            Curve(img, {5, 24}, {14, 27}, {27, 6}, 5.0f, 1.2f, Lshine(MakeRampHsv(40, 0.25f, 0.92f)));
            Capsule(img, 7, 19, 9, 27, 1.6f, 1.6f, L(gold));
            Capsule(img, 14, 20, 17, 26, 1.4f, 1.4f, L(gold));
            break;
        case Relic::Mirror:
            Capsule(img, 16, 21, 16, 29, 2.2f, 2.2f, L(gold));
            Ellipse(img, 16, 12, 10, 10.5f, L(gold));
            Ellipse(img, 16, 12, 7.5f, 8, Lshine(MakeRampHsv(195, 0.3f, 0.95f)));
            GemAt(img, 16, 24, 1.8f, gem);
            break;
        case Relic::Coin:
            Circle(img, 16, 16, 12.5f, Lshine(gold));
            Circle(img, 16, 16, 9, L(gold, true));
            Polygon(img, {{16, 9}, {18, 14}, {23, 14}, {19, 17.5f}, {20.5f, 23}, {16, 19.5f}, {11.5f, 23}, {13, 17.5f}, {9, 14}, {14, 14}},
                    Flat(gold.light));
            break;
        case Relic::Egg:
            Ellipse(img, 16, 17, 10, 12.5f, Lshine(MakeRampHsv(hue, 0.45f, 0.85f)));
            // The spots zigzag down the shell at (11, 12), (20, 16), (11, 20) and (20, 24).
            for (int i = 0; i < 4; ++i) DiscFlat(img, 11.0f + (i % 2) * 9, 12.0f + i * 4, 2.0f, MakeRampHsv(hue + 30, 0.6f, 0.65f).base);
            Line(img, 8, 16, 12, 14, kInk);
            Line(img, 12, 14, 14, 17, kInk);
            break;
        case Relic::Pouch: {
            Ramp cloth2 = MakeRampHsv(30, 0.5f, 0.62f);
            Ellipse(img, 16, 20, 11, 9, L(cloth2));
            Polygon(img, {{10, 12}, {22, 12}, {25, 5}, {19, 8}, {16, 4}, {13, 8}, {7, 5}}, L(cloth2));
            Capsule(img, 10, 12, 22, 12, 1.2f, 1.2f, L(gold));
            Circle(img, 16, 21, 3.5f, Lshine(gold));
            break;
        }
        case Relic::Harp: {
            Curve(img, {8, 28}, {2, 12}, {12, 3}, 1.8f, 1.6f, Lshine(gold));
            Curve(img, {12, 3}, {20, 8}, {26, 4}, 1.6f, 1.4f, L(gold));
            Capsule(img, 8, 28, 26, 27, 1.8f, 1.8f, L(gold));
            Capsule(img, 26, 4, 26, 27, 1.6f, 1.6f, L(gold));
            // Integer division lowers the string tops in steps, to y 7, 7, 8, 9 and 10, while all
            // of them end at y 26 just above the base.
            for (int x = 11; x <= 23; x += 3) Line(img, x, 7 + (x - 11) / 4, x, 26, Hex(0xF0F0F8));
            break;
        }
        case Relic::Anchor: {
            Ramp iron = MakeRampHsv(215, 0.15f, 0.7f, 1.2f);
            Circle(img, 16, 5, 3, L(iron));
            Capsule(img, 16, 8, 16, 27, 1.8f, 1.8f, L(iron));
            Capsule(img, 10, 11, 22, 11, 1.4f, 1.4f, L(iron));
            // The two arms mirror each other about x = 16 and meet at (16, 28), just past the end
            // of the shank, so both calls must be changed together.
            Curve(img, {5, 18}, {8, 29}, {16, 28}, 1.8f, 1.8f, L(iron));
            Curve(img, {27, 18}, {24, 29}, {16, 28}, 1.8f, 1.8f, L(iron));
            break;
        }
        case Relic::Bell: {
            Polygon(img, {{11, 8}, {21, 8}, {24, 22}, {27, 25}, {5, 25}, {8, 22}}, Lshine(gold));
            Ellipse(img, 16, 8, 5, 3, L(gold));
            Circle(img, 16, 27, 2.5f, L(gold));
            Circle(img, 16, 4, 2, L(gem));
            break;
        }
        case Relic::Seed: {
            Ramp husk = MakeRampHsv(35, 0.55f, 0.6f), leaf = MakeRampHsv(110, 0.6f, 0.7f);
            Ellipse(img, 16, 19, 8, 10, Lshine(husk));
            Curve(img, {16, 10}, {15, 5}, {20, 2}, 1.2f, 0.8f, L(leaf));
            Ellipse(img, 22, 5, 4, 2.2f, L(leaf));
            Glow(img, 16, 20, 5, WithAlpha(gem.shine, 140), 1.0f, 2);
            break;
        }
        case Relic::Compass: {
            Circle(img, 16, 16, 12, L(gold));
            Circle(img, 16, 16, 9, L(MakeRampHsv(45, 0.15f, 0.97f)));
            PolyFlat(img, {{16, 8}, {18, 16}, {16, 16}, {14, 16}}, MakeRampHsv(355, 0.8f, 0.85f).base);
            PolyFlat(img, {{16, 24}, {18, 16}, {14, 16}}, kInk);
            Circle(img, 16, 3.5f, 2, L(gold));
            break;
        }
        case Relic::Count: break;
    }
    // Relics are inked here without a halo. A halo comes only from DrawGearAsRelic, which means
    // treasures never have one.
    img.OutlineInside(kInk);
    return img;
}

// The numbers follow the order of the currency paths in AddIcons. A number outside 0 to 2 falls
// through to the white stone, so a new currency needs a case of its own.
Image DrawCurrency(int which) {
    Image img(16, 16);
    switch (which) {
        case 0: {  // gold coin
            Ramp g = MakeRampHsv(45, 0.85f, 0.98f);
            Ellipse(img, 8, 8, 7, 7, Lshine(g));
            RoundRect(img, 7, 4, 2, 8, 0.5f, Flat(g.shadow));
            img.Set(7, 4, g.light);
            break;
        }
        case 1: {  // crystal
            Ramp c = MakeRampHsv(195, 0.7f, 1.0f);
            Polygon(img, {{8, 0.5f}, {14, 5}, {11.5f, 15}, {4.5f, 15}, {2, 5}}, Lshine(c));
            Line(img, 2, 5, 14, 5, c.light);
            Line(img, 8, 1, 8, 14, c.light);
            break;
        }
        case 2: {  // dragon stone: a red egg-shaped stone with a golden swirl
            Ramp s = MakeRampHsv(8, 0.75f, 0.85f);
            Ellipse(img, 8, 8.5f, 6.5f, 7, Lshine(s));
            // The swirl is two curves sharing the point (11, 8), the first arching over the top
            // and the second curling back underneath.
            Curve(img, {5, 7}, {8, 3.5f}, {11, 8}, 0.8f, 0.8f, Flat(MakeRampHsv(45, 0.8f, 1.0f).base));
            Curve(img, {11, 8}, {9, 12}, {6, 10}, 0.8f, 0.7f, Flat(MakeRampHsv(45, 0.8f, 1.0f).base));
            break;
        }
        default: {  // white stone: a pearl
            Ramp w = MakeRampHsv(230, 0.1f, 0.98f);
            Ellipse(img, 8, 8, 7, 7, Lshine(w));
            Glow(img, 6, 6, 3, Hex(0xFFFFFF), 1.0f, 2);
            break;
        }
    }
    img.OutlineInside(kInk);
    return img;
}

// attr indexes the hue table directly and isn't wrapped as in DrawSkillIcon, so it must be 0 to 5.
// Entry 5 only fills its place: that attribute gets a pale grey-blue disc instead.
Image DrawAttribute(int attr) {
    Image img(16, 16);
    static const float hue[] = {10, 205, 110, 48, 275, 0};
    Ramp disc = attr == 5 ? MakeRampHsv(220, 0.1f, 0.95f) : MakeRampHsv(hue[attr], 0.7f, 0.9f);
    Circle(img, 8, 8, 7.5f, L(disc));
    Rgba w = Hex(0xFFFFFF), d = disc.line;
    switch (attr) {
        case 0:  // fire
            PolyFlat(img, {{8, 2.5f}, {11.5f, 8}, {11, 12}, {8, 13.5f}, {5, 12}, {4.5f, 8}, {6.5f, 9}}, w);
            PolyFlat(img, {{8, 7}, {9.5f, 10}, {8, 12}, {6.5f, 10}}, Hsv(40, 0.8f, 1.0f));
            break;
        case 1:  // water
            PolyFlat(img, {{8, 2.5f}, {11.5f, 9}, {8, 13.5f}, {4.5f, 9}}, w);
            // Rounds off the pointed lower half of the shape above: centred at y 9.8 with radius
            // 3.5, it spreads to the full width of the drop and leaves only the top sharp.
            EllipseFlat(img, 8, 9.8f, 3.5f, 3.5f, w);
            Dot(img, 6, 9, disc.light);
            break;
        case 2:  // wind / leaf
            PolyFlat(img, {{3.5f, 12.5f}, {5, 6}, {12.5f, 3.5f}, {11, 10}}, w);
            Line(img, 4, 12, 11, 5, disc.base);
            break;
        case 3:  // light
            PolyFlat(img, {{8, 2}, {9.6f, 6.3f}, {14, 6.5f}, {10.5f, 9.2f}, {11.8f, 13.5f}, {8, 11}, {4.2f, 13.5f}, {5.5f, 9.2f}, {2, 6.5f}, {6.4f, 6.3f}}, w);
            break;
        case 4:  // dark moon
            DiscFlat(img, 8, 8, 5, w);
            // A second disc in the background colour, shifted right and up, hides most of the
            // white one and leaves a crescent at the lower left. It must use the same base colour
            // as the large disc.
            DiscFlat(img, 10.5f, 6.5f, 4.2f, disc.base);
            break;
        default:  // the hero's taps: a sword
            // Two neighbouring diagonals make a blade thicker than one line, and the third line
            // crosses it as the guard.
            Line(img, 4, 12, 12, 4, d);
            Line(img, 5, 12, 12, 5, d);
            Line(img, 3, 9, 7, 13, d);
            break;
    }
    img.OutlineInside(kInk);
    return img;
}

// The 38 x 38 canvas is a 32 x 32 opening with a border of 3 pixels on each side. The mask keeps
// table lookups within four entries, but the later tests use rank itself, so only 0 to 3 give a
// consistent frame.
Image DrawRareFrame(int rank) {
    Image img(38, 38);
    static const float hue[] = {28, 215, 45, 290};
    static const float sat[] = {0.55f, 0.08f, 0.85f, 0.6f};
    Ramp m = MakeRampHsv(hue[rank & 3], sat[rank & 3], rank == 0 ? 0.7f : 0.95f, 1.1f);
    Style st = L(m);
    st.shine = rank >= 2;
    PaintShape(
        img, 0, 0, 37, 37,
        [](float x, float y, float& u, float& v) {
            bool in = x >= 0.5f && y >= 0.5f && x <= 37.5f && y <= 37.5f;
            bool hole = x > 3 && y > 3 && x < 35 && y < 35;
            // u and v are not true positions here: they are a constant 0.8 toward the outside on
            // each border strip and 0 between, so a whole side is shaded evenly like a bevel. The
            // corners get both.
            u = x < 3 ? -0.8f : x > 35 ? 0.8f : 0;
            v = y < 3 ? -0.8f : y > 35 ? 0.8f : 0;
            return in && !hole;
        },
        st);
    // Corner studs and, from gold up, gems.
    for (int cx : {3, 34})
        for (int cy : {3, 34}) {
            if (rank >= 2) GemAt(img, float(cx) + 0.5f, float(cy) + 0.5f, 3.2f, MakeRampHsv(rank == 3 ? 190 : 355, 0.8f, 0.95f));
            else Circle(img, cx + 0.5f, cy + 0.5f, 2.4f, L(m));
        }
    if (rank == 3) {
        // One step colours a pixel on each side: the top runs left to right, the right side down,
        // the bottom right to left and the left side up. The hues thus travel clockwise. Moving by
        // 2 leaves every other pixel in the frame's own colour.
        for (int i = 6; i < 32; i += 2) {
            Rgba c = Hsv(float(i) * 14, 0.6f, 1.0f);
            img.Set(i, 1, c), img.Set(36, i, c), img.Set(37 - i, 36, c), img.Set(1, 37 - i, c);
        }
    }
    img.OutlineInside(kInk);
    // The inner edge line, so the frame reads against any icon; it stays on
    // the frame, leaving the 32 x 32 opening whole.
    for (int i = 2; i <= 35; ++i) img.Set(i, 2, kInk), img.Set(i, 35, kInk), img.Set(2, i, kInk), img.Set(35, i, kInk);
    return img;
}

Image DrawEmptyFrame() {
    Image img(32, 32);
    RoundRect(img, 0.5f, 0.5f, 31, 31, 3, Flat(Rgba{30, 26, 46, 150}));
    // Each step of 3 paints two pixels and skips one, which makes the dashes. The last i is 29, so
    // its second pixel falls on 30, still inside the 32-pixel canvas.
    for (int i = 2; i < 30; i += 3) {
        img.Set(i, 2, Rgba{200, 196, 220, 200}), img.Set(i + 1, 2, Rgba{200, 196, 220, 200});
        img.Set(i, 29, Rgba{200, 196, 220, 200}), img.Set(i + 1, 29, Rgba{200, 196, 220, 200});
        img.Set(2, i, Rgba{200, 196, 220, 200}), img.Set(2, i + 1, Rgba{200, 196, 220, 200});
        img.Set(29, i, Rgba{200, 196, 220, 200}), img.Set(29, i + 1, Rgba{200, 196, 220, 200});
    }
    return img;
}

Image DrawLock() {
    Image img(12, 14);
    Ramp steel = MakeRampHsv(215, 0.12f, 0.8f, 1.2f), gold = MakeRampHsv(45, 0.8f, 0.95f);
    PaintShape(
        img, 1, 0, 11, 8,
        [](float x, float y, float& u, float& v) {
            float dx = (x - 6) / 4.5f, dy = (y - 5.5f) / 5;
            float d = dx * dx + dy * dy;
            u = dx, v = dy;
            // The shackle has two parts: an arch between two ellipses above y 6.5, and straight
            // legs at x 1.5 to 3 and 9 to 10.5 that carry it down to y 8. The body starts at y 6
            // and is drawn afterwards, so it hides the ends of the legs.
            return (d <= 1 && d >= 0.36f && y < 6.5f) || ((x < 3 || x > 9) && x > 1.5f && x < 10.5f && y >= 5 && y < 8);
        },
        L(steel));
    RoundRect(img, 0.5f, 6, 11, 7.5f, 1.5f, Lshine(gold));
    img.FillRect(5, 8, 2, 3, kInk);
    img.OutlineInside(kInk);
    return img;
}

// ------------------------------------------------------------- pixel font

namespace {
// Glyphs are 7 rows of 5 characters, where '#' is a lit pixel. PixelText reads them by row and
// column without checking, so a new glyph must have exactly that size. Letters are stored only as
// capitals. The map is built on the first call and reused.
const std::map<char, std::vector<const char*>>& Font() {
    static const std::map<char, std::vector<const char*>> f = {
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
        {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
        {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
        {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
        {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
        {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
        {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
        {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
        {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
        {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
        {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
        {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
        {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
        {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
        {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
        {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
        {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
        {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
        {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
        {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
        {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
        {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
        {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
        {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
        {'(', {"...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."}},
        {')', {".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."}},
        {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
        {'=', {".....", ".....", "#####", ".....", "#####", ".....", "....."}},
        {'%', {"##..#", "##..#", "...#.", "..#..", ".#...", "#..##", "#..##"}},
        {'\'', {"..#..", "..#..", ".....", ".....", ".....", ".....", "....."}},
        {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
        {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
        {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
        {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
        {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    };
    return f;
}
}  // namespace

// A character takes 6 columns, 5 for the glyph and 1 for the gap, and the gap after the last one
// is dropped: "NEW" at scale 1 is 3 * 6 - 1 = 17 wide. Empty text is handled apart because the
// formula would give -1.
int PixelTextWidth(const std::string& text, int scale) { return text.empty() ? 0 : (int(text.size()) * 6 - 1) * scale; }

void PixelText(Image& img, int x, int y, const std::string& text, Rgba c, int scale) {
    for (char ch : text) {
        // The cast is needed because toupper has undefined behaviour for negative values, which a
        // plain char can hold for bytes above 127.
        auto it = Font().find(char(std::toupper(static_cast<unsigned char>(ch))));
        if (it != Font().end())
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (it->second[row][col] == '#') img.FillRect(x + col * scale, y + row * scale, scale, scale, c);
        // Unknown characters move the pen too and leave a blank, which keeps the drawn text in
        // step with PixelTextWidth. Both count bytes, so a character encoded in several bytes
        // takes several cells.
        x += 6 * scale;
    }
}

Image DrawQuestion() {
    Image img(12, 16);
    Image glyph(12, 16);
    // At scale 2 the glyph is 10 x 14, and starting at (1, 1) it leaves a 1-pixel margin on all
    // sides of the 12 x 16 canvas. The outline added outside the glyph needs that margin.
    PixelText(glyph, 1, 1, "?", Hex(0xFFFFFF), 2);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 12; ++x)
            if (glyph.Filled(x, y)) img.Set(x, y, y < 8 ? Hex(0xFFF6C8) : Hex(0xF0C850));
    img.OutlineOutside(kInk);
    return img;
}

Image DrawNewBadge() {
    Image img(22, 11);
    Ramp red = MakeRampHsv(355, 0.8f, 0.95f);
    RoundRect(img, 0.5f, 0.5f, 21, 10, 4, L(red));
    // The word is 17 pixels wide and 7 high, so from (3, 2) it covers columns 3 to 19 and rows 2
    // to 8, nearly centred on the 22 x 11 badge.
    PixelText(img, 3, 2, "NEW", Hex(0xFFFFFF));
    // The 5 x 7 font is too tall for the badge by one row: drop the middle row.
    Image out(22, 11);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 22; ++x) out.Set(x, y, img.Get(x, y));
    out.OutlineInside(kInk);
    return out;
}

Image DrawClose() {
    Image img(16, 16);
    Ramp red = MakeRampHsv(355, 0.75f, 0.9f);
    Circle(img, 8, 8, 7.5f, L(red));
    // The two strokes of the cross reach 3 pixels from the centre in x and y, well inside the
    // disc, and are flat white so that the disc's shading doesn't carry over to them.
    Capsule(img, 5, 5, 11, 11, 1.2f, 1.2f, Flat(Hex(0xFFFFFF)));
    Capsule(img, 11, 5, 5, 11, 1.2f, 1.2f, Flat(Hex(0xFFFFFF)));
    img.OutlineInside(kInk);
    return img;
}

Image DrawGearIcon() {
    Image img(16, 16);
    Ramp steel = MakeRampHsv(210, 0.10f, 0.85f, 1.2f);
    // Eight teeth on a wheel, then the hub hole punched back to transparent.
    PaintShape(
        img, 0, 0, 16, 16,
        [](float x, float y, float& u, float& v) {
            const float dx = x - 8, dy = y - 8, r = std::sqrt(dx * dx + dy * dy);
            // Turns the angle into eighths of a turn, so the whole part numbers the tooth and the
            // fraction says where in its span the point lies. A tooth fills the first 45%: at 30
            // degrees the value is 0.67, a gap. Using floor keeps the fraction positive for
            // negative angles, so -30 degrees gives -0.67 + 1 = 0.33, a tooth.
            const float a = std::atan2(dy, dx) * 8 / 6.2831853f;
            const bool tooth = a - std::floor(a) < 0.45f;
            u = dx / 8, v = dy / 8;
            return r >= 2.3f && (r <= 5.6f || (tooth && r <= 7.6f));
        },
        L(steel));
    img.OutlineInside(kInk);
    return img;
}

// Numbers from 6 upward wrap round to the same six icons. A negative number would give a negative
// remainder and index before the table, so skill must be 0 or more.
Image DrawSkillIcon(int skill) {
    Image img(24, 24);
    static const float hue[] = {0, 45, 20, 140, 300, 190};
    Ramp bg = MakeRampHsv(hue[skill % 6], 0.6f, 0.55f);
    RoundRect(img, 0.5f, 0.5f, 23, 23, 4, L(bg));
    Ramp w = MakeRampHsv(hue[skill % 6], 0.15f, 1.0f);
    Ramp gold = MakeRampHsv(45, 0.85f, 1.0f);
    switch (skill % 6) {
        case 0:  // tap power: a blade with an up arrow
            Capsule(img, 5, 19, 16, 8, 1.5f, 1.0f, Lshine(w));
            Capsule(img, 4, 14, 10, 20, 1.1f, 1.1f, L(gold));
            PolyFlat(img, {{18, 4}, {22, 9}, {19.5f, 9}, {19.5f, 14}, {16.5f, 14}, {16.5f, 9}, {14, 9}}, gold.light);
            break;
        case 1:  // gold rain
            // Three coins at (7, 8), (12, 14) and (17, 8) form a V, and the larger fourth one
            // overlaps the lowest of them.
            for (int i = 0; i < 3; ++i) Circle(img, 7.0f + i * 5, 8.0f + (i % 2) * 6, 3.5f, Lshine(gold));
            Circle(img, 12, 17, 4, Lshine(gold));
            break;
        case 2:  // power strike: a fist and impact lines
            RoundRect(img, 6, 8, 11, 10, 3, L(MakeRampHsv(28, 0.35f, 0.95f)));
            for (int i = 0; i < 3; ++i) Line(img, 7 + i * 3, 9, 7 + i * 3, 12, MakeRampHsv(28, 0.35f, 0.95f).shadow);
            Line(img, 18, 5, 21, 3, gold.light), Line(img, 19, 11, 22, 11, gold.light), Line(img, 18, 17, 21, 19, gold.light);
            break;
        case 3:  // friend boost: two heads and an arrow
            Circle(img, 8, 9, 3.5f, L(w));
            RoundRect(img, 3.5f, 13, 9, 7, 3, L(w));
            Circle(img, 15, 10, 3.0f, L(w));
            RoundRect(img, 11.5f, 14, 8, 6, 3, L(w));
            PolyFlat(img, {{19, 3}, {23, 8}, {21, 8}, {21, 12}, {17, 12}, {17, 8}, {15, 8}}, gold.light);
            break;
        case 4:  // critical: a target
            Circle(img, 12, 12, 8.5f, L(w));
            Circle(img, 12, 12, 5.5f, L(MakeRampHsv(355, 0.8f, 0.9f)));
            Circle(img, 12, 12, 2.5f, L(w));
            break;
        default:  // attribute break: a cracked shield
            Polygon(img, {{5, 4}, {19, 4}, {18.5f, 13}, {12, 20.5f}, {5.5f, 13}}, L(w));
            // The crack is three lines joined end to end, (12, 4) to (10, 9) to (13, 12) to (11,
            // 19). It uses the background's line colour so the gap seems to show what lies behind
            // the shield.
            Line(img, 12, 4, 10, 9, bg.line), Line(img, 10, 9, 13, 12, bg.line), Line(img, 13, 12, 11, 19, bg.line);
            break;
    }
    img.OutlineInside(kInk);
    return img;
}

// Wraps the number as DrawSkillIcon does, so for non-negative input the default case means
// remainder 5 only.
Image DrawMenuIcon(int menu) {
    Image img(24, 24);
    Ramp steel = MakeRampHsv(215, 0.12f, 0.85f, 1.2f), gold = MakeRampHsv(45, 0.85f, 0.98f);
    Ramp red = MakeRampHsv(355, 0.7f, 0.85f), wood = MakeRampHsv(28, 0.55f, 0.6f), blue = MakeRampHsv(210, 0.6f, 0.85f);
    switch (menu % 6) {
        case 0:  // hero: a helmet
            Ellipse(img, 12, 13, 9, 9, Lshine(steel));
            img.FillRect(4, 14, 16, 3, kInk);
            Capsule(img, 12, 4, 18, 1, 2, 1.2f, L(red));
            break;
        case 1:  // friends: three heads
            for (int i = 0; i < 3; ++i) {
                Ramp c = MakeRampHsv(float(i) * 120 + 20, 0.55f, 0.9f);
                // The heads stand at x 6, 12 and 18, with the middle one 3 pixels higher. The
                // bodies are 8 wide but only 6 apart, so each later figure overlaps the one before
                // it.
                float x = 6.0f + i * 6, y = i == 1 ? 7.0f : 10.0f;
                RoundRect(img, x - 4, y + 4, 8, 9, 3, L(c));
                Circle(img, x, y, 3.6f, L(MakeRampHsv(28, 0.35f, 0.98f)));
            }
            break;
        case 2:  // equipment: sword over a shield
            Polygon(img, {{5, 4}, {19, 4}, {18.5f, 13}, {12, 21}, {5.5f, 13}}, L(blue));
            Capsule(img, 4, 21, 20, 4, 1.4f, 1.0f, Lshine(steel));
            Capsule(img, 5, 15, 10, 20, 1.1f, 1.1f, L(gold));
            break;
        case 3:  // fragments: a shard
            Polygon(img, {{12, 2}, {19, 9}, {15, 22}, {7, 17}, {5, 8}}, Lshine(MakeRampHsv(280, 0.6f, 0.9f)));
            Line(img, 12, 3, 11, 20, MakeRampHsv(280, 0.6f, 0.9f).light);
            break;
        case 4:  // treasures: a chest
            RoundRect(img, 3, 10, 18, 11, 1.5f, L(wood));
            Ellipse(img, 12, 10, 9, 5, L(wood));
            // The gold band is painted last over y 10 to 12, where the box begins and the lid's
            // ellipse is centred, so it hides the seam between them. The clasp then goes on top of
            // the band.
            img.FillRect(3, 10, 18, 2, gold.base);
            RoundRect(img, 10, 11, 4, 5, 1, L(gold));
            break;
        default:  // items: a potion
            Circle(img, 12, 15, 7, Lshine(red));
            RoundRect(img, 9.5f, 3, 5, 6, 1, L(MakeRampHsv(195, 0.2f, 0.95f)));
            RoundRect(img, 9, 2, 6, 2.5f, 1, L(wood));
            break;
    }
    img.OutlineInside(kInk);
    return img;
}

}  // namespace qv::assetgen
