// The PvP field in the whole headless game: opponents drawn from the fetched
// list into the slots, their boss and profile cards, the own defender, the
// exit that posts the record, and the unlock on Map2. The opponent list is
// set on the game's own server client, as the entry dialog's fetch leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "GameDriver.h"
#include "field/GameMaster.h"
#include "field/Hero.h"
#include "field/MapScene.h"
#include "field/TaisenField.h"
#include "model/Masters.h"
#include "online/BackendMaster.h"
#include "ui/BossStatusPrefab.h"
#include "ui/DialogPanel.h"
#include "ui/UiKit.h"

namespace qv::test {
namespace {


// Record i: uid "rival<i>", boss i % 6, avatar i % 3, 10 fights 6 won 4 lost.
SeverUserData Rival(int i, std::string boss = "") {
    SeverUserData d;
    d.uid = "rival" + std::to_string(i);
    d.name = "Rival " + std::to_string(i);
    d.heroimage = std::to_string(i % 3);
    d.tenseicount = "3";
    d.mugenstage = "120";
    d.boss = boss.empty() ? std::to_string(i % 6) : boss;
    d.kakera = "2";
    d.battle = "10";
    d.win = "6";
    d.lose = "4";
    d.SetIntegerData();
    return d;
}

std::vector<SeverUserData> Rivals(int n) {
    std::vector<SeverUserData> list;
    for (int i = 0; i < n; ++i) list.push_back(Rival(i));
    return list;
}

class TaisenPlay : public GameDriver {
public:
    explicit TaisenPlay(const std::string& name) : GameDriver("qv-taisen-", name) {
        EnterBattle();
        CloseTutorial();
    }

    BackendClient& client() { return BackendMaster::Instance()->client(); }
    TouchPoint& Tp() { return *Hero::s_hero->touchPoint; }

    // What the entry dialog does before it loads the field.
    TaisenMaster& EnterTaisen(std::vector<SeverUserData> list) {
        client().taisenDataList = std::move(list);
        save().isTaisenEndBoolInt = 0;
        GameMaster::s_StartPointNumber = 0;
        engine().scenes().LoadScene(field::kTaisenScene);
        Frames(3);
        EXPECT_NE(TaisenMaster::s_taisenMaster.get(), nullptr);
        return *TaisenMaster::s_taisenMaster;
    }
    PlayerSet& Slot(int i) { return *TaisenMaster::s_taisenMaster->playerList.at(static_cast<size_t>(i)); }
    std::string SlotUid(int i) { return Slot(i).Filled() ? SeverUserData::Show(Slot(i).d.uid) : "<empty>"; }

    // The hero one tile below `centre`, walked up into it until cond holds.
    bool WalkUpInto(Vec2 centre, const std::function<bool()>& cond) {
        Tp().PlaceAt(centre + Vec2{0, -0.48f});
        Frames(1);
        Tp().vec = centre;
        return StepUntil(cond, 3);
    }
    Node* Popup(const std::string& name) { return FindNamed(*engine().Find("BattleCanvas"), name); }
    BossStatusPrefab* BossCard() {
        Node* n = Popup("BossStatusPrefab");
        return n ? n->GetComponent<BossStatusPrefab>() : nullptr;
    }
    void CloseCards() {
        for (const char* name : {"BossStatusPrefab", "TaisenPlayerPrefab"})
            if (Node* n = Popup(name)) n->Destroy();
        Frames(1);
    }
    int Posts() const {
        return static_cast<int>(std::count_if(http.Requests().begin(), http.Requests().end(), [](const auto& r) {
            return r.url.find("userdata_post") != std::string::npos;
        }));
    }
};

// The draw of the first record is 1..5, each about as often.
TEST(TaisenDraw, FirstRecordIsOneToFiveEvenly) {
    Random random(7);
    std::map<int, int> seen;
    for (int i = 0; i < 5000; ++i) ++seen[TaisenMaster::DrawFirstRecord(random)];
    ASSERT_EQ(seen.size(), 5u);
    for (const auto& [value, count] : seen) {
        EXPECT_GE(value, 1);
        EXPECT_LE(value, 5);
        EXPECT_NEAR(count, 1000, 150) << value;
    }
}

// The field starts with every slot filled from a list of ten, slot i with
// record first + i; a short list leaves the tail empty and the player's own
// record is never shown.
TEST(TaisenSlots, SlotsTakeConsecutiveRecordsAndStayEmptyPastTheListOrForTheOwnRecord) {
    TaisenPlay g("slots");
    TaisenMaster& tm = g.EnterTaisen(Rivals(10));
    ASSERT_EQ(tm.playerList.size(), 5u);
    const int first = std::stoi(g.SlotUid(0).substr(5));
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g.SlotUid(i), "rival" + std::to_string(first + i));
    // Both pieces of every slot stand on open ground of the shipped field.
    const field::TiledMap& map = *field::LoadFieldMap(g.engine(), field::kTaisenScene);
    for (int i = 0; i < 5; ++i)
        for (Vec2 at : {g.Slot(i).PlayerCentre(), g.Slot(i).BossCentre()}) {
            int x = 0, y = 0;
            map.CellAt(at, x, y);
            EXPECT_FALSE(map.Solid(x, y)) << "slot " << i << " stands in a wall at cell " << x << "," << y;
        }
    EXPECT_EQ(g.save().nowMapNumber, 0) << "the PvP field took the map's place in the record";

    struct Case {
        int records;
        int first;
        const char* ownAlias;
        std::vector<std::string> uids;
    };
    const Case cases[] = {
        {10, 5, "", {"rival5", "rival6", "rival7", "rival8", "rival9"}},
        {10, 1, "", {"rival1", "rival2", "rival3", "rival4", "rival5"}},
        {7, 5, "", {"rival5", "rival6", "<empty>", "<empty>", "<empty>"}},
        {0, 3, "", {"<empty>", "<empty>", "<empty>", "<empty>", "<empty>"}},
        {10, 2, "rival4", {"rival2", "rival3", "<empty>", "rival5", "rival6"}},
    };
    for (const Case& c : cases) {
        g.client().taisenDataList = Rivals(c.records);
        g.client().userData.alias = std::string(c.ownAlias);
        tm.FillSlots(c.first);
        g.Frames(1);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(testing::Message() << c.records << " records from " << c.first << ", slot " << i);
            EXPECT_EQ(g.SlotUid(i), c.uids[static_cast<size_t>(i)]);
            // An empty slot has nothing left on the field, the earlier
            // opponent's character, boss and bodies included.
            int live = 0;
            for (const auto& child : g.Slot(i).node().children()) live += !child->IsDestroyed();
            EXPECT_EQ(live, g.Slot(i).Filled() ? 2 : 0);
        }
    }
}

// Boss pictures are the ones the boss card shows: "7" a stage boss, "104"
// the area boss of row 4 by its BossNumber; the own defender likewise, with
// the fragments held of it, and it follows a new choice on a boss card.
TEST(TaisenSlots, BossPicturesMatchTheBossCardForOpponentsAndTheOwnDefender) {
    TaisenPlay g("pictures");
    const BossMaster* row4 = ui::Tables().boss.Find(4);
    ASSERT_NE(row4, nullptr);
    const std::string area4 = ui::AreaBossSprite(row4->BossNumber);
    std::vector<SeverUserData> list = Rivals(10);
    for (int i = 1; i < 10; ++i) list[static_cast<size_t>(i)] = Rival(i, i % 2 ? "104" : "7");
    g.save().setBossNumber = 7;
    g.save().bossKakeraList[7] = KakeraData{1, 2};
    g.save().areaBossKakeraList[4] = KakeraData{1, 9};
    TaisenMaster& tm = g.EnterTaisen(list);
    for (int i = 0; i < 5; ++i) {
        const PlayerSet& p = g.Slot(i);
        ASSERT_TRUE(p.Filled());
        EXPECT_EQ(p.bossImage->image->sprite, p.d.int_boss == 104 ? area4 : "Boss/7") << p.d.int_boss;
    }
    ASSERT_NE(tm.myBoss, nullptr);
    EXPECT_EQ(tm.myBoss->bossImage->image->sprite, "Boss/7");
    EXPECT_EQ(tm.myBoss->kakera, 2);

    g.save().setBossNumber = 104;
    DialogPanel::s_dialogPanel->events.ownBossChosenInPvp.Emit();
    EXPECT_EQ(tm.myBoss->num, 104);
    EXPECT_EQ(tm.myBoss->bossImage->image->sprite, area4);
    EXPECT_EQ(tm.myBoss->kakera, 9);

    // Its card is the normal one: the current defender has no button.
    ASSERT_TRUE(g.WalkUpInto(tm.myBoss->Centre(), [&] { return g.BossCard() != nullptr; }));
    EXPECT_FALSE(g.Active(g.BossCard()->selectButton->Path()));
    EXPECT_FALSE(g.Active(g.BossCard()->taisenStartButton->Path()));
}

// A boss's touch opens its PvP card and keeps its opponent for the fight;
// once the visit's fight is fought, another boss's card has no start button.
TEST(TaisenCards, BossCardKeepsTheOpponentAndHidesTheStartAfterTheFight) {
    TaisenPlay g("bosscard");
    g.EnterTaisen(Rivals(10));
    g.ClearSounds();
    ASSERT_TRUE(g.WalkUpInto(g.Slot(0).BossCentre(), [&] { return g.BossCard() != nullptr; }));
    EXPECT_EQ(g.Played("Sound/SE/0"), 1);
    EXPECT_EQ(SeverUserData::Show(PlayerSet::s_TaisenData->uid), g.SlotUid(0));
    BossStatusPrefab* card = g.BossCard();
    EXPECT_EQ(card->bossNumber, g.Slot(0).d.int_boss);
    EXPECT_TRUE(g.Active(card->taisenStartButton->Path()));
    g.Seconds(0.2);
    EXPECT_LT(Dist(g.Tp().vec, g.Tp().Position()), 1e-3f) << "the hero was not stopped";

    g.CloseCards();
    g.save().isTaisenEndBoolInt = 1;
    ASSERT_TRUE(g.WalkUpInto(g.Slot(3).BossCentre(), [&] { return g.BossCard() != nullptr; }));
    EXPECT_EQ(SeverUserData::Show(PlayerSet::s_TaisenData->uid), g.SlotUid(3));
    EXPECT_FALSE(g.Active(g.BossCard()->taisenStartButton->Path()));
}

// The character's touch opens the profile card; its record line reads in
// each display language, and its close button takes it away with sound 1.
TEST(TaisenCards, ProfileCardShowsTheOpponentAndItsRecordLineInEachLanguage) {
    TaisenPlay g("profile");
    g.EnterTaisen(Rivals(10));
    PlayerSet& p = g.Slot(1);
    TaisenPlayerPrefab* card = nullptr;
    ASSERT_TRUE(g.WalkUpInto(p.PlayerCentre(), [&] {
        Node* n = g.Popup("TaisenPlayerPrefab");
        card = n ? n->GetComponent<TaisenPlayerPrefab>() : nullptr;
        return card != nullptr;
    }));
    EXPECT_EQ(card->nameText->text->content, SeverUserData::Show(p.d.name));
    EXPECT_EQ(card->tenseiText->text->content, "3");
    EXPECT_EQ(card->mugenText->text->content, "120");
    EXPECT_EQ(card->heroImage->image->sprite, "Hero/" + std::to_string(p.d.int_heroimage) + "#1");
    EXPECT_EQ(card->seisekiText->text->content, "10BATTLE 6-4");

    const int language = Localize::LOCALIZE_NUMBER;
    for (const auto& [lang, line] : std::map<int, std::string>{
             {kJapanese, "10戦 6勝4負"}, {kEnglish, "10BATTLE 6-4"}, {kChinese, "10BATTLE 6-4"}, {kKorean, "10BATTLE 6-4"}}) {
        Localize::LOCALIZE_NUMBER = lang;
        card->Init(p.d);
        EXPECT_EQ(card->seisekiText->text->content, line) << lang;
    }
    Localize::LOCALIZE_NUMBER = language;

    g.Seconds(0.3);
    g.ClearSounds();
    ASSERT_TRUE(g.Press(card->node().Path() + "/Card/CloseButton"));
    EXPECT_EQ(g.Played("Sound/SE/1"), 1);
    EXPECT_EQ(g.Popup("TaisenPlayerPrefab"), nullptr);
}

// The exit posts the record and goes back to the map the player came from,
// at entry 0, with the PvP button usable again.
TEST(TaisenExit, ExitPostsTheRecordAndReturnsToTheRecordedMap) {
    TaisenPlay g("exit");
    g.EnterTaisen(Rivals(10));
    EXPECT_FALSE(g.Pressable("BattleCanvas/Header/TaisenButton"));
    const field::TiledMap& map = *field::LoadFieldMap(g.engine(), field::kTaisenScene);
    const field::MapObject& exit = *map.ObjectsOfType("TaisenMoveFloor").at(0);
    const int posts = g.Posts();
    GameMaster::s_StartPointNumber = 3;
    ASSERT_TRUE(g.WalkUpInto(map.ObjectCentre(exit), [&] { return g.Active("BattleCanvas/TranditionPanel"); }));
    EXPECT_EQ(g.Posts(), posts + 1);
    EXPECT_EQ(GameMaster::s_StartPointNumber.get(), 0);
    ASSERT_TRUE(g.StepUntil([&] { return g.engine().scenes().IsLoaded("Map0"); }, 2));
    g.Frames(2);
    EXPECT_EQ(TaisenMaster::s_taisenMaster.get(), nullptr);
    EXPECT_TRUE(g.Pressable("BattleCanvas/Header/TaisenButton"));
    const field::TiledMap& map0 = *field::LoadFieldMap(g.engine(), "Map0");
    EXPECT_LT(Dist(g.Tp().Position(), map0.ObjectCentre(*map0.ObjectsOfType("StartPoint").at(0))), 0.05f);
}

// Map2 unlocks PvP the first time it starts: the flag saved at once, the
// header's buttons, tutorial 7; a later start changes nothing, and a record
// that has seen tutorial 7 unlocks without it.
TEST(TaisenOpenTest, Map2UnlocksOnceWithTheTutorialOnlyWhenUnseen) {
    TaisenPlay g("unlock");
    ASSERT_EQ(g.save().isTaisenEnableBoolInt, 0);
    ASSERT_FALSE(g.Active("BattleCanvas/Header/RankingButton"));
    g.engine().scenes().LoadScene("Map2");
    g.Frames(3);
    EXPECT_EQ(g.save().isTaisenEnableBoolInt, 1);
    const auto stored = SaveData::FromStoredText(*g.game->prefs().GetString("SaveData"), nullptr);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->isTaisenEnableBoolInt, 1) << "the unlock was not saved at once";
    EXPECT_TRUE(g.Pressable("BattleCanvas/Header/TaisenButton"));
    EXPECT_TRUE(g.Active("BattleCanvas/Header/RankingButton"));
    ASSERT_NE(g.Popup("TutorialPrefab"), nullptr);
    EXPECT_TRUE(g.Active("BattleCanvas/TutorialPrefab/Child/Pages/Page7"));
    EXPECT_EQ(g.save().tutorialBoolIntList[7], 1);

    g.Popup("TutorialPrefab")->Destroy();
    g.save().tutorialBoolIntList[7] = 0;  // would show again if the unlock ran again
    g.engine().scenes().LoadScene("Map2");
    g.Frames(3);
    EXPECT_EQ(g.Popup("TutorialPrefab"), nullptr) << "a second start showed the tutorial again";

    g.save().isTaisenEnableBoolInt = 0;
    g.save().tutorialBoolIntList[7] = 1;
    g.engine().scenes().LoadScene("Map2");
    g.Frames(3);
    EXPECT_EQ(g.save().isTaisenEnableBoolInt, 1);
    EXPECT_EQ(g.Popup("TutorialPrefab"), nullptr);
}

}  // namespace
}  // namespace qv::test
