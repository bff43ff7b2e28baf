// Menu 0: the hero's level purchase with the level steps, the skill rows, and
// the reincarnation row.
#include <functional>
#include <utility>

#include "MenuFixture.h"
#include "ui/UiKit.h"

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
    EXPECT_FALSE(g.Active(row + "/UseButton/Text"));  // the label stands alone where "USE" was
    g.skills().skillList[0].isWaiting = false;
    g.skills().skillList[0].waitTimer = 0;
    g.Frames(1);
    EXPECT_FALSE(g.Active(row + "/UseButton/WaitLabel"));
    EXPECT_TRUE(g.Active(row + "/UseButton/Text"));
}

TEST(HeroMenu, SkillPowerReadsRoundedNotWithItsBinaryError) {
    // Skill 1 starts at 0.5 and gains 0.3 a level: at level 16 the float sum
    // is 5.3 give or take its last bit, which seven significant digits show
    // as 5.300001. The row shows the rounded value.
    MenuGame g("hero-power");
    g.Enter();
    g.save().skillDataList[1]->skillLevel = 16;
    g.skills().Init();
    g.OpenMenu(0);
    EXPECT_EQ(g.Text(Menu(0) + "/List/Content/Skill1/KoukaText"), "5.3");
    const std::pair<float, const char*> cases[] = {
        {5.3000011f, "5.3"}, {3.0f, "3"}, {1.25f, "1.25"}, {0.1f + 0.2f, "0.3"}, {12.999999f, "13"}, {-0.001f, "0"}};
    for (const auto& [v, shown] : cases) EXPECT_EQ(ui::Rounded(v), shown) << v;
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

TEST(HeroMenu, ReincarnationRowScrollsWhollyIntoViewByDragAndByWheel) {
    MenuGame g("hero-scroll-end");
    g.Enter();
    g.save().bossWinList[3] = 1;
    g.OpenMenu(0);
    ScrollList& list = g.List(0);
    const Node& window = list.node();
    const Node& row = *g.engine().Find(Menu(0) + "/List/Content/TenseiContent");
    const std::string button = Menu(0) + "/List/Content/TenseiContent/TenseiButton";
    // The hero row, six skill rows and the reincarnation row, 162 high each, padded by 8 above and below.
    EXPECT_FLOAT_EQ(list.MaxOffset(), 8 + 8 * 162 + 8 - window.size.y);
    const Vec2 middle = window.WorldRect().Center();
    struct Case {
        const char* how;
        std::function<void()> scroll;
    } cases[] = {
        // Past the end: the list stops there, and the snap keeps it there instead of the nearest row top.
        {"drag", [&] { g.Drag(middle, {0, -1200}); }},
        {"wheel", [&] { g.Wheel(middle, -1, 12); }},
    };
    for (const Case& c : cases) {
        list.ScrollTo(0);
        g.Frames(1);
        EXPECT_FALSE(g.Active(Menu(0) + "/List/Content/TenseiContent")) << c.how << ": below the window";
        c.scroll();
        EXPECT_FLOAT_EQ(list.Offset(), list.MaxOffset()) << c.how;
        EXPECT_TRUE(list.InWindow(row)) << c.how;
        EXPECT_FLOAT_EQ(window.size.y - (row.pos.y + row.size.y - list.Offset()), list.padTop)
            << c.how << ": the last row ends the list";
        ASSERT_TRUE(g.Press(button)) << c.how;
        EXPECT_TRUE(g.Active(kDialogs + "/TenseiPanel")) << c.how;
        g.dialogs().CloseDialogPanel();
        g.Seconds(0.5);
        EXPECT_FALSE(g.Active(kDialogs + "/TenseiPanel")) << c.how;
    }
    // The wheel turned the other way goes back to the top.
    g.Wheel(middle, 1, 12);
    EXPECT_EQ(list.Offset(), 0);
}

}  // namespace
}  // namespace qv::test
