/*
 * Sums the bonuses in a local array, scales some entries, then stores the array in one assignment.
 * Friends, fragments and treasures pair a table row with the saved entry at the same index; Entry
 * and Add skip what is empty or out of range. Scaling comes last because a bonus from a later
 * source may land in an entry it multiplies.
 */
#include "model/Ability.h"

namespace qv {
namespace {

template <class R>
const R* Entry(const ItemList<R>& list, std::size_t i) {
    return (i < list.size() && list[i]) ? &*list[i] : nullptr;
}

void Add(std::array<float, Ability::kCount>& t, int ability, float amount) {
    if (ability >= 0 && ability < Ability::kCount) t[static_cast<std::size_t>(ability)] += amount;
}

}  // namespace

void Ability::SetTotalAbility(const MasterTables& tables, const SaveData& save) {
    std::array<float, kCount> t{};

    int hired = 0;
    const auto& friends = tables.friends.All();
    for (std::size_t i = 0; i < friends.size(); ++i) {
        const FriendData* f = Entry(save.friendDataList, i);
        if (!f || f->friendLevel == 0) continue;
        // skillPower counts in full at any nonzero level; the level itself does not scale it.
        Add(t, friends[i].SkillNumber, friends[i].skillPower);
        ++hired;
    }

    for (int worn : save.soubiSlotList) {
        const SoubiMaster* row = tables.soubi.Find(worn);
        if (!row) continue;  // -1 empty, -10 locked
        const SoubiData* d = Entry(save.soubiDataList, static_cast<std::size_t>(worn));
        // Worn equipment without a saved entry counts as level 0 and still gives its base Amount.
        const int level = d ? d->level : 0;
        Add(t, row->AbilityNumber, row->Amount + row->AmountRate * static_cast<float>(level));
    }

    // Stage-boss fragments by map row, then area-boss fragments by boss row;
    // every kind held counts toward entry 24.
    int kinds = 0;
    auto addFragments = [&](const auto& rows, const ItemList<KakeraData>& held) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const KakeraData* k = Entry(held, r);
            if (!k || k->kakera == 0) continue;
            // Three fragments of one kind add three times AbilityAmount but raise kinds by one.
            Add(t, rows[r].AbilityNumber, rows[r].AbilityAmount * static_cast<float>(k->kakera));
            ++kinds;
        }
    };
    addFragments(tables.enemy.All(), save.bossKakeraList);
    addFragments(tables.boss.All(), save.areaBossKakeraList);

    float treasure = 1.0f;
    const auto& hihou = tables.hihou.All();
    for (std::size_t r = 0; r < hihou.size(); ++r) {
        const HihouData* h = Entry(save.hihouDataList, r);
        if (!h || h->level == 0) continue;
        Add(t, hihou[r].AbilityNumber, hihou[r].Amount + hihou[r].AmountRate * static_cast<float>(h->level));
        treasure += hihou[r].HihouBonus;
    }

    // With 5 friends hired the factor is 1.5; a treasure factor of 1.2 then makes it 1.8.
    t[kAbilityTapByFriends] *= static_cast<float>(hired) / 10.0f + 1.0f;
    t[kAbilityTapByKakera] *= static_cast<float>(kinds) / 30.0f + 1.0f;
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 14, 15, 16, 17, 23, 24}) t[static_cast<std::size_t>(i)] *= treasure;

    totalAbilityList = t;
}

}  // namespace qv
