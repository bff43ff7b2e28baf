#pragma once
// The numbers of the hero and of every friend: damage, the cost of the next
// level, the purchase offered in the menus, the level-up itself, the damage
// after every bonus, and the friends' attack timers. Only levels are saved;
// damage and cost are rebuilt from the level at every start by repeating the
// growth rule once per level (geometric, with larger steps at every tenth and
// hundredth level, raised by the number of reincarnations).
#include <cstddef>
#include <vector>

#include "battle/BattleState.h"
#include "model/DamageSet.h"
#include "platform/Node.h"

namespace qv {

struct FriendMaster;

// One offered purchase.
struct LevelUpContent {
    int levelCount = 0;
    DamageSet totalNeedGold;   // gold of the whole purchase
    DamageSet nowNeedGold;     // gold of its last level: the new latest-level cost
    DamageSet totalAddDamage;  // working value: damage before the last computed step
    DamageSet nowAddDamage;    // damage the purchase adds
    bool isEnableLevelUp = false;
};

class Characters : public Component {
public:
    static constexpr float HERO_DAMAGE_UP_RATE = 0.097f;
    static constexpr float HERO_GOLD_UP_RATE = 0.1332f;
    // Every 10th level's extra step; nothing changes them, so they are constants.
    static constexpr float BAISU_DAMAGE = 8.0f;
    static constexpr float BAISU_GOLD = 3.0f;
    static constexpr DamageSet kHeroStartDamage{0.0f, 9.1f};
    static constexpr DamageSet kHeroStartGold{0.0f, 50.1f};

    DamageSet heroDamageSet;
    DamageSet heroGoldSet;
    LevelUpContent heroLevelUpContent;
    std::vector<LevelUpContent> friendLevelUpContentList;
    std::vector<float> atkTimerList;

    // FriendDataInit, the ability totals, HeroInit. Changes the friend rows'
    // damageSet/goldSet/skillPower and the hero's numbers; saves nothing.
    void Init();
    void HeroInit();
    void FriendDataInit();

    // Compute the offer for the saved levelUpTani (read-only on the record).
    void CheckHeroLevelUp();
    void CheckFriendLevelUp(int num);
    // Buy exactly what the last matching check offered; no affordability test
    // here (the menus offer only affordable purchases). Do not save.
    void HeroLevelUp();
    void FriendLevelUp(int num);

    // Final damage with every bonus; new values, nothing changes.
    DamageSet CalcHeroDamage() const;
    DamageSet CalcFriendDamage(int num) const;
    void FriendAttack(int num);

    // Friend attack timers, while taps are enabled and no PvP fight runs.
    void Update(float dt) override;

    // The growth factors (CalcBairitu arguments) of step index i.
    static float DamageBairitu(int i, float e);
    static float GoldBairitu(int i, float g);
    // min(preStageCount, 10000).
    static int TenseiTerm();

private:
    // Lists the friends among the first `count` entries that attack and
    // keeps those entries' bytes to tell when the list goes stale; lists
    // nothing when an entry is missing.
    void ListAttackers(size_t count);
    void Check(LevelUpContent& out, int savedLevel, const DamageSet& latestGold, const DamageSet& damage, float e,
               float g) const;
    const FriendMaster* Friend(int num) const;

    std::vector<size_t> attackers_;       // ascending
    std::vector<std::byte> entriesSeen_;  // the friend entries as attackers_ was listed
    bool attackersListed_ = false;
};

}  // namespace qv
