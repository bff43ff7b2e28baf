#pragma once
// The battle's rules as plain functions: the opponent a map and stage hold
// (stage bosses, area bosses, rare grades), what one tap and one friend hit
// do, and what one defeat pays. They take the record, the table rows, the
// ability totals and the game's random source, and return what happened; the
// battle panel shows it (tweens, sounds, pools, popups) and the balance tool
// projects with the very same functions.
//
// No function here reads the clock, a static or an engine object; each says
// which parts of the record and of its arguments it may change. Random draws
// happen in the order the comments give: seeded runs depend on it.
#include <array>
#include <vector>

#include "model/Ability.h"
#include "model/DamageSet.h"
#include "model/Masters.h"
#include "model/SaveData.h"
#include "platform/Random.h"

namespace qv::rules {

// Ability totals by number (Ability::totalAbilityList in the game).
using Totals = std::array<float, Ability::kCount>;
// Total n; 0 for a number past the table.
inline float Total(const Totals& t, int n) { return n >= 0 && n < Ability::kCount ? t[static_cast<size_t>(n)] : 0.0f; }

// ---- the opponent ----

// Full hit points and the gold of a defeat before bonuses.
struct Strength {
    DamageSet hp;
    DamageSet gold;
};

inline constexpr float kStageBossSeconds = 10.0f;
// Shown as 10, 20, 30 ...
constexpr bool IsBossStage(int s) { return s % 10 == 9; }
// The stage a saved index resumes at: never inside a boss fight, so a boss
// stage goes back by one and the boss comes after the next defeat.
constexpr int ResumeStage(int saved) { return IsBossStage(saved) ? saved - 1 : saved; }

// The map's opponent at stage index 0.
Strength MapStart(const EnemyMaster& map);
// One advance into an ordinary stage: hp x (1 + HpUpRate), gold x (1 + GoldUpRate).
void Grow(const EnemyMaster& map, Strength& s);
// The ordinary opponent at a resumed (non-boss) index s: the map's start
// grown once for every index below s that is no boss stage.
Strength OrdinaryAt(const EnemyMaster& map, int s);
// The stage boss over the ordinary strength `ordinary`: x (1 + BossRate) both,
// hit points then x (1 + max(-0.99, -A12)). Its limit is kStageBossSeconds.
Strength StageBoss(const EnemyMaster& map, const Strength& ordinary, const Totals& totals);

struct AreaBossFight {
    Strength strength;
    float seconds = 0;              // LimitTime + A19
    std::array<int, 6> zokusei{};   // 1: hits of that attribute heal (5: taps)
};
// Row `row` of the boss table as fought: hit points cut by A13 (never below 1 %).
AreaBossFight AreaBoss(const BossMaster& row, const Totals& totals);

// The grade of an ordinary opponent from one draw r in [0, 100]: 1 rare
// below A20 + 1, 2 super rare below A21 + 0.1, 3 ultra rare below A22; else 0.
int GradeOf(float r, const Totals& totals);
// Draws r (one float) and grades it.
int DrawGrade(const Totals& totals, Random& rnd);

// ---- hits ----

// The six skills as a hit sees them.
struct SkillsInUse {
    std::array<bool, 6> on{};
    std::array<float, 6> power{};
    bool Using(int n) const { return n >= 0 && n < 6 && on[static_cast<size_t>(n)]; }
    float Power(int n) const { return n >= 0 && n < 6 ? power[static_cast<size_t>(n)] : 0.0f; }
};

// Whether a hit of attribute `zokusei` heals instead of hurting: its flag is
// 1, an area-boss fight runs and skill 5 is not in use.
bool Heals(const std::array<int, 6>& flags, bool areaBossBattle, const SkillsInUse& skills, int zokusei);
// Hurts hp by amount (never below zero) or heals it (never above maxHp).
void Hit(DamageSet& hp, const DamageSet& maxHp, const DamageSet& amount, bool heals);

struct TapIn {
    bool tapEnabled = false;  // MainPanel::isTapEnable
    DamageSet heroDamage;     // Characters::CalcHeroDamage
    DamageSet opponentGold;   // the opponent's gold, for the gold skill
    SkillsInUse skills;
    bool heals = false;       // Heals(..., 5)
};

struct TapOutcome {
    bool crystalGift = false;  // 5 crystals and a new threshold
    bool goldSkill = false;    // skill 1 paid skillGold
    DamageSet skillGold;
    bool acted = false;        // taps enabled: the fields below hold
    DamageSet damage;
    bool critical = false;     // x 11
    bool usedSkill2 = false;   // skill 2 multiplied this tap; the caller ends it
    bool healed = false;
};

// One tap. Changes the record's tapCount, totalTapCount, crystalGetCount,
// crystal and goldSet, and (when taps act) hp; nothing else. Draws the new
// crystal threshold (an int in [1000, 4000)) when the gift comes, then, when
// taps act, the critical roll (a float in [0, 100]).
TapOutcome Tap(SaveData& sd, const TapIn& in, const Totals& totals, DamageSet& hp, const DamageSet& maxHp,
               Random& rnd);

struct FriendHit {
    DamageSet damage;
    bool healed = false;
};
// One friend hit of friendDamage (Characters::CalcFriendDamage): x (1 + power
// of skill 3) while it is in use; changes only hp. Never critical, no draw.
FriendHit FriendHitOn(const DamageSet& friendDamage, const SkillsInUse& skills, bool heals, DamageSet& hp,
                      const DamageSet& maxHp);

// ---- defeats ----

// Equipment numbers by rare rank 0..3 (CommonCanvas::soubiRareRankList).
using SoubiRanks = std::array<std::vector<int>, 4>;

// An equipment number from the row's rank thresholds: draws r (a float in
// [0, 100]) for the rank, then the pick (an int) in its list. -1, logged,
// when the rank has no equipment (then only r is drawn).
int DrawSoubi(const EnemyMaster& row, int mapNumber, const SoubiRanks& ranks, Random& rnd);

enum class Foe { Ordinary, StageBoss, AreaBoss };

struct DefeatIn {
    Foe foe = Foe::Ordinary;
    int grade = 0;                          // of an ordinary opponent, 0..3
    int mapNumber = 0;                      // the record's nowMapNumber
    const EnemyMaster* map = nullptr;       // its row; null: no drop and no advance
    bool waitingForBossTry = false;         // a lost stage boss waits for a new try
    DamageSet gold;                         // the defeated opponent's gold
    const BossMaster* areaBoss = nullptr;   // the running area boss's row
    const SoubiRanks* soubiRanks = nullptr; // null: no equipment can drop
};

struct DefeatOut {
    DamageSet reward;        // added to goldSet
    bool soubiDrop = false;  // the drop roll won (the pop-up shows even when soubi is -1)
    int soubi = -1;          // the equipment for the stock, -1 none
    bool kakera = false;     // the map's stage-boss fragment + 1
    bool advanced = false;   // the stage index rose to `stage`
    int stage = 0;           // the map's stage index afterwards
};

// One defeat. Changes the record's defeat counters, goldSet, the map's
// stageNumberList entry and bossKakeraList entry, and (area boss) the boss's
// bossWinList entry; `next` is the ordinary strength the next opponent comes
// from (for a boss fight the one saved before it) and grows on an advance
// into an ordinary stage. Saves nothing and adds nothing to the stock.
// Draws, for an ordinary opponent or a stage boss: the drop roll (a float),
// then DrawSoubi's draws when it wins, then for a stage boss the fragment
// roll (a float). An area boss draws nothing here (its dialog rolls its own).
DefeatOut Defeat(SaveData& sd, const DefeatIn& in, Strength& next, const Totals& totals, Random& rnd);

}  // namespace qv::rules
