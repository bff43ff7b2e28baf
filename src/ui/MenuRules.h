#pragma once
// What the footer menus charge and offer, as plain functions: friend
// enhancement, the treasure draw and treasure levels, the boss fragments'
// bonus and list, the item menu's gold, and a friend's damage per second. The
// menus show these and spend what they say; the scripted buyer (app/Autobuy)
// asks the same functions. The hero's and friends' level-up offers (1, 10, 100
// or MAX levels) are Characters' CheckHeroLevelUp / CheckFriendLevelUp in the
// battle.
//
// Nothing here changes anything but what a function's comment names.
#include <vector>

#include "model/DamageSet.h"
#include "model/Masters.h"
#include "model/SaveData.h"
#include "platform/Random.h"

namespace qv::rules {

// ---- friend enhancement ----

inline constexpr int kKyokaMaxLevel = 100;
// Crystals for enhancement level k + 1.
constexpr int KyokaPrice(int k) { return k + 10; }
// Below the top level and the crystals suffice.
constexpr bool CanKyoka(int k, int crystal) { return k < kKyokaMaxLevel && crystal >= KyokaPrice(k); }

// ---- treasures ----

// Dragon stones for the next draw with `owned` treasures owned: owned^2 + 1.
constexpr int HihouDrawPrice(int owned) { return owned * owned + 1; }
// Stones for the level after `level` with a treasure bonus of hBonus percent: level + hBonus / 5.
constexpr int HihouLevelUpPrice(int level, int hBonus) { return level + hBonus / 5; }
// HihouBonus x level x 100 in 32-bit floats, truncated to whole percent.
int HihouBonusPercent(float hihouBonus, int level);
// The table rows whose saved level is 0, in table order. Fills missing
// per-item entries of the record (as every reader of them does); changes nothing else.
std::vector<int> NotOwnedHihou(const HihouMasterTable& table, ItemList<HihouData>& owned);
// One of notOwned, uniformly: one int draw; -1 and no draw when it is empty.
int DrawHihou(const std::vector<int>& notOwned, Random& rnd);

// ---- boss fragments ----

// The fragment total that opens the area-boss tab (and area-boss drops) for good.
inline constexpr int kKakeraToOpenAreaBoss = 100;
// The value a fragment row shows for a boss whose ability amount is
// abilityAmount with kakera fragments: amount + (amount / 10) x kakera +
// textAmount, in 32-bit floats in that order (the shown digits follow them).
float KakeraBonusValue(float abilityAmount, int kakera, int textAmount);
// The fill of the fragments bar: total / 100, full from 100 on, empty below 0.
float KakeraBarFill(int total);
// The height in menu units of a fragment list of `rows` rows, three to a line:
// the layout's height while they take one line (rows - 1 <= 2), else
// ((rows - 1) / 3) x 165 + 340.
float KakeraListHeight(int rows, float layoutHeight);

// ---- items ----

// The gold item: 171 times the hero's latest level price.
DamageSet ItemGold(const DamageSet& heroGoldSet);

// ---- friends ----

// A damage per attack as damage per second: x 1 / speed (unchanged for a speed of 0 or less).
DamageSet PerSecond(const DamageSet& perAttack, float speed);

// ---- avatars ----

// The avatars of a group not yet owned (heroAvatarGetBoolIntList), ascending:
// group 0 is avatars 0-9, group 1 10-16, group 2 17-24; any other group is empty.
std::vector<int> NewAvatarNumbers(const SaveData& sd, int avatarGroup);
// One of NewAvatarNumbers uniformly (one int draw), or -1 (no draw) when none is left.
int SelectNewAvatarNumber(const SaveData& sd, int avatarGroup, Random& rnd);
// Avatars 0-29 not yet owned, ascending.
std::vector<int> GetAllNewAvatarNumberList(const SaveData& sd);

}  // namespace qv::rules
