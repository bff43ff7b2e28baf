/*
 * Holds the look and the inhabitants of each map as one constant table and hands out its rows by
 * number or by key. A row's position is its index, from meadow at 0 to peak at 19, and the lookups
 * share that numbering: ThemeIndex turns a key into an index, and ThemeAt turns an index into a
 * row. The table is never changed after it is set up, so the references handed out stay valid
 * while the program runs.
 */
#include "Themes.h"

namespace qv::assetgen {

namespace {
using F = Family;
// Values are matched to Theme's members by position alone, so two neighbours of the same type,
// such as two of the eight colours, can be swapped without a compile error. Inserting or moving a
// row renumbers the rows after it, and with them the theme each map gets. A row beyond kMapCount
// fails to compile, but too few rows leave empty ones at the end without an error.
const Theme kThemes[kMapCount] = {
    {"meadow", "green meadow: slimes and beasts", {F::Slime, F::Beast, F::Bird, F::Mushroom, F::Slime}, F::Beast,
     {110, 200, 30, 0, 280}, 0.62f, 0.82f, 55,
     Hex(0x6EC3F0), Hex(0xCDEFFA), Hex(0x8FC8A8), Hex(0x5FAE55), Hex(0x6BBF4E), Hex(0x3F8A3A), Hex(0xD8C088), Hex(0xF2E46A),
     false, false, 60, false, 132, 0},
    {"forest", "deep forest: plants, insects and wolves", {F::Plant, F::Beast, F::Insect, F::Mushroom, F::Bat}, F::Plant,
     {330, 25, 90, 10, 270}, 0.6f, 0.7f, 70,
     Hex(0x4C8C8A), Hex(0xA8D8B0), Hex(0x2F6B4F), Hex(0x2E7A3E), Hex(0x4E9A3C), Hex(0x2C6A2C), Hex(0xA88A5A), Hex(0xF0C24A),
     false, false, 57, true, 112, 2},
    {"desert", "burning desert: scorpions and mummies", {F::Insect, F::Snake, F::Skeleton, F::Elemental, F::Golem}, F::Snake,
     {35, 15, 50, 25, 0}, 0.55f, 0.8f, 20,
     Hex(0xF0A860), Hex(0xFBE6B0), Hex(0xD89A5A), Hex(0xE8B870), Hex(0xF0CC84), Hex(0xC89A58), Hex(0xD8AC6C), Hex(0x60C0E0),
     false, false, 62, true, 120, 3},
    {"swamp", "misty swamp: frogs, slimes and eyes", {F::Slime, F::Plant, F::Eye, F::Mushroom, F::Snake}, F::Eye,
     {90, 280, 60, 320, 150}, 0.45f, 0.62f, 80,
     Hex(0x5C7060), Hex(0xA8B8A0), Hex(0x4A5E4A), Hex(0x56704A), Hex(0x5E7A44), Hex(0x3E5232), Hex(0x7A6A48), Hex(0xC0E060),
     false, false, 56, true, 96, 2},
    {"cave", "stone cave: golems and bats", {F::Golem, F::Bat, F::Slime, F::Insect, F::Golem}, F::Golem,
     {30, 270, 200, 40, 0}, 0.35f, 0.62f, 30,
     Hex(0x231C2E), Hex(0x4A3F55), Hex(0x3A3246), Hex(0x5A4E62), Hex(0x6E6270), Hex(0x4A4052), Hex(0x8A7E84), Hex(0xF0A040),
     true, false, 55, true, 100, 2},
    {"deepsea", "deep sea: jellyfish and sea serpents", {F::Jelly, F::Crab, F::Eye, F::Snake, F::Slime}, F::Snake,
     {180, 300, 200, 160, 240}, 0.6f, 0.72f, 175,
     Hex(0x0A2A4A), Hex(0x1E6A8A), Hex(0x134060), Hex(0x1A5A6A), Hex(0x2A7A78), Hex(0x185050), Hex(0xB8A878), Hex(0x70FFE0),
     true, true, 53, true, 92, 2},
    {"volcano", "volcano: fire elementals and salamanders", {F::Elemental, F::Imp, F::Golem, F::Insect, F::Dragon}, F::Dragon,
     {10, 25, 0, 350, 30}, 0.75f, 0.78f, 40,
     Hex(0x3A1818), Hex(0xC04A2A), Hex(0x4A2424), Hex(0x5A3030), Hex(0x5E4040), Hex(0x3A2626), Hex(0x904030), Hex(0xFF8A20),
     false, false, 52, true, 140, 3},
    {"snow", "snowfield: yetis, ice spirits and frost birds", {F::Beast, F::Elemental, F::Bird, F::Golem, F::Slime}, F::Golem,
     {200, 190, 220, 0, 260}, 0.35f, 0.9f, 190,
     Hex(0x8CB8E8), Hex(0xEAF4FF), Hex(0xB8CCE4), Hex(0xD8E6F4), Hex(0xF0F6FF), Hex(0xBCCCE0), Hex(0xC8D4E4), Hex(0x6AD0F8),
     false, false, 64, false, 108, 2},
    {"crystal", "crystal cavern: gem golems and shard spirits", {F::Golem, F::Elemental, F::Bat, F::Insect, F::Eye}, F::Elemental,
     {280, 190, 320, 220, 160}, 0.55f, 0.8f, 300,
     Hex(0x1A1238), Hex(0x3A2A6A), Hex(0x2A2050), Hex(0x40306A), Hex(0x5A4A8A), Hex(0x3A2E62), Hex(0x8A7AB0), Hex(0xE080FF),
     true, false, 61, false, 116, 1},
    {"clockwork", "clockwork fortress: robots and iron knights", {F::Robot, F::Armor, F::Golem, F::Eye, F::Robot}, F::Robot,
     {30, 200, 0, 45, 160}, 0.55f, 0.72f, 170,
     Hex(0x3A3028), Hex(0x8A6A48), Hex(0x4A3C30), Hex(0x5A4A3A), Hex(0x6A6058), Hex(0x4A4240), Hex(0x9A8A70), Hex(0xFFC040),
     true, false, 57, true, 136, 0},
    {"heaven", "starry heaven: star spirits and celestial birds", {F::Ghost, F::Jelly, F::Bird, F::Elemental, F::Eye}, F::Jelly,
     {50, 200, 280, 320, 170}, 0.4f, 0.95f, 50,
     Hex(0x141A4A), Hex(0x6A5AB0), Hex(0x2A2A6A), Hex(0x3A3A80), Hex(0xD8D0F0), Hex(0xA8A0D0), Hex(0xFFF0C0), Hex(0xFFE880),
     false, false, 65, false, 96, 2},
    {"castle", "haunted castle: ghosts, bats and knights", {F::Ghost, F::Armor, F::Bat, F::Skeleton, F::Imp}, F::Ghost,
     {270, 200, 0, 300, 150}, 0.4f, 0.68f, 280,
     Hex(0x1E1A36), Hex(0x4A3A6A), Hex(0x2A2444), Hex(0x4A4460), Hex(0x5A5466), Hex(0x3A3548), Hex(0x7A6A6A), Hex(0xC070FF),
     true, false, 50, true, 100, 0},
    {"coast", "sunny coast: crabs and jellies", {F::Crab, F::Jelly, F::Slime, F::Bird, F::Crab}, F::Crab,
     {5, 190, 300, 30, 180}, 0.65f, 0.85f, 190,
     Hex(0x4FB4F4), Hex(0xD6F4FF), Hex(0x5FA8D8), Hex(0xE8D79A), Hex(0xF0DFA0), Hex(0xC9B070), Hex(0xE0C890), Hex(0x5AD8E8),
     false, true, 62, false, 124, 1},
    {"sky", "sky islands: birds and wind spirits", {F::Bird, F::Ghost, F::Jelly, F::Dragon, F::Imp}, F::Bird,
     {200, 50, 320, 170, 30}, 0.45f, 0.9f, 55,
     Hex(0x5AA8F8), Hex(0xFFF0F8), Hex(0xFFFFFF), Hex(0x9AD88A), Hex(0x8ED07A), Hex(0x5AA050), Hex(0xE8E0C0), Hex(0xFFE080),
     false, false, 67, false, 126, 1},
    {"abyss", "the endless abyss: every kind, in shades of the void",
     {F::Eye, F::Ghost, F::Dragon, F::Armor, F::Elemental, F::Imp, F::Golem, F::Jelly}, F::Dragon,
     {260, 290, 230, 320, 200}, 0.5f, 0.62f, 190,
     Hex(0x08061A), Hex(0x2A1A5A), Hex(0x140E30), Hex(0x221A44), Hex(0x302A58), Hex(0x1C183A), Hex(0x5A4A8A), Hex(0x60E0FF),
     true, false, 50, true, 128, 3},
    {"demon", "demon realm: imps and tyrant eyes", {F::Imp, F::Eye, F::Dragon, F::Skeleton, F::Elemental}, F::Imp,
     {340, 280, 0, 310, 20}, 0.65f, 0.66f, 0,
     Hex(0x2A0A1A), Hex(0x7A1A3A), Hex(0x3A1228), Hex(0x4A1A30), Hex(0x503040), Hex(0x301A26), Hex(0x704050), Hex(0xFF3050),
     false, false, 49, true, 144, 3},
    {"jungle", "jungle: vine plants, apes and serpents", {F::Plant, F::Beast, F::Snake, F::Insect, F::Bird}, F::Plant,
     {120, 40, 80, 0, 300}, 0.7f, 0.7f, 60,
     Hex(0x3A9A7A), Hex(0xC8F0B0), Hex(0x2A7A4A), Hex(0x2A8A3A), Hex(0x3E9A34), Hex(0x246A22), Hex(0x9A7A4A), Hex(0xFFA040),
     false, false, 58, false, 118, 1},
    {"chaos", "chaos throne: dragons and demon knights", {F::Dragon, F::Imp, F::Eye, F::Armor, F::Elemental}, F::Dragon,
     {0, 280, 320, 30, 200}, 0.7f, 0.6f, 330,
     Hex(0x100818), Hex(0x5A1A4A), Hex(0x2A0E2A), Hex(0x3A1A3A), Hex(0x3E2A40), Hex(0x24162A), Hex(0x60406A), Hex(0xFF40A0),
     false, false, 48, true, 152, 3},
    {"ruins", "ancient ruins: spirits and living armour", {F::Ghost, F::Skeleton, F::Armor, F::Golem, F::Eye}, F::Armor,
     {170, 40, 260, 200, 120}, 0.35f, 0.72f, 160,
     Hex(0x6A7A9A), Hex(0xC8C8C0), Hex(0x8A8A8A), Hex(0x9A9A88), Hex(0x8EA070), Hex(0x627050), Hex(0xB0A890), Hex(0x80F0D0),
     false, false, 57, true, 104, 1},
    {"peak", "mountain peak: rock golems and thunder birds", {F::Golem, F::Bird, F::Beast, F::Dragon, F::Elemental}, F::Dragon,
     {30, 55, 200, 10, 260}, 0.45f, 0.75f, 55,
     Hex(0x6A9AD8), Hex(0xE0ECF8), Hex(0x7A8AA8), Hex(0x8A9098), Hex(0x9AA0A0), Hex(0x6A7072), Hex(0xB0A8A0), Hex(0xFFF070),
     false, false, 55, false, 110, 3},
};
}  // namespace

// Accepts any int and wraps it into the table, so the array is never read out of bounds. The
// remainder of a negative number is negative or zero in C++, hence the added kMapCount and the
// second remainder: -1 stays -1 after the first, becomes kMapCount - 1 after the addition and so
// picks the last row. An index equal to kMapCount gives row 0.
const Theme& ThemeAt(int index) {
    if (index < 0 || index >= kMapCount) index = ((index % kMapCount) + kMapCount) % kMapCount;
    return kThemes[index];
}

// Map numbers are table indexes, so maps past the end of the table go through the themes again
// from the start.
const Theme& MapTheme(int map) { return ThemeAt(map); }

// Compares keys exactly, case included, and returns the first match, so a second row with the same
// key could not be found by name. The linear search is enough for a table this small.
int ThemeIndex(const std::string& key) {
    for (int i = 0; i < kMapCount; ++i)
        if (key == kThemes[i].key) return i;
    // Check for this value before passing the result on: ThemeAt does not reject -1 but wraps it
    // to the last theme, so an unknown key would quietly look like a valid one.
    return -1;
}

}  // namespace qv::assetgen
