// The PvP fight's rule functions on their own: a fixture of table rows, a
// record, totals and a seeded random source in, what happened out.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "battle/TaisenRules.h"
#include "online/SeverUserData.h"

namespace qv::rules {
namespace {

// Drives a PvP fight through its rule calls and checks the fight and the player's record after
// them. Opponent data and the tables give a boss through TaisenOpponent, StartTaisen turns that
// into a fight still in its lead-in, and TaisenBattleStart opens it to hits. From there taps,
// friend hits and clock updates change the TaisenFight, while results and white balls go into the
// SaveData, so a test has to look at both. The tables stay const within a test. Frame steps are
// 1/48 s, the unit the friend timers and the clock are set against.
constexpr float kDt = 1.0f / 48;

// Six maps (map 5 defends at strength 3.9) and three area bosses (row 2
// pays int(2.5) + 1; row 1 heals attribute 2).
struct Tables {
    EnemyMasterTable enemies;
    BossMasterTable bosses;
    FriendMasterTable friends;
    Tables() {
        for (int i = 0; i < 6; ++i) {
            EnemyMaster m;
            // A row's index is its map number, so the odd rate sits in the last valid map. 3.9
            // shows that white balls are cut, not rounded: 3 are paid, not 4.
            m.TaisenBossHpRate = i == 5 ? 3.9f : 1.0f;
            enemies.All().push_back(m);
        }
        for (int i = 0; i < 3; ++i) {
            BossMaster b;
            // Numbers start at 10 so that they differ from the row index: the opponent with
            // int_boss 102 is row 2, yet its sprite is "AreaBoss/12".
            b.BossNumber = 10 + i;
            b.HpRate = i == 2 ? 2.5f : 1.0f;
            // The list is indexed by attribute: the 1 at index 2 is what makes friend 0's hits
            // heal this boss.
            if (i == 1) b.ZokuseiList = {0, 0, 1, 0, 0, 0};
            bosses.All().push_back(b);
        }
        // Friend 0 of attribute 2 attacks every second, friend 1 (attribute 0) every frame.
        FriendMaster a;
        a.ZokuseiNumber = 2, a.Speed = 1.0f;
        FriendMaster b;
        // A speed of exactly one frame makes this friend's attack due in the first update, which
        // the last-moment case relies on.
        b.ZokuseiNumber = 0, b.Speed = kDt;
        friends.All() = {a, b};
    }
};

// Values below 100 pick a map row and values from 100 up an area boss row, so 5 is map 5 and 101
// is area boss row 1.
SeverUserData Opponent(int boss, int kakera) {
    SeverUserData d;
    d.uid = "rival";
    d.int_boss = boss;
    d.int_kakera = kakera;
    return d;
}

// Settles the critical roll whatever the seed: 100 + 0.1 lies above every draw and -1 + 0.1 below
// every one. The other totals stay zero and add nothing to the figures.
Totals Critical(bool always) {
    Totals t{};
    t[kAbilityCritical] = always ? 100.0f : -1.0f;  // a draw in [0, 100] against A8 + 0.1
    return t;
}

// Gives a fight past its lead-in. The opponent is dereferenced unchecked, so boss must name a row:
// 0 to 5 or 100 to 102.
TaisenFight Running(const Tables& t, int boss = 0, int kakera = 0) {
    TaisenFight f = StartTaisen(*TaisenOpponent(Opponent(boss, kakera), t.enemies, t.bosses), t.friends.Size());
    TaisenBattleStart(f);
    return f;
}

// Makes the friend's entry anew, so anything set on it earlier is lost; switch a friend off after
// this call, not before. Level 1 is what makes it count as hired.
void Hire(SaveData& sd, int friendNum, int kyoka = 0) {
    sd.friendDataList[static_cast<size_t>(friendNum)].emplace();
    sd.friendDataList[static_cast<size_t>(friendNum)]->friendLevel = 1;
    sd.friendDataList[static_cast<size_t>(friendNum)]->kyokaLevel = kyoka;
}

// Draws one more number from both: equal only if both made the same draws before.
bool SameDraws(Random a, Random b) { return a.Range(0, 1 << 30) == b.Range(0, 1 << 30); }

// Proves the damage, hit point and reward figures against numbers worked by hand. Each case builds
// its own record and fight, so no case depends on the one before.
TEST(TaisenRules, WorkedFigures) {
    const Tables t;
    auto opponent = [&t](int boss, int kakera) { return *TaisenOpponent(Opponent(boss, kakera), t.enemies, t.bosses); };
    auto tap = [&t](int avatars, int tensei, bool critical) {
        SaveData sd;
        sd.getAvatarAmount = avatars;
        sd.preStageCount = tensei;
        TaisenFight f = Running(t, 5, 10);
        Random rnd(1);
        const TaisenHit h = TaisenTap(f, sd, Critical(critical), rnd);
        EXPECT_EQ(h.critical, critical);
        // The drop equals the full hit because this boss has 4930 hit points, far more than the
        // 110 of a critical tap; a killing hit would drop less than its amount.
        EXPECT_EQ(f.bossMaxHp - f.bossHp, h.amount);
        EXPECT_EQ(f.totalDamage, h.amount);
        return h.amount;
    };
    auto friendHit = [&t](int kyoka, int tensei) {
        SaveData sd;
        sd.preStageCount = tensei;
        Hire(sd, 1, kyoka);
        TaisenFight f = Running(t, 5, 10);
        return TaisenFriendHit(f, sd, 1, t.friends.All()[1]).amount;
    };
    struct Case {
        const char* what;
        std::function<int()> got;
        int want;
    };
    const Case cases[] = {
        {"tap, 1 avatar, no reincarnation", [&] { return tap(1, 0, false); }, 11},
        {"critical tap, 1 avatar", [&] { return tap(1, 0, true); }, 110},
        {"friend at enhancement 2, 3 reincarnations", [&] { return friendHit(2, 3); }, 24},
        {"boss 5 (3.9) with 10 fragments: hit points", [&] { return opponent(5, 10).hp; }, 4930},
        {"boss 5 (3.9): white balls", [&] { return opponent(5, 10).getAmount; }, 3},
        {"area boss 102 (2.5), no fragments: hit points", [&] { return opponent(102, 0).hp; }, 19000},
        {"area boss 102 (2.5): white balls", [&] { return opponent(102, 0).getAmount; }, 3},
        {"no usable numbers: boss 0 at base", [&] { return opponent(0, 0).hp; }, 2000},
        {"fragments past 32 bits are held at the limit", [&] { return opponent(102, std::numeric_limits<int>::max()).hp; },
         std::numeric_limits<int>::max()},
        {"a negative fragment count counts as none", [&] { return opponent(5, -1000).hp; }, 4000},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got(), c.want) << c.what;

    const TaisenBoss area = opponent(102, 0), stage = opponent(5, 0);
    EXPECT_EQ(area.sprite, "AreaBoss/12");
    EXPECT_EQ(stage.sprite, "Boss/5");
}

// Proves the edges of both ranges: 6 and 99 fall in the gap between the six maps and the area
// bosses, and 103 is one past the third area boss.
TEST(TaisenRules, BossNumbersOutsideBothTablesAreRefused) {
    const Tables t;
    for (int boss : {-1, 6, 99, 103, 1000}) EXPECT_FALSE(TaisenOpponent(Opponent(boss, 0), t.enemies, t.bosses)) << boss;
    EXPECT_TRUE(TaisenOpponent(Opponent(100, 0), t.enemies, t.bosses));
}

// Proves that a fight takes hits, time and results only while it runs. Round 0 tries everything in
// the lead-in, then lets the clock end the fight; round 1 tries the same on the ended fight.
TEST(TaisenRules, HitsBeforeTheLeadInEndsAndAfterTheEndChangeNothing) {
    const Tables t;
    SaveData sd;
    Hire(sd, 1);
    TaisenFight f = StartTaisen(*TaisenOpponent(Opponent(0, 0), t.enemies, t.bosses), t.friends.Size());
    auto unchanged = [&](const TaisenFight& before, const std::vector<int>& results, int balls, Random used,
                         Random fresh) {
        EXPECT_EQ(f.bossHp, before.bossHp);
        EXPECT_EQ(f.tapCount, before.tapCount);
        EXPECT_EQ(f.totalDamage, before.totalDamage);
        EXPECT_EQ(f.bossTimer, before.bossTimer);
        EXPECT_EQ(f.atkTimerList, before.atkTimerList);
        EXPECT_EQ(sd.pvpResultList, results);
        EXPECT_EQ(sd.whiteBall, balls);
        EXPECT_TRUE(SameDraws(used, fresh)) << "a refused tap drew a number";
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "lead-in" : "ended");
        const TaisenFight before = f;
        // Taken again each round, because the loss at the end of round 0 is itself written to the
        // record.
        const std::vector<int> results = sd.pvpResultList;
        const int balls = sd.whiteBall;
        Random rnd(7);
        EXPECT_FALSE(TaisenTap(f, sd, Critical(false), rnd).acted);
        EXPECT_FALSE(TaisenFriendHit(f, sd, 1, t.friends.All()[1]).acted);
        // A whole second is well past friend 1's one-frame interval, so an update that let time
        // through would show an attack or a moved timer.
        EXPECT_TRUE(TaisenUpdate(f, sd, t.friends, 1.0f).attacks.empty());
        EXPECT_FALSE(TaisenFinish(f, sd, TaisenEnd::Win));
        EXPECT_FALSE(TaisenFinish(f, sd, TaisenEnd::Lose));
        unchanged(before, results, balls, rnd, Random(7));
        // Into the fight and out of it by the clock.
        TaisenBattleStart(f);
        f.atkTimerList.assign(f.atkTimerList.size(), 0.0f);
        f.bossTimer = 0;
        // The loss is reported by the update that ends the fight, so it can be expected in round 0
        // alone.
        if (round == 0) {
            EXPECT_EQ(TaisenUpdate(f, sd, t.friends, kDt).ended, TaisenEnd::Lose);
        }
        TaisenBattleStart(f);  // an ended fight stays ended
        EXPECT_EQ(f.phase, TaisenPhase::Ended);
    }
}

// Proves that when a win and the time limit meet, the first to be settled stands and is counted
// once. Friends act before the clock within an update, so a friend's last hit beats the limit.
TEST(TaisenRules, AWinAndTheTimeLimitInOneFrameCountOneFight) {
    const Tables t;
    struct Case {
        const char* what;
        bool friendFinishes;  // else the time runs out first and a tap comes after it
        TaisenEnd end;
        std::vector<int> results;  // fights, wins, losses
        int whiteBalls;
    };
    const Case cases[] = {
        {"a friend's last hit and the last moment", true, TaisenEnd::Win, {1, 1, 0}, 3},
        {"the last moment, then a tap", false, TaisenEnd::Lose, {1, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveData sd;
        if (c.friendFinishes) Hire(sd, 1);
        TaisenFight f = Running(t, 5, 10);
        f.bossHp = 1;
        // Half a frame is left, so the single update below runs the clock out unless the friend's
        // hit has already ended the fight.
        f.bossTimer = kDt / 2;
        Random rnd(3);
        const TaisenTick tick = TaisenUpdate(f, sd, t.friends, kDt);
        const TaisenHit late = TaisenTap(f, sd, Critical(false), rnd);
        EXPECT_EQ(tick.ended, c.end);
        EXPECT_FALSE(late.acted);
        // The end is reported by one update and not repeated, while f.end keeps it; a caller
        // acting on the returned value therefore acts once.
        EXPECT_EQ(TaisenUpdate(f, sd, t.friends, kDt).ended, TaisenEnd::None);
        EXPECT_EQ(f.end, c.end);
        EXPECT_EQ(sd.pvpResultList, c.results);
        EXPECT_EQ(sd.whiteBall, c.whiteBalls);
        EXPECT_EQ(f.bossHp, c.end == TaisenEnd::Win ? 0 : 1);
    }
}

// Proves the friends' timers, the switch, and that healing depends on the opponent as well as the
// friend: friend 0 heals area boss row 1 but hurts a stage boss.
TEST(TaisenRules, FriendsAttackOnTheirTimersAndHealAnAreaBossOfTheirAttribute) {
    const Tables t;
    SaveData sd;
    Hire(sd, 0, 4);  // attribute 2: 41 a hit, every second
    Hire(sd, 1);     // every frame; switched off below
    sd.friendDataList[1]->isEnableBoolInt = 1;

    TaisenFight healer = Running(t, 101);  // heals attribute 2
    // With 30 missing and 41 a hit, the first heal would overshoot by 11, so the cap at full is
    // tested at once.
    healer.bossHp = healer.bossMaxHp - 30;
    int hits = 0;
    // 100 frames of 1/48 s are about 2.08 s; the margin keeps float rounding in the timer from
    // losing the second hit.
    for (int i = 0; i < 100; ++i) {  // two seconds and a little: two hits
        const TaisenTick tick = TaisenUpdate(healer, sd, t.friends, kDt);
        for (const auto& a : tick.attacks) {
            EXPECT_EQ(a.friendNum, 0) << "a switched-off friend attacked";
            EXPECT_TRUE(a.hit.healed);
            EXPECT_EQ(a.hit.amount, 41);
            ++hits;
        }
    }
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(healer.bossHp, healer.bossMaxHp) << "healed past full";
    EXPECT_EQ(healer.totalDamage, 0);

    // The next fight, against a stage boss, is hurt by the same friend.
    TaisenFight boss = Running(t, 5);
    const TaisenHit h = TaisenFriendHit(boss, sd, 0, t.friends.All()[0]);
    EXPECT_FALSE(h.healed);
    EXPECT_EQ(boss.bossMaxHp - boss.bossHp, 41);
    EXPECT_EQ(boss.totalDamage, 41);
}

// Proves the payment: area boss 102 is worth 3 white balls, so 5 become 8, and the fight is
// entered as one fight and one win.
TEST(TaisenRules, TheWinPaysAndCountsOnceWhenTheBossFalls) {
    const Tables t;
    SaveData sd;
    sd.whiteBall = 5;
    TaisenFight f = Running(t, 102);
    f.bossHp = 15;
    Random rnd(1);
    EXPECT_EQ(TaisenTap(f, sd, Critical(false), rnd).ended, TaisenEnd::None);
    EXPECT_EQ(TaisenTap(f, sd, Critical(false), rnd).ended, TaisenEnd::Win);  // 4 left, 11 dealt
    EXPECT_EQ(f.bossHp, 0);
    EXPECT_EQ(f.tapCount, 2);
    // Total damage counts the whole second hit: 11 + 11 = 22, though the boss had just 15 hit
    // points to lose.
    EXPECT_EQ(f.totalDamage, 22);
    EXPECT_EQ(sd.whiteBall, 8);
    EXPECT_EQ(sd.pvpResultList, (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(f.bossTimer, kTaisenSeconds) << "a win stops the clock where it stood";
}

}  // namespace
}  // namespace qv::rules
