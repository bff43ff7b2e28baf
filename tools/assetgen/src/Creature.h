#pragma once
// Opponents: ordinary enemies, stage bosses, area bosses and the rare grades.
// Each is drawn from a family (slime, beast, golem, ...) in one of the
// family's body forms, with the features its body plan adds (horns, wings, a
// tail, spikes along its back, ...), proportions drawn from its seed,
// mirrored for exact left-right symmetry, and outlined.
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

// Body forms, one list per family; form 0 is the family's plain form.
namespace form {
namespace slime { enum : int { Drop, Toad, Stack, Bubble, Puddle, Spire }; }
namespace beast { enum : int { Bear, Boar, Stag, Mole, Ram, Lion, Wolf, Ape, Rabbit, Sphinx, Behemoth }; }
namespace bird { enum : int { Owl, Eagle, Chick, Crane, Phoenix, Griffin }; }
namespace golem { enum : int { Block, Boulder, Pillar, Snowman, Crystal, Colossus, Cairn }; }
namespace ghost { enum : int { Sheet, Wraith, Wisp, Keeper }; }
namespace plant { enum : int { Flower, Trap, Tree, Vine, Queen }; }
namespace insect { enum : int { Beetle, Scorpion, Moth, Spider, Mantis, Ant, Worm }; }
namespace bat { enum : int { Bat, Vampire, Fluff }; }
namespace skeleton { enum : int { Warrior, Mummy, Lich }; }
namespace mushroom { enum : int { Cap, Inkcap, Cluster }; }
namespace elemental { enum : int { Flame, Shard, Whirl, Cloud, Star }; }
namespace eye { enum : int { Tentacles, Stalk, Maw, Cluster, Tyrant }; }
namespace crab { enum : int { Crab, Lobster, Hermit }; }
namespace jelly { enum : int { Bell, Kraken, Manowar, Balloon }; }
namespace armor { enum : int { Knight, Heavy, King }; }
namespace dragon { enum : int { Drake, Wyvern, Salamander, Wyrm, Whelp }; }
namespace imp { enum : int { Imp, Demon, Gargoyle, Sprite }; }
namespace robot { enum : int { Walker, Tank, Sentinel, Titan, Drone }; }
namespace snake { enum : int { Cobra, Python, Serpent, Hydra, Lamprey, Humps }; }
}  // namespace form

// Features beyond the body form. Horns::Auto lets the family decide, as every
// other "None" leaves the feature out.
enum class Horns : uint8_t { Auto, None, Curved, Straight, Ram, Antlers, Unicorn, Tufts };
enum class Wings : uint8_t { None, Feather, Membrane, Insect, Fins, Angel };
// Tails and what else grows from behind the lower body.
enum class Tail : uint8_t { None, Sting, Fan, Snakes, Brush, Flame, Vines };
// Along the top edge of the silhouette.
enum class Crest : uint8_t { None, Spikes, Crystals, Flames, Moss, Fur };
// Extras, as bits.
enum Extra : uint32_t {
    kHalo = 1,      // a ring above the head
    kLantern = 2,   // a glowing lure on a stalk from the head
    kHat = 4,       // an admiral's bicorne
    kGear = 8,      // a great cog behind the body
    kTusks = 16,    // tusks from the mouth
    kCrown = 32,    // a crown (bosses of some families wear one anyway)
    kTwoHeads = 64, // two heads side by side
    kNoCrown = 128, // a boss that keeps its head bare
};

struct BodyPlan {
    int form = 0;  // one of the family's form list
    Horns horns = Horns::Auto;
    Wings wings = Wings::None;
    Tail tail = Tail::None;
    Crest crest = Crest::None;
    uint32_t extras = 0;
};

struct CreatureSpec {
    Family family = Family::Slime;
    BodyPlan plan;
    Tier tier = Tier::Ordinary;
    float hue = 120, sat = 0.6f, val = 0.75f;  // main body colour
    float accentHue = 40;                      // horns, beaks, gems
    float glowHue = 50;                        // glowing eyes and auras
    int size = 64;                             // art pixels, square canvas
    uint64_t seed = 1;
};

Image DrawCreature(const CreatureSpec& traits);

}  // namespace qv::assetgen
