// A game's state lives in its session: a game that played, changed its
// language and left its flags set hands nothing to the next game of the
// process, with no reset called by anyone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "GameDriver.h"
#include "app/Autobuy.h"
#include "app/Game.h"
#include "battle/CommonCanvas.h"
#include "battle/Header.h"
#include "battle/MainPanel.h"
#include "battle/SkillMaster.h"
#include "model/Ability.h"
#include "model/GameClock.h"
#include "model/Localize.h"
#include "model/SaveData.h"
#include "online/BackendMaster.h"
#include "platform/headless/Headless.h"
#include "ui/BossPanel.h"
#include "ui/DialogPanel.h"
#include "ui/FooterPanel.h"
#include "ui/Menu0.h"
#include "ui/Menu2.h"
#include "ui/SoubiStok.h"

namespace qv {
namespace {

// What the first game leaves behind when its state outlives it.
constexpr int kCrystals = 77;
constexpr float kTotal = 3.5f;
constexpr float kAway = 12.0f;

void PlayAndChangeEverything() {
    test::GameDriver g("qv-session-", "first", false, [](GameConfig& c) { c.autobuy = true; });
    g.EnterBattle();
    g.Seconds(5);  // the scripted buyer and the battle play a little
    ASSERT_NE(Header::s_header, nullptr);
    ASSERT_NE(FooterPanel::s_footerPanel, nullptr);
    ASSERT_NE(BackendMaster::Instance(), nullptr);
    ASSERT_TRUE(Autobuy::enabled);
    SaveData::Instance().crystal = kCrystals;
    Ability::totalAbilityList[kAbilityTapDamage] = kTotal;
    Localize::LOCALIZE_NUMBER = kKorean;
    MainPanel::isBossBattle = true;
    MainPanel::isAreaBossBattle = true;
    MainPanel::isRareEnemyBoolInt = 2;
    SkillMaster::backGroundTime = kAway;
    FooterPanel::nowOpenMenuNumber = 3;
    BossPanel::bossTableNumber = 4;
    SoubiSlot::nowSelectSlotNumber = 2;
    HeroContent::isGotHeroImage = true;
    BackendMaster::settings->privacyPolicyUrl = "changed";
    EXPECT_TRUE(MainPanel::isTapEnable);
    EXPECT_EQ(GameClock::nowtime, test::kServerTime);
}

TEST(Session, ASecondGameInTheProcessSeesDefaultsEverywhere) {
    PlayAndChangeEverything();
    if (HasFatalFailure()) return;

    const auto dir = std::filesystem::temp_directory_path() / ("qv-session-second-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        HeadlessBackend backend;
        FakeHttpClient offline;
        GameConfig config;
        config.dataDir = dir;
        Game game(config, backend, offline);

        // Before anything runs: the record, the totals, the clock, the language.
        EXPECT_FALSE(SaveData::HasInstance()) << "the first game's record is not this game's";
        EXPECT_EQ(SaveData::Instance().crystal, 0);
        for (float t : Ability::totalAbilityList) EXPECT_EQ(t, 0.0f);
        EXPECT_NE(GameClock::nowtime, test::kServerTime) << "the clock starts from this game's device time";
        EXPECT_EQ(Localize::LOCALIZE_NUMBER, kJapanese);
        // The battle's flags, multipliers and single instances.
        EXPECT_FALSE(MainPanel::isTapEnable);
        EXPECT_FALSE(MainPanel::isBossBattle);
        EXPECT_FALSE(MainPanel::isAreaBossBattle);
        EXPECT_EQ(MainPanel::isRareEnemyBoolInt, 0);
        EXPECT_EQ(SkillMaster::backGroundTime, 0.0f);
        EXPECT_EQ(CommonCanvas::s_CommonCanvas, nullptr);
        EXPECT_EQ(Header::s_header, nullptr);
        // The menus, the server client and the app.
        EXPECT_EQ(FooterPanel::s_footerPanel, nullptr);
        EXPECT_EQ(FooterPanel::nowOpenMenuNumber, -1);
        EXPECT_EQ(DialogPanel::s_dialogPanel, nullptr);
        EXPECT_EQ(SoubiStok::s_soubiStok, nullptr);
        EXPECT_EQ(BossPanel::bossTableNumber, 0);
        EXPECT_EQ(SoubiSlot::nowSelectSlotNumber, 0);
        EXPECT_FALSE(HeroContent::isGotHeroImage);
        EXPECT_EQ(BackendMaster::Instance(), nullptr);
        EXPECT_EQ(BackendMaster::settings->privacyPolicyUrl, OnlineSettings{}.privacyPolicyUrl);
        EXPECT_FALSE(Autobuy::enabled);

        // And it plays as a new game: the title opens its own server client,
        // and no scripted buyer joins.
        game.Boot();
        game.Step(1.0f / 48);
        EXPECT_NE(BackendMaster::Instance(), nullptr);
        EXPECT_EQ(game.engine().scenes().Persistent().ChildByName("Autobuy"), nullptr);
        game.Quit();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qv
