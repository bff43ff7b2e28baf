/*
 * Works out the amounts the footer menus show and charge, and picks treasures and avatars the
 * player does not own yet. A pick takes two steps: one function lists the candidates from the
 * record, another takes one of them with a single random number, or returns -1 for an empty list.
 * The functions keep no state. Apart from advancing the random source, only the treasure listing
 * changes what it is given, by filling in missing entries.
 */
#include "ui/MenuRules.h"

namespace qv::rules {

using DC = DamageCalcMaster;

namespace {
// CalcBairitu takes the increase and not the multiplier, hence one less than 171.
constexpr float kItemGoldFactor = 170;  // CalcBairitu argument: 171 times
}  // namespace

int HihouBonusPercent(float hihouBonus, int level) {
    const float b = hihouBonus * static_cast<float>(level) * 100.0f;
    // The cast drops the fraction: a bonus of 0.125 at level 1 gives 12.5 and so 12.
    return static_cast<int>(b);
}

// With an ability amount of 20, 5 fragments and a textAmount of 1 this is 20 + 2 x 5 + 1 = 31.
float KakeraBonusValue(float abilityAmount, int kakera, int textAmount) {
    const float perFragment = abilityAmount / 10.0f;
    return abilityAmount + perFragment * static_cast<float>(kakera) + static_cast<float>(textAmount);
}

float KakeraBarFill(int total) {
    if (total <= 0) return 0.0f;
    if (total >= kKakeraToOpenAreaBoss) return 1.0f;
    return static_cast<float>(total) / static_cast<float>(kKakeraToOpenAreaBoss);
}

float KakeraListHeight(int rows, float layoutHeight) {
    constexpr int kPerLine = 3;
    constexpr float kLinePitch = 165, kFirstLine = 340;  // menu units
    if (rows - 1 <= 2) return layoutHeight;
    // The integer division counts the lines before the last one: 4 rows give 1 x 165 + 340 = 505,
    // 7 rows give 670.
    return static_cast<float>((rows - 1) / kPerLine) * kLinePitch + kFirstLine;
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
    // Relies on Range leaving out its upper end, since the list's size itself is passed.
    return notOwned[static_cast<size_t>(rnd.Range(0, static_cast<int>(notOwned.size())))];
}

DamageSet ItemGold(const DamageSet& heroGoldSet) { return DC::CalcBairitu(heroGoldSet, kItemGoldFactor); }

DamageSet PerSecond(const DamageSet& perAttack, float speed) {
    if (speed <= 0) return perAttack;
    // The argument is again an increase, here a negative one: a speed of 2 gives -0.5, which
    // halves the damage.
    return DC::CalcBairitu(perAttack, -(1.0f - 1.0f / speed));
}

// ---- avatars ----

namespace {
// A number beyond the end of the saved list counts as not owned, so a short list needs no filling
// first.
bool Owned(const SaveData& sd, int n) {
    const auto& list = sd.heroAvatarGetBoolIntList;
    return n >= 0 && n < static_cast<int>(list.size()) && list[static_cast<size_t>(n)] != 0;
}
}  // namespace

std::vector<int> NewAvatarNumbers(const SaveData& sd, int avatarGroup) {
    static constexpr int kFirst[] = {0, 10, 17}, kLast[] = {9, 16, 24};
    std::vector<int> out;
    if (avatarGroup < 0 || avatarGroup > 2) return out;
    for (int n = kFirst[avatarGroup]; n <= kLast[avatarGroup]; ++n)
        if (!Owned(sd, n)) out.push_back(n);
    return out;
}

int SelectNewAvatarNumber(const SaveData& sd, int avatarGroup, Random& rnd) {
    const std::vector<int> open = NewAvatarNumbers(sd, avatarGroup);
    if (open.empty()) return -1;
    return open[static_cast<size_t>(rnd.Range(0, static_cast<int>(open.size())))];
}

std::vector<int> GetAllNewAvatarNumberList(const SaveData& sd) {
    std::vector<int> out;
    // Runs past the last group on purpose of its range: 25 to 29 belong to no group of
    // NewAvatarNumbers and appear only here.
    for (int n = 0; n < 30; ++n)
        if (!Owned(sd, n)) out.push_back(n);
    return out;
}

}  // namespace qv::rules
