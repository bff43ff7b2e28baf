// The composition root: the battle's events reach the components the wiring
// connected them to, in the game as it is played, and a subscriber that is
// destroyed is cut off from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GameDriver.h"
#include "app/Wiring.h"
#include "online/Protocol.h"
#include "ui/FooterPanel.h"

namespace qv::test {
namespace {

const std::string kBar = "BattleCanvas/Footer/FooterBar/Bar";
const std::string kDialogs = "BattleCanvas/DialogPanel";

class WiredGame : public GameDriver {
public:
    explicit WiredGame(const std::string& name) : GameDriver("qv-app-", name) {
        for (int& shown : save().tutorialBoolIntList) shown = 1;  // no popup over the opponent
        save().stageNumberList[0] = 30;                           // area bosses are fought on cleared maps
    }
    // The player's record posted to the server so far.
    long Posts() const {
        return std::count_if(http.Requests().begin(), http.Requests().end(), [](const auto& r) {
            return r.url.find(protocol::kUserDataPost) != std::string::npos;
        });
    }
    // Fights area boss row n with its banner up and beats it with one tap.
    void BeatAreaBoss(int n) {
        cc().mainPanel->CreateAreaBoss(n);
        FooterPanel::s_footerPanel->CheckAreaBossBattle(true);
        ASSERT_TRUE(StepUntil([] { return MainPanel::isTapEnable; }));
        characters().heroDamageSet = DamageSet(30, 1);
        ASSERT_TRUE(Press("BattleCanvas/MainPanel/TapArea"));
    }
};

TEST(Wiring, BattleEventsReachTheFooterTheDialogsAndTheServer) {
    // Proves each kind of subscriber is connected: a skill purchase refreshes
    // the footer (it shows a crystal count changed behind its back), an
    // area-boss win opens the victory dialog and takes the banner down, and
    // the record is posted when the battle starts and on a return.
    WiredGame g("events");
    g.EnterBattle();
    EXPECT_EQ(g.Posts(), 1);

    g.save().crystal = 42;
    g.save().goldSet = DamageSet(10, 1);
    ASSERT_NE(g.Text(kBar + "/CrystalText"), "42");
    g.skills().SkillLevelUp(0);
    EXPECT_EQ(g.Text(kBar + "/CrystalText"), "42");

    ASSERT_FALSE(g.Active(kDialogs + "/BossWinPanel"));
    g.BeatAreaBoss(1);
    EXPECT_TRUE(g.Active(kDialogs + "/BossWinPanel"));
    EXPECT_FALSE(g.Active(kBar + "/AreaBossTextBG"));

    g.engine().SetPaused(true);
    g.engine().SetPaused(false);
    g.Frames(1);
    EXPECT_EQ(g.Posts(), 2);
}

TEST(Wiring, ADestroyedSubscriberIsNoLongerCalled) {
    // Proves the dialog host's connections go with it: once it is destroyed
    // an area-boss win reaches nobody (it would call a deleted host), while
    // the footer, still there, keeps hearing the battle.
    WiredGame g("destroyed");
    g.EnterBattle();
    BattleEvents& ev = g.cc().events;
    ASSERT_TRUE(ev.areaBossWon.HasSubscribers());
    g.engine().Find(kDialogs)->Destroy();
    g.Frames(1);
    EXPECT_FALSE(ev.areaBossWon.HasSubscribers());
    EXPECT_FALSE(ev.pvpEntryPressed.HasSubscribers());
    EXPECT_FALSE(ev.rankingPressed.HasSubscribers());

    g.BeatAreaBoss(1);
    EXPECT_FALSE(MainPanel::isAreaBossBattle);
    EXPECT_FALSE(g.Active(kBar + "/AreaBossTextBG"));
    g.Frames(48);  // the battle goes on without a dialog host
    EXPECT_TRUE(MainPanel::isTapEnable);
}

}  // namespace
}  // namespace qv::test
