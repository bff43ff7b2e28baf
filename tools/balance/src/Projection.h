#pragma once
// The balance projection: per map and stage, what an opponent has and pays,
// and what a fresh hero (first run, one avatar, no bonuses, no friends) must
// reach to keep up. The opponents come from the functions the battle itself
// calls (battle/BattleRules.h: the map's start, the defeat's growth step, the
// stage boss), the hero from its growth steps (Characters), so a row equals
// what the running game builds for that stage bit for bit.
//
// Nothing here reads the clock, the saved record or any global: the tables go
// in, rows come out.
#include <optional>
#include <string>
#include <vector>

#include "model/DamageSet.h"
#include "model/Masters.h"

namespace qv::balance {

// The hero's tap damage and level prices at zero reincarnations, grown level
// by level exactly as the battle rebuilds them at start-up. Levels start at 1
// (a new record's level); grows its cache on demand and never shrinks it.
class HeroLadder {
public:
    static constexpr int kMaxLevel = 200000;  // far past any shipped map's needs

    HeroLadder();
    // Tap damage at `level` (1..kMaxLevel).
    const DamageSet& Damage(int level);
    // Gold of buying `level` from level - 1; zero for level 1, which is free.
    DamageSet Cost(int level);
    // Gold of every level from 2 up to `level`, summed in buying order.
    const DamageSet& TotalCost(int level);
    // Gold of buying the levels from + 1 .. to in one purchase (zero when to <= from).
    DamageSet PurchaseCost(int from, int to);
    // The smallest level whose damage x taps is at least hp; nullopt when
    // no level up to kMaxLevel gets there (a damaged table).
    std::optional<int> LevelFor(const DamageSet& hp, int taps);

private:
    void GrowTo(int level);
    // Index = level. gold_ is the latest-level price the battle keeps (the
    // price paid for that level); total_ sums the prices of levels 2..index.
    std::vector<DamageSet> damage_, gold_, total_;
};

struct StageRow {
    int road = 0;   // stages before this one over the road, maps laid end to end
    int map = 0;    // enemy-table row
    int stage = 0;  // as the game shows it: 1 .. MaxStage
    bool boss = false;
    DamageSet enemyHp, enemyGold;  // the ordinary opponent (on a boss stage: the one a lost boss falls back to)
    DamageSet bossHp, bossGold;    // only on boss stages
    int heroLevel = 0;             // 0 when no level reaches (see HeroLadder::LevelFor)
    DamageSet heroDamage;          // tap damage at heroLevel
    DamageSet heroCost;            // gold of all levels up to heroLevel
    double defeatsToAfford = 0;    // ordinary defeats here paying for the levels since the previous stage
    double bossTaps = 0;           // taps of heroDamage that fell the boss
};

struct Projection {
    int endlessCap = 0;  // stages of the endless map kept
    std::vector<StageRow> rows;
};

inline constexpr int kTapsPerDefeat = 10;
inline constexpr int kDefaultEndlessCap = 200;

// Rows of every map in table order; the endless map keeps at most endlessCap
// stages. The previous stage of a map's first stage is the last stage of the
// nearest earlier map other than the endless one (the endless map is a side
// road: the maps after it continue from the one before it).
Projection Project(const EnemyMasterTable& enemy, int endlessCap = kDefaultEndlessCap);

// log10 of a big number, from its mantissa and exponent (valid far beyond
// double range); -infinity for zero or a negative mantissa.
double Log10(const DamageSet& d);
// Plain scientific text a spreadsheet reads: "1.2340e+56", "0" for zero.
std::string Scientific(const DamageSet& d);

}  // namespace qv::balance
