#include "ui/MenuRules.h"

namespace qv::rules {

using DC = DamageCalcMaster;

namespace {
constexpr float kItemGoldFactor = 170;  // CalcBairitu argument: 171 times
}  // namespace

int HihouBonusPercent(float hihouBonus, int level) {
    const float b = hihouBonus * static_cast<float>(level) * 100.0f;
    return static_cast<int>(b);
}

std::vector<int> NotOwnedHihou(const HihouMasterTable& table, ItemList<HihouData>& owned) {
    std::vector<int> list;
    const size_t rows = table.Size();
    for (size_t i = 0; i < rows; ++i) {
        if (i >= owned.size()) owned.resize(i + 1);
        if (!owned[i]) owned[i].emplace();
        if (owned[i]->level == 0) list.push_back(static_cast<int>(i));
    }
    return list;
}

int DrawHihou(const std::vector<int>& notOwned, Random& rnd) {
    if (notOwned.empty()) return -1;
    return notOwned[static_cast<size_t>(rnd.Range(0, static_cast<int>(notOwned.size())))];
}

DamageSet ItemGold(const DamageSet& heroGoldSet) { return DC::CalcBairitu(heroGoldSet, kItemGoldFactor); }

DamageSet PerSecond(const DamageSet& perAttack, float speed) {
    if (speed <= 0) return perAttack;
    return DC::CalcBairitu(perAttack, -(1.0f - 1.0f / speed));
}

}  // namespace qv::rules
