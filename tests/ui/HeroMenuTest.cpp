// Menu 0: the hero's level purchase with the level steps, the skill rows, and
// the reincarnation row.
#include "MenuFixture.h"

namespace qv::test {
namespace {

using DC = DamageCalcMaster;

const std::string kHero = Menu(0) + "/List/Content/HeroContent";

// The gold of the next n hero levels as the growth rule prices them.
DamageSet PriceOfLevels(MenuGame& g, int n) {
    SaveData& sd = g.save();
    const DamageSet gold = sd.goldSet;
    const int tani = sd.levelUpTani;
    sd.goldSet = DamageSet(30, 1);
    sd.levelUpTani = n + 1;
    g.characters().CheckHeroLevelUp();
    const DamageSet total = g.characters().heroLevelUpContent.totalNeedGold;
    sd.goldSet = gold;
    sd.levelUpTani = tani;
    return total;
}

TEST(HeroMenu, LevelStepChooserCaptions) {
    EXPECT_EQ(FooterMenu0::StepCaption(1), "Lv x1");
    EXPECT_EQ(FooterMenu0::StepCaption(11), "Lv x10");
    EXPECT_EQ(FooterMenu0::StepCaption(101), "Lv x100");
    EXPECT_EQ(FooterMenu0::StepCaption(102), "Lv xMAX");
    EXPECT_EQ(FooterMenu0::StepCaption(FooterMenu0::kLevelSteps[3]), "Lv xMAX");
}

TEST(HeroMenu, TenLevelStepOffersWhatTheGoldAffords) {
    MenuGame g("hero-steps");
    g.Enter();
    g.OpenMenu(0);
    // The chooser sets the saved step.
    ASSERT_TRUE(g.PressInList(0, "HeroContent", "SelectLevelButton"));
    ASSERT_TRUE(g.Press(Menu(0) + "/SelectLevelPanel/Step1"));
    EXPECT_EQ(g.save().levelUpTani, 11);
    EXPECT_EQ(g.Text(kHero + "/SelectLevelButton/Text"), "Lv x10");
    EXPECT_FALSE(g.Active(Menu(0) + "/SelectLevelPanel"));

    // Gold for four levels but not five: the ten-step offers four.
    const DamageSet four = PriceOfLevels(g, 4), five = PriceOfLevels(g, 5);
    g.save().goldSet = DC::CalcPlus(four, DC::CalcBairitu(DC::CalcMainasu(five, four), -0.5f));
    g.Refresh();
    EXPECT_EQ(g.Text(kHero + "/LevelUpButton/UpLevelText"), "LEVEL UP x4");
    EXPECT_EQ(g.Text(kHero + "/LevelUpButton/NeedGoldText"), DC::CalcTani(four).Str());
    ASSERT_TRUE(g.PressInList(0, "HeroContent", "LevelUpButton"));
    EXPECT_EQ(g.save().heroLevel, 5);
    EXPECT_EQ(g.Text(kHero + "/LevelText"), "Lv.5");

    // Without gold the offer is one level, not pressable.
    g.Gold(0, 0);
    g.Refresh();
    EXPECT_EQ(g.Text(kHero + "/LevelUpButton/UpLevelText"), "LEVEL UP x1");
    EXPECT_FALSE(g.Pressable(kHero + "/LevelUpButton"));
    g.PressInList(0, "HeroContent", "LevelUpButton");
    EXPECT_EQ(g.save().heroLevel, 5);
}

TEST(HeroMenu, SkillRowsLearnUseAndCoolDown) {
    MenuGame g("hero-skills");
    g.Enter();
    g.OpenMenu(0);
    const std::string row = Menu(0) + "/List/Content/Skill0";
    const Skill& s = g.skills().skillList[0];
    // Below the unlock level: the cost shows, no badge, not pressable, however rich.
    g.Gold(30, 1);
    g.Refresh();
    EXPECT_EQ(g.Text(row + "/LevelUpButton/UpLevelText"), "Lv." + std::to_string(s.unlockLevel) + "UNLOCK");
    EXPECT_EQ(g.Text(row + "/LevelUpButton/NeedGoldText"), DC::CalcTani(s.needGoldSet).Str());
    EXPECT_FALSE(g.Pressable(row + "/LevelUpButton"));
    EXPECT_FALSE(g.Active(row + "/New"));

    g.save().heroLevel = s.unlockLevel;
    g.Refresh();
    EXPECT_TRUE(g.Active(row + "/New"));
    ASSERT_TRUE(g.PressInList(0, "Skill0", "LevelUpButton"));
    EXPECT_EQ(g.save().skillDataList[0]->skillLevel, 1);
    EXPECT_EQ(g.Text(row + "/LevelText"), "Lv.1");
    EXPECT_EQ(g.Text(row + "/LevelUpButton/UpLevelText"), "LEVEL UP");
    EXPECT_FALSE(g.Active(row + "/New"));

    g.Frames(1);
    ASSERT_TRUE(g.Pressable(row + "/UseButton"));
    ASSERT_TRUE(g.PressInList(0, "Skill0", "UseButton"));
    EXPECT_TRUE(s.isUsing);
    g.Frames(1);
    EXPECT_FALSE(g.Pressable(row + "/UseButton"));
    EXPECT_EQ(g.Text(row + "/UseButton/UseTimeText").back(), 's');

    // Cooling down: minutes and seconds, two digits each.
    g.skills().skillList[0].isUsing = false;
    g.skills().skillList[0].isWaiting = true;
    g.skills().skillList[0].waitTimer = 75.9f;
    g.Frames(1);
    EXPECT_EQ(g.Text(row + "/UseButton/WaitLabel/WaitTimeText"), "01:15");
    EXPECT_TRUE(g.Active(row + "/UseButton/WaitLabel"));
    EXPECT_EQ(g.Text(row + "/UseButton/UseTimeText"), "");
}

TEST(HeroMenu, ReincarnationOpensAfterAreaBossThree) {
    MenuGame g("hero-tensei");
    g.Enter();
    g.OpenMenu(0);
    const std::string button = Menu(0) + "/List/Content/TenseiContent/TenseiButton";
    EXPECT_FALSE(g.Pressable(button));
    g.save().bossWinList[2] = 1;
    g.Refresh();
    EXPECT_FALSE(g.Pressable(button));
    g.save().bossWinList[3] = 1;
    g.Refresh();
    EXPECT_TRUE(g.Pressable(button));
    ASSERT_TRUE(g.PressInList(0, "TenseiContent", "TenseiButton"));
    EXPECT_TRUE(g.Active(kDialogs + "/TenseiPanel"));
}

}  // namespace
}  // namespace qv::test
