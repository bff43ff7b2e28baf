#include "Projection.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>

#include "battle/BattleRules.h"
#include "battle/Characters.h"

namespace qv::balance {

using DC = DamageCalcMaster;

namespace {
// A fresh first run: no reincarnation, so the growth rates are the bare
// constants, and no ability raises or cuts anything.
constexpr float kHeroDamageRate = Characters::HERO_DAMAGE_UP_RATE;
constexpr float kHeroGoldRate = Characters::HERO_GOLD_UP_RATE;
constexpr rules::Totals kFreshTotals{};
}  // namespace

HeroLadder::HeroLadder() {
    // Entry 0 is the start (the rebuild at level 0); a new record is at level 1.
    damage_.push_back(Characters::kHeroStartDamage);
    gold_.push_back(Characters::kHeroStartGold);
    total_.push_back({});
    GrowTo(1);
}

void HeroLadder::GrowTo(int level) {
    level = std::clamp(level, 1, kMaxLevel);
    while (static_cast<int>(damage_.size()) <= level) {
        // Step i takes the hero from level i to i + 1, as the start-up rebuild
        // repeats it; the price of level i + 1 is the grown latest-level gold.
        const int i = static_cast<int>(damage_.size()) - 1;
        damage_.push_back(DC::CalcBairitu(damage_.back(), Characters::DamageBairitu(i, kHeroDamageRate)));
        gold_.push_back(DC::CalcBairitu(gold_.back(), Characters::GoldBairitu(i, kHeroGoldRate)));
        // Level 1 is the record's start and costs nothing.
        total_.push_back(i == 0 ? DamageSet{} : DC::CalcPlus(total_.back(), gold_.back()));
    }
}

const DamageSet& HeroLadder::Damage(int level) {
    GrowTo(level);
    return damage_[static_cast<size_t>(std::clamp(level, 1, kMaxLevel))];
}

DamageSet HeroLadder::Cost(int level) {
    if (level <= 1) return {};
    GrowTo(level);
    return gold_[static_cast<size_t>(std::min(level, kMaxLevel))];
}

const DamageSet& HeroLadder::TotalCost(int level) {
    GrowTo(level);
    return total_[static_cast<size_t>(std::clamp(level, 1, kMaxLevel))];
}

DamageSet HeroLadder::PurchaseCost(int from, int to) {
    DamageSet total{};
    for (int l = std::max(from, 1) + 1; l <= to; ++l) total = DC::CalcPlus(total, Cost(l));
    return total;
}

std::optional<int> HeroLadder::LevelFor(const DamageSet& hp, int taps) {
    const float extra = static_cast<float>(taps - 1);
    auto reaches = [&](int level) { return !DC::CalcBool(hp, DC::CalcBairitu(Damage(level), extra)); };
    // Damage never falls with the level, so the first level that reaches is
    // found by doubling an upper bound and bisecting below it.
    int hi = 1;
    while (!reaches(hi)) {
        if (hi == kMaxLevel) return std::nullopt;
        hi = std::min(hi * 2, kMaxLevel);
    }
    int lo = hi / 2;  // does not reach (or is 0)
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        (reaches(mid) ? hi : lo) = mid;
    }
    return hi;
}

Projection Project(const EnemyMasterTable& enemy, int endlessCap) {
    Projection p;
    p.endlessCap = std::max(endlessCap, 1);
    HeroLadder hero;
    int road = 0;
    int carriedLevel = 1;  // the hero at the end of the nearest earlier map off the side road
    const auto& maps = enemy.All();
    for (size_t mi = 0; mi < maps.size(); ++mi) {
        const EnemyMaster& m = maps[mi];
        const int mapNumber = static_cast<int>(mi);
        const bool endless = mapNumber == MasterTables::kEndlessMap;
        const int stages = endless ? std::min(m.MaxStage, p.endlessCap) : m.MaxStage;
        // The battle's map start, then the defeat's growth step on every
        // advance into an ordinary stage (none into a boss stage).
        rules::Strength ordinary = rules::MapStart(m);
        const DamageSet& hp = ordinary.hp;
        const DamageSet& gold = ordinary.gold;
        int prevLevel = carriedLevel;
        for (int s = 0; s < stages; ++s) {
            if (s > 0 && !rules::IsBossStage(s)) rules::Grow(m, ordinary);
            StageRow r;
            r.road = road++;
            r.map = mapNumber;
            r.stage = s + 1;
            r.enemyHp = hp;
            r.enemyGold = gold;
            r.boss = rules::IsBossStage(s);
            if (r.boss) {
                const rules::Strength boss = rules::StageBoss(m, ordinary, kFreshTotals);
                r.bossHp = boss.hp;
                r.bossGold = boss.gold;
            }
            if (const auto level = hero.LevelFor(hp, kTapsPerDefeat)) {
                r.heroLevel = *level;
                r.heroDamage = hero.Damage(*level);
                r.heroCost = hero.TotalCost(*level);
                if (*level > prevLevel) {
                    const double ratio = std::pow(10.0, Log10(hero.PurchaseCost(prevLevel, *level)) - Log10(gold));
                    // A hair below a whole number is float noise, not another defeat.
                    r.defeatsToAfford = std::isfinite(ratio) ? std::ceil(ratio - 1e-9) : ratio;
                }
                if (r.boss) r.bossTaps = std::pow(10.0, Log10(r.bossHp) - Log10(r.heroDamage));
                prevLevel = *level;
            }
            p.rows.push_back(r);
        }
        if (!endless) carriedLevel = prevLevel;
    }
    return p;
}

double Log10(const DamageSet& d) {
    if (!(d.damage > 0.0f)) return -std::numeric_limits<double>::infinity();
    return std::log10(static_cast<double>(d.damage)) + 3.0 * static_cast<double>(d.rate);
}

std::string Scientific(const DamageSet& d) {
    const double l = Log10(d);
    if (!std::isfinite(l)) return "0";
    double e = std::floor(l);
    double m = std::pow(10.0, l - e);
    if (m >= 9.99995) m /= 10.0, e += 1.0;  // would print as 10.0000
    return fmt::format("{:.4f}e{}{:02d}", m, e < 0 ? '-' : '+', static_cast<long long>(std::fabs(e)));
}

}  // namespace qv::balance
