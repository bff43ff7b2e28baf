#pragma once
// The opponent painter's shared kit: the drawing context, the palette, faces
// and the features any family can carry (horns, wings, tails, crests, extras).
// Internal to Creature.cpp and the body files (Bodies.cpp, Monsters.cpp).
#include <vector>

#include "Creature.h"
#include "Draw.h"

namespace qv::assetgen::kit {

constexpr float kPi = 3.14159265f;

struct Pal {
    Ramp body, belly, accent, extra, metal, bone, glow;
    Rgba outline, white, pupil, mouth, tongue, blush;
};

// Where the family put the head and the body, for the shared features.
struct Anchors {
    float hy = 0, hr = 0;            // head centre height (pixels) and radius
    float by = 0, brx = 0, bry = 0;  // body centre height and radii
    float shoulder = 0;              // where wings attach (height)
    float mouth = 0;                 // mouth height, for tusks
};

struct Ctx {
    Image img;    // the creature; outlined at the end
    Image under;  // features behind the body (wings, tails, horns, crests)
    Image back;   // auras and ground shadow, behind everything
    Rng rng;
    float S, s, cx, gy;
    Pal pal;
    Tier tier;
    const CreatureSpec& traits;
    const BodyPlan& plan;
    Anchors at;
    // The canvas is larger than the picture: the creature is drawn at scale k
    // and cut out afterwards, so that every family fills its frame.
    Ctx(const CreatureSpec& sp, float k, int canvas)
        : img(canvas, canvas), under(canvas, canvas), back(canvas, canvas), rng(sp.seed), S(sp.size * k),
          s(sp.size * k / 64.0f), cx(canvas / 2.0f), gy(canvas - 3.0f), tier(sp.tier), traits(sp), plan(sp.plan) {}
    bool Big() const { return tier == Tier::Boss || tier == Tier::AreaBoss; }
    bool Rare() const { return tier >= Tier::Rare; }
    int Form() const { return plan.form; }
    bool Has(uint32_t extra) const { return (plan.extras & extra) != 0; }
    // The family draws its own horns only when the plan leaves them to it.
    bool OwnHorns() const { return plan.horns == Horns::Auto; }
    // Bosses of crowned families wear a crown unless the plan says otherwise.
    bool Crowned() const { return (Big() && !Has(kNoCrown)) || Has(kCrown); }
    float X(float f) const { return cx + f * S; }  // horizontal offset from the centre
    float Y(float f) const { return gy - f * S; }  // height above the ground line
    float L(float f) const { return f * S; }       // a length
    void Head(float y, float r) { at.hy = y, at.hr = r; }
    void Body(float y, float rx, float ry) {
        at.by = y, at.brx = rx, at.bry = ry;
        if (at.shoulder == 0) at.shoulder = y - ry * 0.5f;
    }
};

// ------------------------------------------------------------------ faces
enum EyeStyle { EyeCute, EyeAngry, EyeGlow, EyeBeady, EyeInsect, EyeSleepy, EyeCount };
enum MouthStyle { MouthSmile, MouthFangs, MouthTeeth, MouthO, MouthNone, MouthOpen, MouthCount };

struct FaceSpec {
    float ey, spacing, eyeR, my, mw;
    int eye, mouth;
    bool blush = false, cyclops = false;
};

void Eye(Ctx& c, float x, float y, float r, int style, bool leftSide);
void Mouth(Ctx& c, float x, float y, float w, int style);
void Face(Ctx& c, const FaceSpec& f);
FaceSpec RandomFace(Ctx& c, float ey, float spacing, float eyeR, float my, float mw);
// Hollow dark sockets with glowing pupils (skulls, ghosts, hoods).
void GlowEyes(Ctx& c, float y, float spacing, float rx, float ry);

// -------------------------------------------------------------- ornaments
void HornPair(Ctx& c, Image& img, float x, float y, float len, const Ramp& r, Horns kind);
void Crown(Ctx& c, float y, float w, float h);
void Gem(Ctx& c, float x, float y, float r, float hue);
void GroundShadow(Ctx& c, float rx);
void Aura(Ctx& c, float cy, float r);
// A pincer claw centred at (x, y) of radius r opening outward (side d = -1 or 1).
void Pincer(Ctx& c, float x, float y, float r, float d, const Ramp& ramp);
// Points of an ellipse turned by `angle` radians.
std::vector<P2> Oval(float cx, float cy, float rx, float ry, float angle, int n = 20);
void Ring(Image& img, float cx, float cy, float rx, float ry, float thick, const Style& st);
// A membrane wing from (sx, sy) to a tip `span` out and `rise` up, side d.
void MembraneWing(Ctx& c, Image& img, float sx, float sy, float span, float rise, float d, const Ramp& mem);
// A feathered wing from (sx, sy); `lift` 0 spreads it sideways, 1 raises it.
void FeatherWing(Ctx& c, Image& img, float sx, float sy, float span, float lift, float d, const Ramp& r);

// --------------------------------------------------------------- families
void Slime(Ctx& c);
void Beast(Ctx& c);
void Bird(Ctx& c);
void Insect(Ctx& c);
void Bat(Ctx& c);
void Crab(Ctx& c);
void Jelly(Ctx& c);
void Snake(Ctx& c);
void Dragon(Ctx& c);
void Plant(Ctx& c);
void Mushroom(Ctx& c);
void Golem(Ctx& c);
void Ghost(Ctx& c);
void Skeleton(Ctx& c);
void Elemental(Ctx& c);
void EyeBeast(Ctx& c);
void Armor(Ctx& c);
void Imp(Ctx& c);
void Robot(Ctx& c);

}  // namespace qv::assetgen::kit
