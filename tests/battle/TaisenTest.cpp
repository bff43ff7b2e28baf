// The PvP fight in the whole headless game: started through TaisenPanel::Init
// with an opponent record as the server sends it, tapped to the win or left
// to the time limit, with the result posted to the opponent's server record.
#include <algorithm>
#include <string>

#include "../model/LogCapture.h"
#include "BattleFixture.h"
#include "battle/TaisenPanel.h"
#include "online/SeverUserData.h"

namespace qv::test {
namespace {

const std::string kPanel = "BattleCanvas/TaisenPanel";
const std::string kBoss = kPanel + "/EnemyImage";
const std::string kCard = kPanel + "/ResultPanel/Card";

// The opponent as an opponent list delivers it: map 0's stage boss (strength
// 1: 2000 hit points, one white ball) with no fragments.
SeverUserData Rival(const std::string& boss = "0") {
    auto list = ParseRecordArray(R"([{"uid":"rival","name":"Rival","boss":")" + boss + R"(","kakera":"0"}])");
    EXPECT_TRUE(list && list->size() == 1);
    SeverUserData d = list ? list->front() : SeverUserData{};
    d.SetIntegerData();
    return d;
}

// A server that knows the rival's fight counts (battle 4, win 1, lose 3).
void ServeRival(FakeHttpClient& http) {
    http.SetHandler([](const FakeHttpClient::Request& r) {
        HttpResponse res;
        res.status = 200;
        res.body = r.url.find("mydata_get.php?uid=rival") != std::string::npos
                       ? R"([{"uid":"rival","battle":"4","win":"1","lose":"3"}])"
                       : "null";
        return res;
    });
}

std::vector<std::string> ResultPosts(const FakeHttpClient& http) {
    std::vector<std::string> bodies;
    for (const auto& r : http.Requests())
        if (r.method == "POST" && r.url.find("taisendata_post.php") != std::string::npos) bodies.push_back(r.body);
    return bodies;
}

struct TaisenGame : BattleGame {
    explicit TaisenGame(const std::string& name) : BattleGame(name) {
        ServeRival(http);
        EnterBattle();
    }
    TaisenPanel& panel() { return *cc().taisenPanel; }
};

TEST(TaisenScenario, TappedToTheWinItPaysCountsAndPostsOnce) {
    TaisenGame g("taisen-win");
    TaisenPanel& tp = g.panel();
    const int balls = g.save().whiteBall;
    ASSERT_TRUE(tp.Init(Rival()));
    EXPECT_TRUE(g.Active(kPanel));
    EXPECT_TRUE(g.cc().PvpFightRunning());
    EXPECT_EQ(g.save().isTaisenEndBoolInt, 1);
    EXPECT_EQ(g.Text(kPanel + "/EnemyNameText"), "Rival");
    EXPECT_EQ(g.Text(kPanel + "/HpBarBG/EnemyHpText"), "2000 HP");
    EXPECT_EQ(g.Text(kPanel + "/TimeBG/TimeText"), "20.00");
    EXPECT_EQ(g.Sprite(kBoss), "Boss/0");

    // The lead-in: taps count nothing, the clock stands.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(g.Press(kBoss));
    EXPECT_EQ(tp.fight().tapCount, 0);
    EXPECT_EQ(tp.fight().bossHp, 2000);
    ASSERT_TRUE(g.StepUntil([&] { return tp.isTapEnable(); }, 2.5));
    EXPECT_FALSE(g.Active(kPanel + "/TaisenMoveEffect"));

    int taps = 0;
    while (tp.isTapEnable() && taps < 400) {
        ASSERT_TRUE(g.Press(kBoss));
        ++taps;
    }
    ASSERT_EQ(tp.fight().end, rules::TaisenEnd::Win);
    EXPECT_EQ(tp.fight().tapCount, taps);
    EXPECT_GE(tp.fight().totalDamage, 2000);
    EXPECT_EQ(g.Text(kPanel + "/HpBarBG/EnemyHpText"), "0 HP");
    EXPECT_EQ(g.save().whiteBall, balls + 1);
    EXPECT_EQ(g.save().pvpResultList, (std::vector<int>{1, 1, 0}));

    // Taps after the end change nothing; the card comes 1.6 s after it.
    g.Press(kBoss);
    EXPECT_EQ(tp.fight().tapCount, taps);
    EXPECT_FALSE(g.Active(kCard));
    g.Seconds(1.6);
    ASSERT_TRUE(g.Active(kCard));
    EXPECT_EQ(g.Text(kCard + "/Title"), "WIN");
    EXPECT_EQ(g.Text(kCard + "/NokoriHp"), "");
    EXPECT_EQ(g.Text(kCard + "/Ball"), "x 1");
    EXPECT_EQ(g.Text(kCard + "/TotalDamage"), "Total Damage : " + std::to_string(tp.fight().totalDamage));
    EXPECT_EQ(g.Text(kCard + "/TapCount"), "Tap Count : " + std::to_string(taps));

    // The rival lost: its record gains a fight and a loss, once.
    EXPECT_EQ(ResultPosts(g.http), (std::vector<std::string>{"uid=rival&battle=5&win=1&lose=4"}));
    ASSERT_TRUE(g.Press(kCard + "/CloseButton"));
    EXPECT_FALSE(g.cc().PvpFightRunning());
    EXPECT_FALSE(g.Active(kPanel));
    g.Seconds(1);
    EXPECT_EQ(ResultPosts(g.http).size(), 1u);
    EXPECT_EQ(g.save().pvpResultList, (std::vector<int>{1, 1, 0}));
}

TEST(TaisenScenario, TheTimeLimitLosesWhileTheNormalBattleStandsStill) {
    TaisenGame g("taisen-lose");
    TaisenPanel& tp = g.panel();
    // One hired friend: it hits the PvP boss, not the normal battle's opponent.
    g.save().friendDataList[0]->friendLevel = 1;
    g.Seconds(0.5);
    const float normalTimer = g.characters().atkTimerList[0];
    const int balls = g.save().whiteBall;
    ASSERT_TRUE(tp.Init(Rival()));
    g.Seconds(rules::kTaisenLeadInSeconds + rules::kTaisenSeconds + 0.1);
    EXPECT_EQ(g.characters().atkTimerList[0], normalTimer) << "the normal battle's friend timer ran";
    ASSERT_EQ(tp.fight().end, rules::TaisenEnd::Lose);
    EXPECT_EQ(tp.fight().tapCount, 0);
    EXPECT_GT(tp.fight().totalDamage, 0) << "the friend never hit the PvP boss";
    EXPECT_EQ(tp.fight().bossHp, 2000 - tp.fight().totalDamage);
    EXPECT_EQ(g.save().whiteBall, balls);
    EXPECT_EQ(g.save().pvpResultList, (std::vector<int>{1, 0, 1}));

    g.Seconds(1.6);
    ASSERT_TRUE(g.Active(kCard));
    EXPECT_EQ(g.Text(kCard + "/Title"), "LOSE");
    EXPECT_EQ(g.Text(kCard + "/NokoriHp"), "The remaining HP : " + std::to_string(tp.fight().bossHp));
    EXPECT_EQ(g.Text(kCard + "/Ball"), "x 0");
    EXPECT_EQ(g.Text(kCard + "/TapCount"), "Tap Count : 0");
    EXPECT_EQ(ResultPosts(g.http), (std::vector<std::string>{"uid=rival&battle=5&win=2&lose=3"}));

    ASSERT_TRUE(g.Press(kCard + "/CloseButton"));
    g.Seconds(0.5);
    EXPECT_NE(g.characters().atkTimerList[0], normalTimer) << "the normal battle stayed paused after the fight";
}

TEST(TaisenScenario, ARecordWhoseBossNoTableHoldsIsRefused) {
    TaisenGame g("taisen-refused");
    TaisenPanel& tp = g.panel();
    const size_t requests = g.http.Requests().size();
    LogCapture log;
    EXPECT_FALSE(tp.Init(Rival("99")));
    const auto lines = std::count_if(log.lines.begin(), log.lines.end(),
                                     [](const std::string& l) { return l.find("boss 99") != std::string::npos; });
    EXPECT_EQ(lines, 1) << "the refusal names its reason in one line";
    g.Seconds(3);
    EXPECT_FALSE(g.Active(kPanel));
    EXPECT_FALSE(g.cc().PvpFightRunning());
    EXPECT_EQ(g.save().isTaisenEndBoolInt, 0);
    EXPECT_EQ(g.save().pvpResultList, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(g.http.Requests().size(), requests);
    EXPECT_TRUE(MainPanel::isTapEnable) << "the normal battle stopped";
}

}  // namespace
}  // namespace qv::test
