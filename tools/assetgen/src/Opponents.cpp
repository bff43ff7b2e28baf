// Opponent pictures: ordinary enemies per map, the rare grades, stage bosses
// and area bosses. What each one is comes from its name (Breed.h): the
// kinds of its map's theme, or the boss's name in the tables.
#include <algorithm>
#include <string>

#include "Catalog.h"
#include "Creature.h"
#include "Breed.h"
#include "Themes.h"
#include "World.h"

namespace qv::assetgen {

namespace {
constexpr int kEnemyScale = 6;  // 64 art pixels -> 384
constexpr int kBossScale = 4;   // 96 art pixels -> 384, more detail at the bosses' larger on-screen scale
// Both the length of the fallback table and the least number of area boss pictures AddCreatures
// queues, so a new kind needs this raised too.
constexpr int kAreaBosses = 24;

// Area bosses without a name in the tables.
const char* const kAreaBossKinds[kAreaBosses] = {
    "Ancient Rootmother", "Gloomwing Moth",  "Quartz Basilisk", "Marsh Hydra",   "Iron Burrower",     "Drowned Leviathan",
    "Ember Phoenix",      "Glacier Behemoth", "Dune Sphinx",     "Clockwork Titan", "Nebula Kraken",   "Briar Queen",
    "Obsidian Wyrm",      "Tempest Griffin", "Spiral Wraith",   "Abyssal Maw",   "Echo Seraph",       "Moonbreaker",
    "Twin Shadow King",   "Quorvane Eternal", "Phantom Knight",  "Thousand Eyes", "Crystal Colossus",  "Demon Lord"};

// The breed of `name`, else of `fallback` (a name the table knows).
Breed BreedOf(const std::string& name, const char* fallback) {
    Breed sp;
    if (!BreedFromName(name, sp)) BreedFromName(fallback, sp);
    return sp;
}

// Family and body plan come from the kind's name, colours from the theme. The draws from r form
// one sequence that ends in s.seed, so an added or moved draw changes the values after it and the
// seed of the drawing.
CreatureSpec EnemySpec(const Theme& t, const char* kind, int k, uint64_t seed) {
    Rng r(seed);
    CreatureSpec s;
    Breed sp = BreedOf(kind, "Slime");
    s.family = sp.family;
    s.plan = sp.plan;
    // Wraps through the theme's hues, which must not be empty: with 3 hues, k = 4 takes hue 1,
    // then shifts it by up to 12 degrees either way.
    s.hue = t.hues[size_t(k) % t.hues.size()] + r.Range(-12, 12);
    s.sat = t.sat * r.Range(0.9f, 1.1f);
    s.val = t.val * r.Range(0.93f, 1.05f);
    s.accentHue = s.hue + r.Pick(std::vector<float>{40, 160, 200, -40});
    s.glowHue = t.glowHue;
    s.size = 64;
    s.seed = r.Next();
    return s;
}

CreatureSpec StageBossSpec(const Theme& t, int m, const std::string& name, uint64_t seed) {
    Rng r(seed);
    CreatureSpec s;
    Breed sp = BreedOf(name, t.boss);
    s.family = sp.family;
    s.plan = sp.plan;
    s.tier = Tier::Boss;
    // The second argument is the hue for a name that gives none. Odd maps turn it by 180, so with
    // a first hue of 200 map 2 lands in 180 to 220 and map 3 in 360 to 400.
    s.hue = HueFromName(name.empty() ? t.boss : name, t.hues[0] + r.Range(-20, 20) + 180 * (m % 2));
    s.sat = std::min(1.0f, t.sat + 0.1f);
    s.val = t.val;
    s.accentHue = s.hue + 150;
    s.glowHue = t.glowHue;
    s.size = 96;
    s.seed = r.Next();
    return s;
}

// Area bosses: each its own kind, in colours spread round the hue circle
// unless the name gives one.
CreatureSpec AreaBossSpec(int n, const std::string& name, uint64_t seed) {
    Rng r(seed);
    CreatureSpec s;
    // Numbers past the table start it again, so n = 24 falls back to entry 0. n must not be
    // negative.
    const char* fallback = kAreaBossKinds[n % kAreaBosses];
    Breed sp = BreedOf(name, fallback);
    s.family = sp.family;
    s.plan = sp.plan;
    s.tier = Tier::AreaBoss;
    // Steps of 137 degrees keep neighbours apart: n = 0, 1, 2, 3 give 0, 137, 274, 51. 137 and 360
    // share no factor, so no hue repeats before n = 360.
    s.hue = HueFromName(name.empty() ? fallback : name, float((n * 137) % 360));
    s.sat = r.Range(0.55f, 0.75f);
    s.val = r.Range(0.65f, 0.8f);
    s.accentHue = s.hue + 180;
    s.glowHue = s.hue + 60;
    s.size = 96;
    s.seed = r.Next();
    return s;
}
}  // namespace

void AddCreatures(std::vector<Job>& jobs, const Config& cfg) {
    const World world = LoadWorld(cfg);
    // Counted per theme, not per map, so theme indices have to stay below kMapCount.
    std::vector<int> themeUses(size_t(kMapCount), 0);
    for (int m = 0; m < int(world.mapTheme.size()); ++m) {
        const int ti = world.mapTheme[size_t(m)];
        const Theme& theme = ThemeAt(ti);
        // A theme's second map takes its second roster.
        const bool second = themeUses[size_t(ti)]++ % 2 == 1 && !theme.more.empty();
        // The count goes up whether or not the theme has a second roster, and its parity decides,
        // so a third map returns to the first roster.
        const std::vector<const char*>& kinds = second ? theme.more : theme.kinds;
        for (int k = 0; k < int(kinds.size()); ++k) {
            std::string path = "Enemy/" + std::to_string(m) + "/" + std::to_string(k);
            const char* kind = kinds[size_t(k)];
            // path, kind and k are copied because they end with the loop pass. theme is held by
            // reference, so the object ThemeAt returns has to outlive the jobs.
            jobs.push_back({path, "enemy", [&theme, kind, k, path](Output& o, uint64_t seed) {
                                o.Png(path, DrawCreature(EnemySpec(theme, kind, k, seed)), kEnemyScale);
                            }});
        }
        std::string boss = "Boss/" + std::to_string(m);
        // An empty name makes StageBossSpec use the theme's own boss.
        std::string name = world.stageBoss.count(m) ? world.stageBoss.at(m) : "";
        jobs.push_back({boss, "boss", [&theme, m, name, boss](Output& o, uint64_t seed) {
                            o.Png(boss, DrawCreature(StageBossSpec(theme, m, name, seed)), kBossScale);
                        }});
    }
    // Adding g to Tier::Rare needs the three grades to be consecutive enumerators. The paths 900
    // to 902 share the Enemy folder with the map numbers, which must stay below 900.
    for (int g = 0; g < 3; ++g) {
        std::string path = "Enemy/" + std::to_string(900 + g);
        jobs.push_back({path, "rare", [g, path](Output& o, uint64_t seed) {
                            CreatureSpec s;
                            s.family = Family::Slime;
                            s.tier = Tier(int(Tier::Rare) + g);
                            s.hue = 50;
                            s.sat = 0.7f;
                            s.val = 0.85f;
                            s.seed = seed;
                            o.Png(path, DrawCreature(s), kEnemyScale);
                        }});
    }
    int areaBosses = kAreaBosses;
    // Named numbers can extend the list: a highest number of 30 gives 31 jobs, and unnamed bosses
    // 24 to 29 reuse table entries 0 to 5.
    for (auto& [n, name] : world.areaBoss) areaBosses = std::max(areaBosses, n + 1);
    for (int n = 0; n < areaBosses; ++n) {
        std::string path = "AreaBoss/" + std::to_string(n);
        std::string name = world.areaBoss.count(n) ? world.areaBoss.at(n) : "";
        jobs.push_back({path, "areaboss", [n, name, path](Output& o, uint64_t seed) {
                            o.Png(path, DrawCreature(AreaBossSpec(n, name, seed)), kBossScale);
                        }});
    }
}

}  // namespace qv::assetgen
