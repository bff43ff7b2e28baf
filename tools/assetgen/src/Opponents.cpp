// Opponent pictures: ordinary enemies per map, the rare grades, stage bosses
// and area bosses.
#include <algorithm>
#include <string>

#include "Catalog.h"
#include "Creature.h"
#include "Themes.h"
#include "World.h"

namespace qv::assetgen {

namespace {
constexpr int kEnemyScale = 6;  // 64 art pixels -> 384
constexpr int kBossScale = 4;   // 96 art pixels -> 384, more detail at the bosses' larger on-screen scale
constexpr int kAreaBosses = 24;

CreatureSpec EnemySpec(const Theme& t, int k, uint64_t seed) {
    Rng r(seed);
    CreatureSpec s;
    s.family = t.families[size_t(k) % t.families.size()];
    s.hue = t.hues[size_t(k) % t.hues.size()] + r.Range(-12, 12);
    s.sat = t.sat * r.Range(0.9f, 1.1f);
    s.val = t.val * r.Range(0.93f, 1.05f);
    s.accentHue = s.hue + r.Pick(std::vector<float>{40, 160, 200, -40});
    s.glowHue = t.glowHue;
    s.size = 64;
    s.seed = r.Next();
    return s;
}

// Area bosses: each a different family and colour, spread round the hue
// circle, unless the boss's name says what it is.
CreatureSpec AreaBossSpec(int n, const std::string& name, uint64_t seed) {
    static const Family order[] = {Family::Golem, Family::Beast, Family::Armor, Family::Dragon, Family::Eye,
                                   Family::Imp, Family::Ghost, Family::Snake, Family::Crab, Family::Plant,
                                   Family::Elemental, Family::Robot, Family::Skeleton, Family::Bird, Family::Jelly,
                                   Family::Insect, Family::Mushroom, Family::Bat, Family::Slime, Family::Dragon,
                                   Family::Armor, Family::Eye, Family::Golem, Family::Imp};
    Rng r(seed);
    CreatureSpec s;
    int named = FamilyFromName(name);
    s.family = named >= 0 ? Family(named) : order[n % 24];
    s.tier = Tier::AreaBoss;
    s.hue = HueFromName(name, float((n * 137) % 360));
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
    for (int m = 0; m < int(world.mapTheme.size()); ++m) {
        const Theme& theme = ThemeAt(world.mapTheme[size_t(m)]);
        for (int k = 0; k < int(theme.families.size()); ++k) {
            std::string path = "Enemy/" + std::to_string(m) + "/" + std::to_string(k);
            jobs.push_back({path, "enemy", [&theme, k, path](Output& o, uint64_t seed) {
                                o.Png(path, DrawCreature(EnemySpec(theme, k, seed)), kEnemyScale);
                            }});
        }
        std::string boss = "Boss/" + std::to_string(m);
        std::string name = world.stageBoss.count(m) ? world.stageBoss.at(m) : "";
        jobs.push_back({boss, "boss", [&theme, m, name, boss](Output& o, uint64_t seed) {
                            Rng r(seed);
                            CreatureSpec s;
                            int named = FamilyFromName(name);
                            s.family = named >= 0 ? Family(named) : theme.boss;
                            s.tier = Tier::Boss;
                            s.hue = HueFromName(name, theme.hues[0] + r.Range(-20, 20) + 180 * (m % 2));
                            s.sat = std::min(1.0f, theme.sat + 0.1f);
                            s.val = theme.val;
                            s.accentHue = s.hue + 150;
                            s.glowHue = theme.glowHue;
                            s.size = 96;
                            s.seed = r.Next();
                            o.Png(boss, DrawCreature(s), kBossScale);
                        }});
    }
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
