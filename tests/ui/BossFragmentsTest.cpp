// Menu 3 (boss fragments): the rows of the bosses whose fragments the record
// holds, the total that opens the area-boss tab, the list heights and the
// boss card a row opens.
#include "MenuFixture.h"
#include "model/Masters.h"
#include "ui/BossStatusPrefab.h"

namespace qv::test {
namespace {

const std::string kTop = Menu(3) + "/Top";
const std::string kAreaTab = kTop + "/AreaBossButton";
const std::string kCard = "BattleCanvas/BossStatusPrefab";
// Rows are addressed by the boss's place in its table, not by their place among the rows that
// show: with fragments for map 3 alone, the one visible row is still Row3.
std::string BossRow(int i) { return Menu(3) + "/BossList/Content/Row" + std::to_string(i); }
std::string AreaRow(int i) { return Menu(3) + "/AreaBossList/Content/Row" + std::to_string(i); }

// Replaces the boss's whole record, so k is the new count and not an amount added to the old one.
// The show state comes first in KakeraData: 0 is a fragment not seen yet, 1 is what opening the
// menu turns it into. The default 2 keeps the badges out of tests that are not about them.
void SetKakera(ItemList<KakeraData>& list, int i, int k, int show = 2) {
    list[static_cast<size_t>(i)].emplace() = KakeraData{show, k};
}

// Walks the sum over both fragment lists up to and past 100 and checks the text, the bar, the tab
// and the saved flag after each step.
TEST(BossFragments, TotalOpensTheAreaBossTabAtOneHundredForGood) {
    MenuGame g("kakera-total");
    g.Enter();
    g.OpenMenu(3);
    const std::string enemies = std::to_string(g.cc().tables.enemy.Size());
    const std::string bosses = std::to_string(g.cc().tables.boss.Size());
    Node* bar = g.engine().Find(kTop + "/KakeraBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(g.Text(kAreaTab + "/Text"), "Area BOSS 0/" + bosses);
    EXPECT_EQ(g.Text(kTop + "/TotalKakeraAmountText"), "BOSS pieces 0/100");
    EXPECT_EQ(bar->scale.x, 0.0f);

    // Each step writes to a boss not used before, so the counts add up: 60, then 60 + 39 = 99, 99
    // + 1 = 100 and 100 + 150 = 250. The 1 that reaches the limit belongs to an area boss, which
    // shows that both kinds feed one total.
    struct Step {
        int map, areaBoss, k;  // the fragments this step adds to one boss (-1: none of that kind)
        std::string total;
        // The bar's x scale is the total over 100, held at 1 from there on: 99 gives 0.99, and 250
        // still gives 1.
        float fill;
        bool open;
    } steps[] = {
        {0, -1, 60, "BOSS pieces 60/100", 0.6f, false},
        {2, -1, 39, "BOSS pieces 99/100", 0.99f, false},
        {-1, 1, 1, "BOSS pieces 100", 1.0f, true},
        {5, -1, 150, "BOSS pieces 250", 1.0f, true},
    };
    for (const Step& s : steps) {
        if (s.map >= 0) SetKakera(g.save().bossKakeraList, s.map, s.k);
        if (s.areaBoss >= 0) SetKakera(g.save().areaBossKakeraList, s.areaBoss, s.k);
        g.Refresh();
        EXPECT_EQ(g.Text(kTop + "/TotalKakeraAmountText"), s.total);
        EXPECT_EQ(bar->scale.x, s.fill) << s.total;
        EXPECT_EQ(g.Pressable(kAreaTab), s.open) << s.total;
        // The test never writes this flag, so the refresh must set it, at 100 and not at 99.
        EXPECT_EQ(g.save().isAreaBossKakeraEnabled, s.open ? 1 : 0) << s.total;
    }
    // The tabs count bosses, not fragments: maps 0, 2 and 5 make three, area boss 1 makes one.
    EXPECT_EQ(g.Text(kTop + "/BossButton/Text"), "BOSS 3/" + enemies);
    EXPECT_EQ(g.Text(kAreaTab + "/Text"), "Area BOSS 1/" + bosses);

    // The opened tab switches the pages, and a refresh keeps the chosen one.
    EXPECT_TRUE(g.Active(Menu(3) + "/BossList"));
    ASSERT_TRUE(g.Press(kAreaTab));
    EXPECT_TRUE(g.Active(AreaRow(1)));
    EXPECT_FALSE(g.Active(Menu(3) + "/BossList"));
    g.Refresh();
    EXPECT_TRUE(g.Active(Menu(3) + "/AreaBossList"));
    EXPECT_EQ(g.engine().Find(kTop + "/BossButton")->image->color, FooterMenu3::darkColor);
    EXPECT_EQ(g.engine().Find(kAreaTab)->image->color, FooterMenu3::selectColor);
}

TEST(BossFragments, RowsShowTheBossesWithFragmentsAndTheirBonus) {
    MenuGame g("kakera-rows");
    g.Enter();
    // Map 3's boss raises an ability without TextAmount by 2 at its first fragment.
    EnemyMaster& e = g.cc().enemyMasterTable.All()[3];
    e.AbilityNumber = 8;
    e.AbilityAmount = 2;
    const AbilityMaster& crit = *g.cc().tables.ability.Find(8);
    // The bonus texts expected below are built from the bonus alone, so the ability must have no
    // TextAmount.
    ASSERT_EQ(crit.TextAmount, 0);
    SetKakera(g.save().bossKakeraList, 3, 5);
    SetKakera(g.save().areaBossKakeraList, 2, 1);
    g.OpenMenu(3);

    // Every map has its row from the start; a refresh only switches rows on or off.
    for (int i = 0; i < static_cast<int>(g.cc().tables.enemy.Size()); ++i)
        EXPECT_EQ(g.Active(BossRow(i)), i == 3) << "map " << i;
    EXPECT_EQ(g.Text(BossRow(3) + "/NameText"), e.NameList_Boss[kEnglish]);
    EXPECT_EQ(g.Text(BossRow(3) + "/KakeraAmountText"), "x 5");
    EXPECT_EQ(g.Text(BossRow(3) + "/AbilityText"), crit.NameList[kEnglish] + "3" + crit.Tani);  // 2 + 0.2 x 5
    EXPECT_EQ(g.Sprite(BossRow(3) + "/BossImage"), "Boss/3");

    const BossMaster& b = *g.cc().tables.boss.Find(2);
    EXPECT_EQ(g.Text(AreaRow(2) + "/NameText"), b.NameList[kEnglish]);
    // The picture is named by the row's BossNumber, which need not equal its index in the table.
    EXPECT_EQ(g.Sprite(AreaRow(2) + "/BossImage"), "AreaBoss/" + std::to_string(b.BossNumber));
    EXPECT_FALSE(g.Active(AreaRow(2))) << "the area-boss page waits for its tab";

    // The picture is loaded once: a row keeps it whatever is written over it.
    g.engine().Find(BossRow(3) + "/BossImage")->image->sprite = "kept";
    // One more fragment changes the bonus to 2 + 0.2 x 6 = 3.2, which proves that the row was
    // filled again while its picture was left alone. The decimal shows here, whereas 3 is written
    // without one.
    SetKakera(g.save().bossKakeraList, 3, 6);
    g.Refresh();
    EXPECT_EQ(g.Sprite(BossRow(3) + "/BossImage"), "kept");
    EXPECT_EQ(g.Text(BossRow(3) + "/AbilityText"), crit.NameList[kEnglish] + "3.2" + crit.Tani);
}

TEST(BossFragments, NewFragmentRaisesTheFooterBadgeUntilSeen) {
    MenuGame g("kakera-new");
    g.Enter();
    const std::string badge = Tab(3) + "/New";
    // State 0 marks the fragment as new, which is what lights the footer badge.
    SetKakera(g.save().bossKakeraList, 1, 1, 0);
    g.Refresh();
    g.Seconds(0.05);
    EXPECT_TRUE(g.Active(badge));
    EXPECT_EQ(g.save().bossKakeraList[1]->showBoolInt, 0) << "not seen while the menu is closed";
    // Opening the menu moves the state from 0 to 1. That puts out the footer badge, but the row
    // keeps its own mark so that the player can find the new fragment.
    g.OpenMenu(3);
    EXPECT_FALSE(g.Active(badge));
    EXPECT_TRUE(g.Active(BossRow(1) + "/New"));
    EXPECT_EQ(g.save().bossKakeraList[1]->showBoolInt, 1);
}

TEST(BossFragments, ListHeightGrowsByLinesOfThree) {
    MenuGame g("kakera-height");
    g.Enter();
    g.OpenMenu(3);
    Node* content = g.engine().Find(Menu(3) + "/BossList/Content");
    // Taken before any row shows: up to one full line the content must keep this height from the
    // layout.
    const float layoutHeight = content->size.y;
    for (int i = 0; i < 3; ++i) SetKakera(g.save().bossKakeraList, i, 1);
    g.Refresh();
    EXPECT_EQ(content->size.y, layoutHeight) << "three rows: one line";
    SetKakera(g.save().bossKakeraList, 3, 1);
    g.Refresh();
    EXPECT_EQ(content->size.y, 505.0f * ui::kUnit) << "four rows: 1 x 165 + 340";
    // Rows 0 and 3 both start a line, so their distance is exactly one line, 165 layout units,
    // with y growing downwards.
    EXPECT_EQ(g.engine().Find(BossRow(3))->pos.y, g.engine().Find(BossRow(0))->pos.y + 165 * ui::kUnit)
        << "the fourth row starts the second line";
}

TEST(BossFragments, RowOpensTheBossCardOnlyOncePvpIsUnlocked) {
    MenuGame g("kakera-card");
    g.Enter();
    // State 1 rather than the default, so that the check after the press would notice a change.
    SetKakera(g.save().bossKakeraList, 0, 4, 1);
    SetKakera(g.save().areaBossKakeraList, 3, 2);
    // The total is 4 + 2 + 96 = 102, past the 100 that the area-boss tab needs.
    SetKakera(g.save().bossKakeraList, 5, 96);  // opens the area-boss tab
    g.OpenMenu(3);
    g.ClearSounds();
    // The row takes the press even while locked; the lock shows in what follows, no card and no
    // sound.
    ASSERT_TRUE(g.Press(BossRow(0)));
    g.Frames(2);
    EXPECT_EQ(g.engine().Find(kCard), nullptr);
    EXPECT_EQ(g.Played("Sound/SE/0"), 0) << "a locked row makes no sound";

    // No refresh follows, so the row has to read the unlock from the record at the moment of the
    // press.
    g.save().isTaisenEnableBoolInt = 1;
    ASSERT_TRUE(g.Press(BossRow(0)));
    EXPECT_EQ(g.Played("Sound/SE/0"), 1);
    Node* card = g.engine().Find(kCard);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetComponent<BossStatusPrefab>()->bossNumber, 0);
    EXPECT_EQ(g.Text(kCard + "/Card/KakeraText"), "x 4");
    EXPECT_EQ(g.save().bossKakeraList[0]->showBoolInt, 1) << "pressing a row leaves its badge state";
    // The old card must be gone before the next press, or the search by path below could find it
    // instead of the new one.
    card->GetComponent<BossStatusPrefab>()->SelfDestroy();
    g.Frames(2);

    ASSERT_TRUE(g.Press(kAreaTab));
    ASSERT_TRUE(g.Press(AreaRow(3)));
    card = g.engine().Find(kCard);
    ASSERT_NE(card, nullptr);
    // Cards number area bosses from 100 up, so row 3 of that page opens boss 103.
    EXPECT_EQ(card->GetComponent<BossStatusPrefab>()->bossNumber, 103);
}

// Which button a card shows, by mode: the player's own card offers the choice
// of a different defender; an opponent's offers the fight until this visit's
// fight was fought, and never for a boss number this game does not know.
TEST(BossFragments, CardButtonsFollowTheModeAndTheRecord) {
    MenuGame g("kakera-card-modes");
    g.Enter();
    // Boss 3 is the current defender, so the first case offers no choice and the second, area boss
    // 4 as 104, does.
    g.save().setBossNumber = 3;
    struct Case {
        bool pvp;
        // The last three cases probe the edges of the numbering: 99 is past the stage bosses, 199
        // asks for area boss 99, and -1 lies below both ranges.
        int boss, fought;
        bool select, start, notice;
    } cases[] = {
        {false, 3, 0, false, false, false},   // the current defender
        {false, 104, 0, true, false, false},  // another boss may be chosen
        {true, 7, 0, false, true, false},
        {true, 7, 1, false, false, false},    // this visit's fight is over
        {true, 99, 0, false, false, true},    // no such stage boss
        {true, 100 + 99, 0, false, false, true},
        {true, -1, 0, false, false, true},
    };
    for (const Case& c : cases) {
        g.save().isTaisenEndBoolInt = c.fought;
        BossStatusPrefab* card = CreateBossStatusPrefab(g.engine());
        ASSERT_NE(card, nullptr);
        card->Init(c.pvp, c.boss, 2);
        const std::string at = "boss " + std::to_string(c.boss) + (c.pvp ? " (opponent)" : "");
        EXPECT_EQ(g.Active(kCard + "/Card/SelectButton"), c.select) << at;
        EXPECT_EQ(g.Active(kCard + "/Card/TaisenStartButton"), c.start) << at;
        EXPECT_EQ(g.Active(kCard + "/Card/NoticeText"), c.notice) << at;
        // All cards share one path, so each is destroyed and a frame run before the next case
        // builds its own.
        card->node().Destroy();
        g.Frames(1);
    }
}

}  // namespace
}  // namespace qv::test
