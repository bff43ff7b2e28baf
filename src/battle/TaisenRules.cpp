/*
 * Turns an opponent record into a boss with hit points and runs the fight against it through the
 * phases LeadIn, Fighting and Ended. A caller gets the boss from TaisenOpponent, starts the fight,
 * opens it with TaisenBattleStart and then feeds it taps and frames; TaisenUpdate makes the
 * friends' attacks itself. Hurting hits meet in Hurt, and wins and time-outs meet in TaisenFinish,
 * which alone writes the result into the SaveData. The phase is the guard they share: once it
 * leaves Fighting, taps, friend hits and ticks return empty results.
 */
#include "battle/TaisenRules.h"

#include <algorithm>
#include <limits>

#include "model/Ability.h"
#include "online/SeverUserData.h"

namespace qv::rules {

namespace {
constexpr std::int64_t kMaxInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMinInt = std::numeric_limits<std::int32_t>::min();

std::int32_t Clamp32(std::int64_t v) { return static_cast<std::int32_t>(std::clamp(v, kMinInt, kMaxInt)); }

// Grows the list with zeros up to slot i, so an empty pvpResultList can be counted into. The
// reference is good only until the list grows again.
int& Count(std::vector<int>& list, size_t i) {
    if (list.size() <= i) list.resize(i + 1, 0);
    return list[i];
}

// Subtracts a hurting hit and ends the fight when the boss falls.
void Hurt(TaisenFight& f, SaveData& sd, TaisenHit& hit) {
    // The whole hit counts even when it exceeds what is left: 30 against 5 hit points adds 30 to
    // totalDamage. bossHp is then -25 until TaisenFinish sets it to 0.
    f.totalDamage = Clamp32(static_cast<std::int64_t>(f.totalDamage) + hit.amount);
    f.bossHp = Clamp32(static_cast<std::int64_t>(f.bossHp) - hit.amount);
    if (f.bossHp <= 0 && TaisenFinish(f, sd, TaisenEnd::Win)) hit.ended = TaisenEnd::Win;
}
}  // namespace

std::optional<TaisenHpParts> TaisenHp(int bossNumber, std::int64_t kakera, const EnemyMasterTable& enemies,
                                      const BossMasterTable& bosses) {
    kakera = std::max<std::int64_t>(0, kakera);
    TaisenHpParts hp;
    if (bossNumber >= 100) {
        const BossMaster* row = bosses.Find(bossNumber - 100);
        if (!row) return std::nullopt;
        // With HpRate 2 and 10 kakera, pay is 3, base 3 x 3000 + 10000 = 19000 and bonus 3 x 10 x
        // 54 = 1620.
        const std::int64_t pay = static_cast<std::int64_t>(row->HpRate) + 1;
        hp.base = pay * 3000 + 10000;
        hp.bonus = pay * kakera * 54;
    } else {
        const EnemyMaster* row = enemies.Find(bossNumber);
        if (!row) return std::nullopt;
        const std::int64_t pay = static_cast<std::int64_t>(row->TaisenBossHpRate);
        hp.base = pay * 1000 + 1000;
        hp.bonus = pay * kakera * 31;
    }
    return hp;
}

std::optional<TaisenBoss> TaisenOpponent(const SeverUserData& d, const EnemyMasterTable& enemies,
                                         const BossMasterTable& bosses) {
    const std::optional<TaisenHpParts> hp = TaisenHp(d.int_boss, d.int_kakera, enemies, bosses);
    if (!hp) return std::nullopt;
    TaisenBoss b;
    if (d.int_boss >= 100) {
        // TaisenHp has already found this same row, so the pointer needs no null test here or in
        // the branch below.
        const BossMaster* row = bosses.Find(d.int_boss - 100);
        b.areaBoss = true;
        b.tableRow = d.int_boss - 100;
        b.sprite = "AreaBoss/" + std::to_string(row->BossNumber);
        b.getAmount = static_cast<int>(row->HpRate) + 1;
        b.zokusei = row->ZokuseiList;
    } else {
        b.tableRow = d.int_boss;
        b.sprite = "Boss/" + std::to_string(d.int_boss);
        b.getAmount = static_cast<int>(enemies.Find(d.int_boss)->TaisenBossHpRate);
    }
    b.hp = static_cast<std::int32_t>(std::clamp<std::int64_t>(hp->base + hp->bonus, 1, kMaxInt));
    return b;
}

TaisenFight StartTaisen(const TaisenBoss& boss, size_t friendRows) {
    TaisenFight f;
    f.boss = boss;
    f.bossHp = f.bossMaxHp = boss.hp;
    f.atkTimerList.assign(friendRows, 0.0f);
    return f;
}

void TaisenBattleStart(TaisenFight& f) {
    if (f.phase == TaisenPhase::LeadIn) f.phase = TaisenPhase::Fighting;
}

TaisenHit TaisenTap(TaisenFight& f, SaveData& sd, const Totals& totals, Random& rnd) {
    TaisenHit hit;
    if (f.phase != TaisenPhase::Fighting) return hit;
    hit.acted = true;
    f.tapCount = Clamp32(static_cast<std::int64_t>(f.tapCount) + 1);
    // Widened before squaring, because 50000 avatars already give 2.5 billion, more than 32 bits
    // hold. With 20 avatars and preStageCount 3 a tap does 400 + 3 + 10 = 413, or 4130 when
    // critical.
    const std::int64_t a = sd.getAvatarAmount;
    std::int64_t damage = a * a + sd.preStageCount + 10;
    // The added 0.1 leaves about one critical tap in a thousand even when the ability total is 0.
    hit.critical = rnd.Range(0.0f, 100.0f) <= Total(totals, kAbilityCritical) + 0.1f;
    if (hit.critical) damage *= kTaisenCriticalTimes;
    hit.amount = Clamp32(damage);
    Hurt(f, sd, hit);
    return hit;
}

TaisenHit TaisenFriendHit(TaisenFight& f, SaveData& sd, int friendNum, const FriendMaster& row) {
    TaisenHit hit;
    if (f.phase != TaisenPhase::Fighting || friendNum < 0) return hit;
    hit.acted = true;
    const size_t n = static_cast<size_t>(friendNum);
    // A friend without a record entry counts as level 0 and still hits for preStageCount + 1.
    // Level 5 with preStageCount 3 gives 54.
    const int kyoka = n < sd.friendDataList.size() && sd.friendDataList[n] ? sd.friendDataList[n]->kyokaLevel : 0;
    hit.amount = Clamp32(static_cast<std::int64_t>(kyoka) * 10 + sd.preStageCount + 1);
    const int z = row.ZokuseiNumber;
    // A ZokuseiNumber outside the boss's flags falls through to a hurting hit instead of reading
    // past the array.
    hit.healed = z >= 0 && z < static_cast<int>(f.boss.zokusei.size()) && f.boss.zokusei[static_cast<size_t>(z)] == 1;
    if (hit.healed) {
        // A boss at 990 of 1000 healed by 54 stops at 1000, while hit.amount still reports 54.
        f.bossHp = static_cast<std::int32_t>(
            std::min<std::int64_t>(f.bossMaxHp, static_cast<std::int64_t>(f.bossHp) + hit.amount));
        return hit;
    }
    Hurt(f, sd, hit);
    return hit;
}

TaisenTick TaisenUpdate(TaisenFight& f, SaveData& sd, const FriendMasterTable& friends, float dt) {
    TaisenTick tick;
    if (f.phase != TaisenPhase::Fighting) return tick;
    // The loop below indexes the timers by table row, so a fight started with fewer rows gets the
    // rest here, at 0.
    if (f.atkTimerList.size() < friends.Size()) f.atkTimerList.resize(friends.Size(), 0.0f);
    // The phase is tested again for each friend, so after a winning attack the later friends
    // neither attack nor advance their timers in this frame.
    for (size_t i = 0; i < friends.Size() && f.phase == TaisenPhase::Fighting; ++i) {
        if (i >= sd.friendDataList.size() || !sd.friendDataList[i]) continue;
        const FriendData& fd = *sd.friendDataList[i];
        // isEnableBoolInt is 0 for a friend that is switched on. A skipped friend's timer keeps
        // its value and goes on from there later.
        if (fd.friendLevel == 0 || fd.isEnableBoolInt != 0) continue;
        float& timer = f.atkTimerList[i];
        timer += dt;
        const FriendMaster& row = friends.All()[i];
        if (timer < row.Speed) continue;
        // Time beyond Speed is dropped, and a friend attacks at most once a frame: with Speed 1
        // and frames of 0.4 s it attacks every third frame, at 1.2 s.
        timer = 0;
        const int num = static_cast<int>(i);
        tick.attacks.push_back({num, TaisenFriendHit(f, sd, num, row)});
        if (tick.attacks.back().hit.ended != TaisenEnd::None) tick.ended = tick.attacks.back().hit.ended;
    }
    // Attacks come before the clock, so a friend's winning hit in the last frame beats the
    // time-out.
    if (f.phase != TaisenPhase::Fighting) return tick;
    f.bossTimer -= dt;
    if (f.bossTimer <= 0 && TaisenFinish(f, sd, TaisenEnd::Lose)) tick.ended = TaisenEnd::Lose;
    return tick;
}

bool TaisenFinish(TaisenFight& f, SaveData& sd, TaisenEnd how) {
    if (f.phase != TaisenPhase::Fighting || how == TaisenEnd::None) return false;
    // Leaving Fighting before anything is paid or counted is what makes a second call return
    // false, so one fight cannot pay twice.
    f.phase = TaisenPhase::Ended;
    f.end = how;
    Count(sd.pvpResultList, 0) = SaturatingAdd(Count(sd.pvpResultList, 0), 1);
    if (how == TaisenEnd::Win) {
        f.bossHp = 0;
        sd.whiteBall = SaturatingAdd(sd.whiteBall, f.boss.getAmount);
        Count(sd.pvpResultList, 1) = SaturatingAdd(Count(sd.pvpResultList, 1), 1);
    } else {
        f.bossTimer = 0;
        Count(sd.pvpResultList, 2) = SaturatingAdd(Count(sd.pvpResultList, 2), 1);
    }
    return true;
}

}  // namespace qv::rules
