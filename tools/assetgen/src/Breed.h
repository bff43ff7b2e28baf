#pragma once
// What an opponent's name says it is: the family and body plan of its noun
// ("Boar", "Wyvern", "Scorpion") and the features its other words add
// ("Bramble" thorns, "Cinder" flames, "Admiral" a hat). Ordinary opponents
// are named by their map's theme, bosses by the tables, so every opponent's
// outline follows from its name and never from chance alone.
#include <string>

#include "Creature.h"

namespace qv::assetgen {

struct Breed {
    Family family = Family::Slime;
    BodyPlan plan;
};

// The breed a name names; false (and `out` unchanged) when no noun of the
// table occurs in it. The noun nearest the end of the name wins (the head
// noun in English: "Bog Lantern Toad" is a toad); a longer key wins a tie
// ("Abyssal Maw" before "Maw").
bool BreedFromName(const std::string& name, Breed& out);

}  // namespace qv::assetgen
