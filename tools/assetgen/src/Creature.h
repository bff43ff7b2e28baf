#pragma once
// Opponents: ordinary enemies, stage bosses, area bosses and the rare grades.
// Each is drawn from a family (slime, beast, golem, ...) with parameters drawn
// from its seed, mirrored for exact left-right symmetry, and outlined.
#include <cstdint>

#include "Core.h"

namespace qv::assetgen {

enum class Family {
    Slime, Beast, Bird, Golem, Ghost, Plant, Insect, Bat, Skeleton, Mushroom,
    Elemental, Eye, Crab, Jelly, Armor, Dragon, Imp, Robot, Snake, Count
};
const char* FamilyName(Family f);

// How precious or important the opponent is; higher tiers add ornaments.
enum class Tier { Ordinary, Boss, AreaBoss, Rare, SuperRare, UltraRare };

struct CreatureSpec {
    Family family = Family::Slime;
    Tier tier = Tier::Ordinary;
    float hue = 120, sat = 0.6f, val = 0.75f;  // main body colour
    float accentHue = 40;                      // horns, beaks, gems
    float glowHue = 50;                        // glowing eyes and auras
    int size = 64;                             // art pixels, square canvas
    uint64_t seed = 1;
};

Image DrawCreature(const CreatureSpec& traits);

}  // namespace qv::assetgen
