#pragma once
// The PvP fight's rules as plain functions. A fight counts in 32-bit integers
// and its damage ignores gold levels: taps grow with avatars and
// reincarnations, friend hits with enhancement levels. The functions take the
// fight, the record, the table rows, the ability totals and the random
// source, and return what happened; TaisenPanel shows it.
//
// A fight ends exactly once: the first win or time-out moves it to Ended, and
// every later hit or tick is refused without touching the fight or the
// record. No function here reads the clock; the host passes frame times in.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "battle/BattleRules.h"
#include "model/Masters.h"
#include "model/SaveData.h"
#include "platform/Random.h"

namespace qv {
struct SeverUserData;
}

namespace qv::rules {

inline constexpr float kTaisenSeconds = 20.0f;       // the time limit
inline constexpr float kTaisenLeadInSeconds = 2.5f;  // from the start until hits count
inline constexpr float kTaisenEndSeconds = 1.6f;     // from the end until the result card
inline constexpr int kTaisenCriticalTimes = 10;

// The defender an opponent record names, as fought.
struct TaisenBoss {
    bool areaBoss = false;
    int tableRow = 0;             // row of the boss table (area boss) or the enemy table
    std::string sprite;           // "AreaBoss/" + BossNumber, or "Boss/" + map number
    int getAmount = 0;            // white balls a win pays
    std::int32_t hp = 1;          // full hit points, at least 1
    std::array<int, 6> zokusei{}; // 1: hits of that attribute heal; all 0 for a stage boss
};

// A defender's hit points as the boss card shows them: the boss's own and
// what its fragments add (the total is what the fight starts with, before the
// clamp). nullopt when the boss number lies outside both tables.
struct TaisenHpParts {
    std::int64_t base = 0, bonus = 0;
};
std::optional<TaisenHpParts> TaisenHp(int bossNumber, std::int64_t kakera, const EnemyMasterTable& enemies,
                                      const BossMasterTable& bosses);

// The defender from the record's int_boss and int_kakera (boss below 100: the
// enemy table's row, else the boss table's row int_boss - 100). Fractions are
// dropped: an area boss pays int(HpRate) + 1 and has (kakera x 54 + 3000) x
// pay + 10000 hit points, a stage boss pays int(TaisenBossHpRate) and has
// pay x (kakera x 31 + 1000) + 1000. Hit points are worked in 64 bits and
// kept within [1, INT32_MAX]; a negative fragment count counts as 0.
// nullopt when the number lies outside both tables (the caller refuses it).
std::optional<TaisenBoss> TaisenOpponent(const SeverUserData& opponent, const EnemyMasterTable& enemies,
                                         const BossMasterTable& bosses);

enum class TaisenPhase { LeadIn, Fighting, Ended };
enum class TaisenEnd { None, Win, Lose };

// One fight's running state; the record holds nothing of it until it ends.
struct TaisenFight {
    TaisenPhase phase = TaisenPhase::LeadIn;
    TaisenEnd end = TaisenEnd::None;
    TaisenBoss boss;
    std::int32_t bossHp = 1, bossMaxHp = 1;
    std::int32_t totalDamage = 0, tapCount = 0;
    float bossTimer = kTaisenSeconds, maxBossTime = kTaisenSeconds;
    std::vector<float> atkTimerList;  // one per friend-table row
};

// A fresh fight against boss, in its lead-in, with friendRows zero timers.
TaisenFight StartTaisen(const TaisenBoss& boss, size_t friendRows);
// The lead-in is over: hits count. Only a fight in its lead-in moves on.
void TaisenBattleStart(TaisenFight& f);

// What one hit did; acted is false for a hit the fight refused (then nothing
// changed and the other fields are zero).
struct TaisenHit {
    bool acted = false;
    std::int32_t amount = 0;
    bool critical = false;
    bool healed = false;
    TaisenEnd ended = TaisenEnd::None;  // Win when this hit ended the fight
};

// One tap while the fight runs: a x a + r + 10 (a avatars owned, r
// reincarnations), x10 when a draw in [0, 100] is at most A8 + 0.1. Changes
// the fight's tapCount, totalDamage and bossHp, and on the win the record
// (TaisenFinish). Draws the critical roll (one float) only for a counted tap.
TaisenHit TaisenTap(TaisenFight& f, SaveData& sd, const Totals& totals, Random& rnd);

// One attack of friend friendNum (its table row `row`) while the fight runs:
// kyokaLevel x 10 + r + 1. A boss whose attribute flag at the row's
// ZokuseiNumber is 1 heals by it (never above full, nothing to totalDamage);
// otherwise it hurts as a tap does. Draws nothing.
TaisenHit TaisenFriendHit(TaisenFight& f, SaveData& sd, int friendNum, const FriendMaster& row);

// One frame of dt seconds while the fight runs: every hired friend that is
// switched on advances its timer and attacks when it reaches the row's Speed
// (timer back to 0); then, unless a friend ended the fight, the clock runs
// down and at 0 the fight is lost. A refused tick changes nothing.
struct TaisenTick {
    struct FriendAttack {
        int friendNum;
        TaisenHit hit;
    };
    std::vector<FriendAttack> attacks;  // in friend order
    TaisenEnd ended = TaisenEnd::None;  // how this frame ended the fight
};
TaisenTick TaisenUpdate(TaisenFight& f, SaveData& sd, const FriendMasterTable& friends, float dt);

// Ends the fight, once: Win sets bossHp 0 and pays getAmount white balls;
// Lose stops the clock at 0. Either adds 1 to pvpResultList[0] and to [1]
// (wins) or [2] (losses); they are counted together so that no save can
// hold a fight's win without the fight. Returns false, changing nothing,
// unless the fight is running (in its lead-in or already ended).
bool TaisenFinish(TaisenFight& f, SaveData& sd, TaisenEnd how);

}  // namespace qv::rules
