/*
 * Turns an opponent's display name into a body description by keyword lookup in two built-in
 * tables. The noun table is searched first, and the matching key that ends furthest right in the
 * name supplies the family and a complete starting plan. The modifier table is then run over the
 * same name, and its words fill open horn and crest slots and add extra feature flags to that
 * plan. Both passes share one matcher, which ignores the case of the name and accepts a key just
 * where a word starts. The tables are built on first use and are then only read, so a name gives
 * the same result each time.
 */
#include "Breed.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace qv::assetgen {

namespace {

using F = Family;
using H = Horns;
using W = Wings;
using T = Tail;
using C = Crest;
namespace fm = form;

// One row ties a group of interchangeable keys to the family and plan they all produce. Words that
// need different looks need separate rows, as "stag" and "goat" do: they share a form but differ
// in horns.
struct Noun {
    // A key may hold several words, but the space in it must match exactly one space in the name.
    // The end of a word is not checked, so a short key also catches longer words that start with
    // it: "toad" matches "Toadstool", and only the longer key "toadstool" takes that name away
    // from the toad row.
    std::vector<const char*> keys;
    F family;
    // Filled by position in the order form, horns, wings, tail, crest, extras, so reordering those
    // members of BodyPlan would break the rows. To set a late member, a row must spell out the
    // ones before it. There H::None and H::Auto differ: None keeps a modifier from adding horns,
    // while Auto leaves the slot open, as in the "salamander" row.
    BodyPlan plan;
};

// Every noun of the opponents' names. Keys are lower case; a key matches
// where a word of the name begins with it ("Rootmother" has "root").
const std::vector<Noun>& Nouns() {
    // Row order does not decide between different keys: two matches with the same end and the same
    // length cover the same letters, so they are the same key. Only a key entered twice would
    // depend on order, and the earlier row would win. Some compounds repeat a row's own word, such
    // as "hermit crab" beside "hermit", because plain "crab" reaches further into "Hermit Crab"
    // than "hermit" does.
    static const std::vector<Noun> nouns = {
        // Slimes.
        {{"slime"}, F::Slime, {fm::slime::Drop}},
        {{"tower slime"}, F::Slime, {fm::slime::Stack}},
        {{"rock slime"}, F::Slime, {fm::slime::Spire, H::None, W::None, T::None, C::Spikes}},
        {{"sea slime"}, F::Slime, {fm::slime::Drop, H::None, W::Fins}},
        {{"snow slime"}, F::Slime, {fm::slime::Stack, H::None, W::None, T::None, C::Crystals}},
        {{"bubble", "bubble slime"}, F::Slime, {fm::slime::Bubble}},
        {{"ooze"}, F::Slime, {fm::slime::Puddle}},
        {{"toad", "frog"}, F::Slime, {fm::slime::Toad}},
        // Beasts.
        {{"bear"}, F::Beast, {fm::beast::Bear}},
        {{"boar"}, F::Beast, {fm::beast::Boar, H::None, W::None, T::None, C::None, kTusks}},
        {{"stag"}, F::Beast, {fm::beast::Stag, H::Antlers}},
        {{"goat"}, F::Beast, {fm::beast::Stag, H::Curved}},
        {{"mole"}, F::Beast, {fm::beast::Mole, H::None}},
        {{"ram"}, F::Beast, {fm::beast::Ram, H::Ram}},
        {{"lion"}, F::Beast, {fm::beast::Lion, H::None, W::None, T::Brush}},
        {{"fire lion"}, F::Beast, {fm::beast::Lion, H::None, W::None, T::Brush, C::Flames}},
        {{"chimera"}, F::Beast, {fm::beast::Lion, H::Ram, W::Membrane, T::Snakes}},
        {{"wolf"}, F::Beast, {fm::beast::Wolf, H::None, W::None, T::Brush}},
        {{"gorilla", "ape"}, F::Beast, {fm::beast::Ape, H::None}},
        {{"yeti"}, F::Beast, {fm::beast::Bear, H::Straight, W::None, T::None, C::Fur}},
        {{"rabbit"}, F::Beast, {fm::beast::Rabbit, H::None}},
        {{"sphinx"}, F::Beast, {fm::beast::Sphinx, H::None}},
        {{"behemoth"}, F::Beast, {fm::beast::Behemoth, H::Straight, W::None, T::None, C::None, kTusks}},
        // Birds.
        {{"owl"}, F::Bird, {fm::bird::Owl, H::Tufts}},
        {{"gull"}, F::Bird, {fm::bird::Owl, H::None}},
        {{"peacock"}, F::Bird, {fm::bird::Owl, H::None, W::None, T::Fan}},
        {{"chick"}, F::Bird, {fm::bird::Chick, H::None}},
        {{"swan", "crane", "heron"}, F::Bird, {fm::bird::Crane, H::None}},
        {{"eagle", "hawk"}, F::Bird, {fm::bird::Eagle, H::None}},
        {{"thunderbird"}, F::Bird, {fm::bird::Phoenix, H::None, W::None, T::None, C::Spikes}},
        {{"sovereign"}, F::Bird, {fm::bird::Eagle, H::None, W::None, T::Fan, C::None, kCrown}},
        {{"phoenix"}, F::Bird, {fm::bird::Phoenix, H::None}},
        {{"griffin"}, F::Bird, {fm::bird::Griffin, H::None}},
        // Golems.
        {{"golem"}, F::Golem, {fm::golem::Block}},
        {{"crag golem"}, F::Golem, {fm::golem::Cairn, H::None, W::None, T::None, C::Spikes}},
        {{"magma golem"}, F::Golem, {fm::golem::Block, H::None, W::None, T::None, C::Flames}},
        {{"gem golem"}, F::Golem, {fm::golem::Crystal}},
        {{"boulder"}, F::Golem, {fm::golem::Boulder}},
        {{"obelisk"}, F::Golem, {fm::golem::Pillar}},
        {{"totem"}, F::Golem, {fm::golem::Pillar, H::None, W::None, T::None, C::None, kGear}},
        {{"statue"}, F::Golem, {fm::golem::Block, H::None, W::None, T::None, C::Moss}},
        {{"guardian"}, F::Golem, {fm::golem::Pillar, H::Ram, W::Feather}},
        {{"snowman"}, F::Golem, {fm::golem::Snowman}},
        {{"colossus"}, F::Golem, {fm::golem::Colossus}},
        {{"moonbreaker"}, F::Golem, {fm::golem::Boulder, H::Curved, W::None, T::None, C::Crystals}},
        {{"crystal colossus"}, F::Golem, {fm::golem::Crystal, H::Unicorn, W::Insect}},
        // Ghosts.
        {{"ghost"}, F::Ghost, {fm::ghost::Sheet}},
        {{"shade"}, F::Ghost, {fm::ghost::Sheet, H::Curved}},
        {{"wisp"}, F::Ghost, {fm::ghost::Wisp}},
        {{"angel ghost"}, F::Ghost, {fm::ghost::Sheet, H::None, W::Feather, T::None, C::None, kHalo}},
        {{"wind ghost"}, F::Ghost, {fm::ghost::Wisp, H::None, W::Feather}},
        {{"wraith"}, F::Ghost, {fm::ghost::Wraith}},
        {{"keeper"}, F::Ghost, {fm::ghost::Keeper}},
        {{"seraph"}, F::Ghost, {fm::ghost::Wisp, H::None, W::Angel, T::None, C::None, kHalo}},
        // Plants.
        {{"flower"}, F::Plant, {fm::plant::Flower}},
        {{"flytrap"}, F::Plant, {fm::plant::Trap}},
        {{"vine"}, F::Plant, {fm::plant::Vine}},
        {{"root", "treant"}, F::Plant, {fm::plant::Tree}},
        {{"queen"}, F::Plant, {fm::plant::Queen}},
        // Insects.
        {{"beetle"}, F::Insect, {fm::insect::Beetle}},
        {{"scorpion"}, F::Insect, {fm::insect::Scorpion}},
        {{"moth"}, F::Insect, {fm::insect::Moth}},
        {{"spider"}, F::Insect, {fm::insect::Spider}},
        {{"mantis"}, F::Insect, {fm::insect::Mantis}},
        {{"ant"}, F::Insect, {fm::insect::Ant}},
        {{"burrower", "worm"}, F::Insect, {fm::insect::Worm}},
        // Bats.
        {{"bat"}, F::Bat, {fm::bat::Bat}},
        {{"cave bat"}, F::Bat, {fm::bat::Fluff}},
        {{"crystal bat"}, F::Bat, {fm::bat::Bat, H::Unicorn, W::None, T::None, C::Crystals}},
        {{"vampire", "vampire bat"}, F::Bat, {fm::bat::Vampire}},
        // Skeletons.
        {{"skeleton"}, F::Skeleton, {fm::skeleton::Warrior}},
        {{"bone soldier"}, F::Skeleton, {fm::skeleton::Warrior, H::Curved}},
        {{"mummy"}, F::Skeleton, {fm::skeleton::Mummy}},
        {{"lich"}, F::Skeleton, {fm::skeleton::Lich}},
        // Mushrooms.
        {{"toadstool", "mushroom"}, F::Mushroom, {fm::mushroom::Cap}},
        {{"inkcap"}, F::Mushroom, {fm::mushroom::Inkcap}},
        {{"puffball"}, F::Mushroom, {fm::mushroom::Cluster}},
        // Elementals.
        {{"fire spirit", "flame"}, F::Elemental, {fm::elemental::Flame}},
        {{"void flame"}, F::Elemental, {fm::elemental::Flame, H::None, W::None, T::Snakes}},
        {{"hellfire"}, F::Elemental, {fm::elemental::Flame, H::None, W::Membrane}},
        {{"ice spirit"}, F::Elemental, {fm::elemental::Shard}},
        {{"prism spirit"}, F::Elemental, {fm::elemental::Star, H::None, W::None, T::None, C::Crystals}},
        {{"star spirit"}, F::Elemental, {fm::elemental::Star, H::None, W::None, T::None, C::None, kHalo}},
        {{"dust devil"}, F::Elemental, {fm::elemental::Whirl}},
        {{"chaos flame"}, F::Elemental, {fm::elemental::Whirl, H::None, W::None, T::None, C::Flames}},
        {{"storm cloud"}, F::Elemental, {fm::elemental::Cloud}},
        // Eye beasts.
        {{"eye"}, F::Eye, {fm::eye::Tentacles}},
        {{"stalk eye"}, F::Eye, {fm::eye::Stalk}},
        {{"angler"}, F::Eye, {fm::eye::Tentacles, H::None, W::Fins, T::None, C::None, kLantern}},
        {{"gem eye"}, F::Eye, {fm::eye::Cluster}},
        {{"gear eye"}, F::Eye, {fm::eye::Tentacles, H::None, W::None, T::None, C::None, kGear}},
        {{"seraph eye"}, F::Eye, {fm::eye::Stalk, H::None, W::Angel, T::None, C::None, kHalo}},
        {{"tyrant eye"}, F::Eye, {fm::eye::Tyrant}},
        {{"chaos eye"}, F::Eye, {fm::eye::Cluster, H::None, W::None, T::None, C::Spikes}},
        {{"watcher"}, F::Eye, {fm::eye::Tentacles, H::None, W::Feather}},
        {{"thousand eyes"}, F::Eye, {fm::eye::Cluster, H::None, W::Angel, T::None, C::None, kHalo}},
        {{"maw"}, F::Eye, {fm::eye::Maw}},
        {{"abyssal maw"}, F::Eye, {fm::eye::Maw, H::Curved, W::Membrane}},
        // Crabs.
        {{"crab", "barnacle"}, F::Crab, {fm::crab::Crab}},
        {{"lava crab"}, F::Crab, {fm::crab::Crab, H::None, W::None, T::None, C::Flames}},
        {{"hermit", "hermit crab"}, F::Crab, {fm::crab::Hermit}},
        {{"lobster"}, F::Crab, {fm::crab::Lobster}},
        // Jellies.
        {{"jellyfish", "jelly"}, F::Jelly, {fm::jelly::Bell}},
        {{"moon jelly"}, F::Jelly, {fm::jelly::Bell, H::None, W::None, T::None, C::None, kHalo}},
        {{"void jelly"}, F::Jelly, {fm::jelly::Bell, H::None, W::None, T::None, C::Spikes}},
        {{"sail jelly"}, F::Jelly, {fm::jelly::Manowar}},
        {{"sky jelly"}, F::Jelly, {fm::jelly::Balloon}},
        {{"kraken"}, F::Jelly, {fm::jelly::Kraken}},
        // Armour.
        {{"knight", "armour", "armor"}, F::Armor, {fm::armor::Knight}},
        {{"living armour"}, F::Armor, {fm::armor::Knight, H::None, W::None, T::None, C::Moss}},
        {{"dark knight"}, F::Armor, {fm::armor::Knight, H::None, W::Membrane}},
        {{"phantom knight"}, F::Armor, {fm::armor::Knight, H::Straight, W::Angel}},
        {{"iron knight"}, F::Armor, {fm::armor::Heavy}},
        {{"demon knight"}, F::Armor, {fm::armor::Heavy, H::Curved, W::Membrane}},
        {{"warden"}, F::Armor, {fm::armor::Knight, H::None, W::None, T::Vines}},
        {{"king", "crown"}, F::Armor, {fm::armor::King}},
        // Dragons.
        {{"dragon", "drake"}, F::Dragon, {fm::dragon::Drake}},
        {{"chaos dragon"}, F::Dragon, {fm::dragon::Drake, H::Ram, W::None, T::None, C::Spikes}},
        {{"wyvern"}, F::Dragon, {fm::dragon::Wyvern}},
        {{"salamander"}, F::Dragon, {fm::dragon::Salamander, H::Auto, W::None, T::None, C::Flames}},
        {{"fire drake"}, F::Dragon, {fm::dragon::Whelp, H::Auto, W::None, T::None, C::Flames}},
        {{"rock drake"}, F::Dragon, {fm::dragon::Salamander, H::Curved, W::Membrane}},
        {{"sky drake", "whelp"}, F::Dragon, {fm::dragon::Whelp, H::Auto, W::Feather}},
        {{"wyrm"}, F::Dragon, {fm::dragon::Wyrm}},
        {{"thunder wyrm"}, F::Dragon, {fm::dragon::Wyrm, H::Antlers}},
        {{"eternal"}, F::Dragon, {fm::dragon::Drake, H::Antlers, W::Angel, T::None, C::None, kHalo}},
        // Imps.
        {{"imp"}, F::Imp, {fm::imp::Imp}},
        {{"shadow imp"}, F::Imp, {fm::imp::Sprite, H::Curved, W::Membrane}},
        {{"demon"}, F::Imp, {fm::imp::Demon}},
        {{"fiend"}, F::Imp, {fm::imp::Demon, H::Straight, W::Feather}},
        {{"demon lord"}, F::Imp, {fm::imp::Demon, H::Ram, W::None, T::None, C::Spikes, kCrown}},
        {{"gargoyle"}, F::Imp, {fm::imp::Gargoyle}},
        {{"sprite"}, F::Imp, {fm::imp::Sprite}},
        // Robots.
        {{"automaton", "robot"}, F::Robot, {fm::robot::Walker}},
        {{"tank"}, F::Robot, {fm::robot::Tank}},
        {{"sentinel"}, F::Robot, {fm::robot::Sentinel}},
        {{"titan"}, F::Robot, {fm::robot::Titan}},
        {{"drone"}, F::Robot, {fm::robot::Drone}},
        // Snakes.
        {{"cobra"}, F::Snake, {fm::snake::Cobra}},
        {{"python", "snake"}, F::Snake, {fm::snake::Python}},
        {{"viper"}, F::Snake, {fm::snake::Python, H::Straight, W::None, T::None, C::Spikes}},
        {{"eel"}, F::Snake, {fm::snake::Python, H::None, W::Fins}},
        {{"basilisk"}, F::Snake, {fm::snake::Cobra, H::Auto, W::None, T::None, C::None, kCrown}},
        {{"serpent"}, F::Snake, {fm::snake::Serpent}},
        {{"hydra"}, F::Snake, {fm::snake::Hydra}},
        {{"lamprey"}, F::Snake, {fm::snake::Lamprey}},
        {{"leviathan"}, F::Snake, {fm::snake::Humps}},
    };
    // The caller may keep pointers to rows, because the static table lives until the program ends
    // and is const.
    return nouns;
}

// Words that add features to whatever the noun is; they only fill what the
// noun's plan leaves empty.
struct Modifier {
    std::vector<const char*> keys;
    // Auto means that this word says nothing about horns, so applying it leaves an open slot open
    // for a later row.
    Horns horns = Horns::Auto;
    // None plays the same part for the crest: writing it over an empty crest changes nothing.
    Crest crest = Crest::None;
    // Bit flags, which are merged into the plan's flags, so several words can each contribute one.
    uint32_t extras = 0;
};

const std::vector<Modifier>& Modifiers() {
    // Order matters here, unlike in the noun table, because the first matching row with a crest
    // takes the slot wherever its word stands in the name. "Mossy Thorn Boar" gets Spikes, since
    // the "thorn" row comes before the "moss" row.
    static const std::vector<Modifier> mods = {
        {{"bramble", "thorn", "briar"}, H::Auto, C::Spikes},
        {{"moss"}, H::Auto, C::Moss},
        {{"cinder", "ember", "magma", "hell"}, H::Auto, C::Flames},
        {{"frost", "glacier", "quartz", "obsidian"}, H::Auto, C::Crystals},
        {{"star", "spiral", "halo"}, H::Auto, C::None, kHalo},
        {{"lantern"}, H::Auto, C::None, kLantern},
        {{"admiral"}, H::Auto, C::None, kHat},
        {{"cog", "clockwork"}, H::Auto, C::None, kGear},
        {{"twin"}, H::Auto, C::None, kTwoHeads},
        {{"horn"}, H::Unicorn},
    };
    return mods;
}

// End position of the last place where a word of `name` begins with `key`,
// or 0 when none does.
size_t WordEnd(const std::string& name, const char* key) {
    const size_t n = std::strlen(key);
    // Zero can stand for "no match" because a match ends at least one key length into the name.
    // This relies on keys not being empty.
    size_t end = 0;
    // Adding n to i, rather than subtracting n from the size, keeps the unsigned arithmetic from
    // wrapping when the key is longer than the name; the loop then simply does not run.
    for (size_t i = 0; i + n <= name.size(); ++i) {
        // A position counts as a word start at the beginning of the name or after anything but a
        // letter, so a space, hyphen or digit will do. Without this test "Rootmother" would match
        // "moth" ending at 8, which would beat "root" ending at 4 and give an insect.
        if (i > 0 && std::isalpha(static_cast<unsigned char>(name[i - 1]))) continue;
        // Only the name's letters are lowered, so a key containing a capital could never match.
        // The casts to unsigned char are needed because the character functions are undefined for
        // negative values other than EOF.
        size_t k = 0;
        while (k < n && std::tolower(static_cast<unsigned char>(name[i + k])) == key[k]) ++k;
        // The scan goes on after a match, so a later one overwrites the earlier end.
        if (k == n) end = i + n;
    }
    return end;
}

}  // namespace

// Returns false and leaves `out` untouched when no noun key matches, even if a modifier word is
// present; an empty name ends that way too. On success the family and the whole plan are
// overwritten, so nothing from an earlier plan in `out` survives.
bool BreedFromName(const std::string& name, Breed& out) {
    const Noun* best = nullptr;
    size_t bestEnd = 0, bestLen = 0;
    for (const Noun& noun : Nouns())
        for (const char* key : noun.keys) {
            size_t end = WordEnd(name, key), len = std::strlen(key);
            // A key that reaches further, or as far but is longer, names the creature.
            if (end > 0 && (end > bestEnd || (end == bestEnd && len > bestLen))) best = &noun, bestEnd = end, bestLen = len;
        }
    if (!best) return false;
    out.family = best->family;
    // This is a copy, so the modifiers below change the caller's plan and not the shared table
    // row.
    out.plan = best->plan;
    for (const Modifier& m : Modifiers())
        for (const char* key : m.keys)
            if (WordEnd(name, key) > 0) {
                // Only Auto counts as open. A "Horned Boar" stays without horns because its row
                // says H::None, and a "Horned Owl" keeps its Tufts.
                if (out.plan.horns == Horns::Auto) out.plan.horns = m.horns;
                if (out.plan.crest == Crest::None) out.plan.crest = m.crest;
                // Flags are added, not replaced: "Twin Boar" ends with both kTusks and kTwoHeads.
                // Two matching keys of one row do no harm, as setting the same bit again has no
                // effect.
                out.plan.extras |= m.extras;
            }
    return true;
}

}  // namespace qv::assetgen
