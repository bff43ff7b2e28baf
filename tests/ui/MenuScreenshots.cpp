// ui_screenshots: draws the title (with its privacy panel and loading cover)
// and every menu, dialog and popup of the battle screen with the SDL backend and writes one PNG each, for looking at the screens
// (run under a display, Xvfb will do). Then PvP against a small made-up
// population answered in-process: the unlock's tutorial, the ranking, the
// entry dialog (free, cooling down, failed), the field with its opponents, a
// profile card, a boss card, a fight, a won and a lost result card.
//   ui_screenshots OUT_DIR [ja|en|zh|ko]
// Not a test: it checks nothing, it only shows.
#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "app/Game.h"
#include "battle/Characters.h"
#include "battle/CommonCanvas.h"
#include "battle/Header.h"
#include "battle/MainPanel.h"
#include "battle/Popups.h"
#include "model/Ability.h"
#include "model/GameClock.h"
#include "model/SaveData.h"
#include "battle/SkillMaster.h"
#include "platform/headless/Headless.h"
#include "platform/Log.h"
#include "platform/sdl/SdlBackend.h"
#include "ui/BossPanels.h"
#include "ui/DialogPanel.h"
#include "ui/FooterMenus.h"
#include "ui/FooterPanel.h"
#include "ui/ScrollList.h"
#include "ui/TutorialPanel.h"
#include "services/AdManager.h"
#include "ui/JissekiPrefab.h"
#include "ui/ReviewPanel.h"
#include "battle/TaisenPanel.h"
#include "field/TaisenField.h"
#include "online/Protocol.h"
#include "platform/Json.h"

namespace {

using namespace qv;

// Plays one game from the title screen to the shop in a single pass, saving pictures on the way.
// The shots are not independent: Run, Fill and PvpShots change the record and the battle as they
// go, so a step that is moved or dropped changes what the later pictures show.
class Shots {
public:
    // Each language has its own data directory, wiped here so that a run starts from a new record.
    // The HTTP handler captures this object and the backend gets a pointer to a member, so a Shots
    // must stay where it was built.
    Shots(const std::string& out, const std::string& lang) : out_(out), lang_(lang) {
        config.dataDir = std::filesystem::temp_directory_path() / ("qv-ui-shots-" + lang);
        std::filesystem::remove_all(config.dataDir);
        config.language = lang;
        config.serverUrl = "http://game.test";  // answered by Answer()
        http.SetHandler([this](const FakeHttpClient::Request& r) { return Answer(r); });
        SdlOptions so;
        so.resources = &resources;
        so.hidden = true;
        so.dataDir = config.dataDir.string();
        backend = SdlBackend::Create(so);
    }
    // Must be true before Run, which dereferences the backend without a test of its own.
    bool Ok() const { return backend != nullptr; }

    // Waits are counted in game steps, so they follow the game's clock and not the wall clock.
    // Popups are destroyed or closed after their picture so that the next one is not drawn over
    // them.
    void Run() {
        game = std::make_unique<Game>(config, *backend, http);
        game->Boot();
        Seconds(0.1);
        Shot("title");
        e().Press("TitleCanvas/PraporiButton");
        Seconds(0.1);
        Shot("title-privacy");
        e().Press("TitleCanvas/PraporiPanel/CloseButton");
        Seconds(0.1);
        e().Press("TitleCanvas/StartButton");
        Shot("title-loading");  // the frame of the press shows the loading cover
        // Waits for the battle to accept taps, for at most 240 steps or five seconds of game time.
        // Seconds(1.0 / 48) is exactly one step, so the wait ends on the first step that finds the
        // flag set. When the time runs out the run goes on all the same.
        for (int i = 0; i < 48 * 5 && !MainPanel::isTapEnable; ++i) Seconds(1.0 / 48);
        Seconds(1.2);
        Shot("tutorial6");
        CloseTutorial();
        // The record is filled once the battle is up, because Fill also refreshes the characters,
        // skills and footer that the battle scene has made.
        Fill();
        Shot("battle");
        for (int m : {0, 1, 2, 3, 4, 5}) {
            e().Press(Tab(m));
            Seconds(0.6);
            // Taken before CloseTutorial, while the tutorial is still over the menu. For the other
            // menus CloseTutorial simply returns when there is none.
            if (m == 2) Shot("tutorial2");
            CloseTutorial();
            Seconds(0.4);
            // A stage boss the friends beat meanwhile announces its fragment
            // over the menu: let that pass, it has a shot of its own.
            for (int i = 0; i < 48 * 3 && e().Find("BattleCanvas/BossKakeraEffect"); ++i) Seconds(1.0 / 48);
            Shot("menu" + std::to_string(m));
            if (m == 0 || m == 2) ScrolledShots(m);
            if (m == 3) {
                ScrolledShots(m, "BossList");
                AreaBossShot();
            }
        }
        FooterPanel::s_footerPanel->PressMenuButton(0);
        Seconds(0.3);
        e().Press(Path("/Menu0/List/Content/HeroContent/SelectLevelButton"));
        Seconds(0.2);
        Shot("menu0-steps");
        FooterPanel::s_footerPanel->PressParentCloseButton();
        Seconds(0.4);

        DialogPanel& d = *DialogPanel::s_dialogPanel;
        Dialog("boss", [&] { d.OpenBossPanel(3); });
        Dialog("boss-win", [&] { d.OpenBossWinPanel(1, 17.25f); });
        Dialog("friend", [&] { d.OpenFriendStatusPanel(2); });
        SaveData::Instance().stone += 1;
        Dialog("hihou-get", [&] { d.OpenHihouGetPanel(); });
        Dialog("tensei", [&] { d.OpenTenseiPael(); });
        Dialog("hero-profile", [&] { d.OpenHeroStatusPanel(); });
        Dialog("options", [&] { d.OpenOptionPanel(); });
        Dialog("shop-empty", [&] { d.OpenShopPanel(); });
        if (JissekiPrefab* card = CreateJissekiPrefab(e())) {
            card->Init();
            Seconds(0.6);
            Shot("achievements");
            // Looked up again by path, because the node in the scene is what has to go. This inner
            // card is a Node and hides the JissekiPrefab pointer of the same name.
            if (Node* card = e().Find("BattleCanvas/JissekiPrefab")) card->Destroy();
            Seconds(0.1);
        }
        if (CreateReviewPanel(e())) {
            Seconds(0.6);
            Shot("review");
            if (Node* r = e().Find("BattleCanvas/ReviewPanel")) r->Destroy();
            Seconds(0.1);
        }
        // A lost area-boss fight's advertisement: the house card.
        if (AdManager* ads = AdManager::Instance()) {
            Seconds(1.5);  // the card has loaded by now
            ads->ShowInter();
            Seconds(0.5);
            Shot("house-ad");
            Seconds(3.2);
            e().PushKey(Key::Back);  // closable after 3 s
            Seconds(0.3);
        }
        // Esc with nothing open asks before quitting.
        e().PushKey(Key::Back);
        Seconds(0.4);
        Shot("quit-question");
        e().PushKey(Key::Back);
        Seconds(0.3);
        ShowSoubiGet(e(), 30);
        Seconds(0.5);
        Shot("soubi-get");
        e().Find("BattleCanvas/SoubiGetPrefab")->Destroy();
        if (BossStatusPrefab* card = CreateBossStatusPrefab(e())) card->Init(false, 4, 3);
        Seconds(0.5);
        Shot("boss-card");
        if (Node* card = e().Find("BattleCanvas/BossStatusPrefab")) card->Destroy();
        Seconds(0.1);

        if (Node* n = InstantiateLocalized(e(), "Effect/BossKakeraEffect", CommonCanvas::s_CommonCanvas->node())) {
            auto& k = n->AddComponent<BossKakeraEffect>();
            // The component is added by hand here, so its picture node has to be set before Init
            // runs.
            k.bossImage = n->Find("Boss");
            k.Init(0);
        }
        Seconds(0.5);
        Shot("kakera");
        Seconds(2.0);

        // A stage boss whose clock runs out.
        MainPanel& mp = *CommonCanvas::s_CommonCanvas->mainPanel;
        // The stage's values are put aside before the lines below overwrite maxD; in the other
        // order the made-up boss value would be the one kept.
        mp.taihiD = mp.maxD;
        mp.taihiAddGold = mp.addGold;
        mp.maxD = DamageSet(30, 1);  // more than the friends can take in a second
        mp.d = mp.maxD;
        MainPanel::isBossBattle = true;
        MainPanel::isTapEnable = true;
        mp.maxBossTime = 10;
        // 6.5 of 10 seconds leaves the clock part way for the first picture. Later it is set to
        // 0.05, less than three steps of 1/48, so the 14 steps that follow are enough for it to
        // run out.
        mp.bossTimer = 6.5f;
        if (Header::s_header && Header::s_header->timeBG) Header::s_header->timeBG->SetActive(true);
        Seconds(0.2);
        Shot("boss-timer");
        mp.bossTimer = 0.05f;
        Seconds(0.3);
        Shot("timeup");
        Seconds(2.0);
        PvpShots();
        game->Quit();
        game.reset();
    }

private:
    // A made-up population: six players and practice opponents to fill the list.
    static Json Player(int i) {
        static const char* const kNames[] = {"Mira", "Toru", "Anselm", "Yuna", "Kestrel", "Jin"};
        Json p;
        // Index 3 becomes alias0000003 and index 12 becomes practice0012, so ids differ across the
        // whole list.
        p["uid"] = i < 6 ? fmt::format("alias{:07d}", i) : fmt::format("practice{:04d}", i);
        p["name"] = i < 6 ? kNames[i] : fmt::format("Practice {}", i);
        p["heroimage"] = std::to_string((i * 7) % 12);
        // The named players get 9, 8, 6, 6, 5 and 4: the extra 1 taken from index 2 makes it tie
        // with index 3, so the ranking has equal counts in it. Practice opponents have 0.
        p["tenseicount"] = std::to_string(i < 6 ? 9 - i - (i == 2) : 0);
        // Falls by 11 a player; the last of the 16, index 15, still has 15, so no value goes
        // negative. The tap value below likewise ends at 18500.
        p["mugenstage"] = std::to_string(180 - i * 11);
        p["kakin"] = "0";
        p["tap"] = std::to_string(98000 - i * 5300);
        p["boss"] = i % 3 == 0 ? "103" : std::to_string(i % 6);
        p["kakera"] = std::to_string(4 + i * 3);
        p["crystal"] = "0";
        p["battle"] = std::to_string(10 + i);
        p["win"] = std::to_string(6 + i / 2);
        // Wins and losses add up to the battle count for every index. For index 5: 8 wins and 7
        // losses make 15 battles.
        p["lose"] = std::to_string(4 + i - i / 2);
        p["localnum"] = "1";
        p["nowtime"] = 1'700'000'000;
        return p;
    }
    // Stands in for the server on each request the game makes. The down switch is looked at first,
    // so while it is set no path gets through; otherwise the first path found in the URL decides
    // the body, and an unlisted one gets a plain ok.
    HttpResponse Answer(const FakeHttpClient::Request& r) {
        HttpResponse res;
        if (serverDown_) {
            res.transportError = true;
            res.error = "connection refused";
            return res;
        }
        res.status = 200;
        const auto is = [&](std::string_view path) { return r.url.find(path) != std::string::npos; };
        Json list = Json::array();
        if (is(protocol::kTaisenDataGet) || is(protocol::kRankingDataGet)) {
            // Sixteen entries: the six named players and ten practice opponents. The ranking and
            // the opponents' list share them.
            for (int i = 0; i < 16; ++i) list.push_back(Player(i));
            res.body = list.dump();
        } else if (is(protocol::kMyRankingGet)) {
            res.body = "3";
        } else if (is(protocol::kMyDataGet)) {
            res.body = protocol::kNullBody;
        } else {
            res.body = "ok";
        }
        return res;
    }
    // Needs the battle screen with no dialog open. The steps build on each other: the unlock, then
    // the entry, then the field, then two fights against the same opponent.
    void PvpShots() {
        SaveData& sd = SaveData::Instance();
        // Map 2 unlocks PvP and shows its tutorial.
        sd.isTaisenEnableBoolInt = 0;
        sd.nowMapNumber = 2;
        e().scenes().LoadScene("Map2");
        Seconds(1.5);
        Shot("tutorial7");
        CloseTutorial();
        DialogPanel& d = *DialogPanel::s_dialogPanel;
        d.OpenRankingPanel();
        Seconds(0.8);
        Shot("ranking");
        d.CloseDialogPanel();
        Seconds(0.1);
        sd.crystal = 25;
        // 1325 seconds ahead of the game's clock, which is 22 minutes and 5 seconds of cooling
        // down. It is set back to 0 after the picture, as the entries below use the free button.
        sd.taisenPlayTime = static_cast<int>(GameClock::Now(e())) + 1325;
        Dialog("pvp-entry-cooldown", [&] { d.OpenTaisenKakuninPanel(); });
        sd.taisenPlayTime = 0;
        // Switched before the dialog opens, so that requests from its opening and from the button
        // both fail. The dialog is closed and opened anew after the server is back, so the error
        // does not show in the next picture.
        serverDown_ = true;
        d.OpenTaisenKakuninPanel();
        Seconds(0.6);
        e().Press("BattleCanvas/DialogPanel/TaisenKakuninPanel/FreeButton");
        Seconds(0.3);
        Shot("pvp-entry-error");
        d.CloseDialogPanel();
        serverDown_ = false;
        d.OpenTaisenKakuninPanel();
        Seconds(0.6);
        Shot("pvp-entry");
        e().Press("BattleCanvas/DialogPanel/TaisenKakuninPanel/FreeButton");
        Seconds(2.5);
        // A finger held at the top of the field walks the hero north, to
        // where the opponents stand.
        const Vec2 north{450, 975};
        e().PushTouch(Engine::TouchPhase::Down, north);
        // Integer arithmetic: 48 * 8 / 5 is 76 steps, about 1.6 seconds of walking. The touch is
        // sent again before each step to keep the finger down in one place.
        for (int i = 0; i < 48 * 8 / 5; ++i) {
            e().PushTouch(Engine::TouchPhase::Move, north);
            Seconds(1.0 / 48);
        }
        e().PushTouch(Engine::TouchPhase::Up, north);
        Seconds(1.0);
        Shot("pvp-field");
        // Null when the entry did not lead to the field. The loop then runs over an empty list,
        // slot stays null and the message below is printed in place of a crash.
        TaisenMaster* field = TaisenMaster::s_taisenMaster;
        PlayerSet* slot = nullptr;
        for (PlayerSet* p : field ? field->playerList : std::vector<PlayerSet*>{})
            if (p && p->Filled()) {
                slot = p;
                break;
            }
        if (!slot) {
            std::fprintf(stderr, "ui_screenshots: the PvP field has no opponent\n");
            return;
        }
        slot->HitPlayer();
        Seconds(0.5);
        Shot("pvp-profile");
        // The profile card goes before the boss card is opened, so that the two do not overlap.
        e().Find("BattleCanvas/TaisenPlayerPrefab")->Destroy();
        slot->HitBoss();
        Seconds(0.5);
        Shot("pvp-boss-card");
        e().Press("BattleCanvas/BossStatusPrefab/Card/TaisenStartButton");
        Seconds(3.0);
        // Forty presses with two steps between them, as 0.05 seconds rounds to 2 of 48. That is
        // about 1.7 seconds of fighting, for a picture of the fight under way.
        for (int i = 0; i < 40; ++i) {
            e().Press("BattleCanvas/TaisenPanel/EnemyImage");
            Seconds(0.05);
        }
        Shot("pvp-fight");
        TaisenPanel& t = *CommonCanvas::s_CommonCanvas->taisenPanel;
        // Presses on each step until the fight has ended, with a limit of 960 steps or 20 seconds
        // so that a fight that never ends cannot hang the run.
        for (int i = 0; i < 48 * 20 && t.fight().phase != rules::TaisenPhase::Ended; ++i) {
            e().Press("BattleCanvas/TaisenPanel/EnemyImage");
            Seconds(1.0 / 48);
        }
        Seconds(2.0);
        Shot("pvp-win");
        t.TaisenClose();
        Seconds(0.3);
        // A second fight left to the clock.
        sd.isTaisenEndBoolInt = 0;
        slot->HitBoss();
        Seconds(0.3);
        e().Press("BattleCanvas/BossStatusPrefab/Card/TaisenStartButton");
        // No presses this time: the fight is left alone for 26 seconds before the losing card is
        // pictured.
        Seconds(26.0);
        Shot("pvp-lose");
        t.TaisenClose();
        Seconds(0.3);
        // The field's start stocked the shop.
        sd.whiteBall = 12;
        Dialog("shop", [&] { d.OpenShopPanel(); });
    }

    // Valid only while game exists, that is from its making in Run to the reset at the end.
    Engine& e() { return game->engine(); }
    static std::string Path(const std::string& rest) { return "BattleCanvas/Footer/FooterBar/MenuParent" + rest; }
    static std::string Tab(int i) { return "BattleCanvas/Footer/FooterBar/Tabs/Tab" + std::to_string(i) + "/Button"; }
    // Rounds to the nearest whole step of 1/48 second: 0.05 gives 2 steps, 0.1 gives 5 and 0.6
    // gives 29. Anything under 1/96 gives none. Window events are pumped before each step.
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 48 + 0.5); ++i) {
            backend->PumpEvents(e());
            game->Step(1.0f / 48);
        }
    }
    // The capture is asked for before one more step, so each picture also moves the game on by
    // 1/48 second. A shot named title in English goes to OUT_DIR/en-title.png.
    void Shot(const std::string& name) {
        const std::string file = out_ + "/" + lang_ + "-" + name + ".png";
        e().device().CaptureScreen(file);
        game->Step(1.0f / 48);
        std::printf("%s\n", file.c_str());
    }
    // Menu m's list at its end, and part way with rows cut by both edges.
    void ScrolledShots(int m, const std::string& listName = "List") {
        ScrollList* list = e().Find(Path("/Menu" + std::to_string(m) + "/" + listName))->GetComponent<ScrollList>();
        list->ScrollTo(list->MaxOffset());
        Seconds(0.05);
        Shot("menu" + std::to_string(m) + "-end");
        list->ScrollTo(list->MaxOffset() / 2);
        Seconds(0.05);
        Shot("menu" + std::to_string(m) + "-middle");
        // Back to the top, so that later pictures of this menu and presses on its first rows find
        // the list as it was.
        list->ScrollTo(0);
    }
    // The fragments menu's area-boss tab, opened by a total of 100.
    void AreaBossShot() {
        // Fill leaves 78 stage-boss and 5 area-boss fragments, 83 in all; 30 more bring the total
        // to 113, past the 100 the tab needs. Koushin then redraws the menu from the record before
        // the tab is pressed.
        SaveData::Instance().bossKakeraList[0]->kakera += 30;
        FooterPanel::s_footerPanel->Koushin();
        e().Press(Path("/Menu3/Top/AreaBossButton"));
        Seconds(0.1);
        Shot("menu3-area");
        e().Press(Path("/Menu3/Top/BossButton"));
        Seconds(0.05);
    }
    void CloseTutorial() {
        Node* t = e().Find("BattleCanvas/TutorialPrefab");
        if (!t) return;
        // Gives the tutorial 50 steps, just over a second, before closing it. The node pointer is
        // held across that wait, so the tutorial must not go away by itself meanwhile.
        Seconds(1.05);
        if (auto* p = t->GetComponent<TutorialPanel>()) p->SelfDestroy();
        Seconds(0.05);
    }
    // Leaves no dialog open, so calls can follow one another. A dialog that needs a press before
    // its picture cannot use this and is opened and closed by hand.
    void Dialog(const std::string& name, const std::function<void()>& open) {
        open();
        Seconds(0.6);
        Shot(name);
        DialogPanel::s_dialogPanel->CloseDialogPanel();
        Seconds(0.1);
    }
    // A record some way into the game, so that every list has rows.
    void Fill() {
        SaveData& sd = SaveData::Instance();
        sd.heroLevel = 64;
        sd.goldSet = DamageSet(3, 812.5f);
        sd.crystal = 125;
        sd.stone = 40;
        sd.preStageCount = 3;
        sd.bossWinList[3] = 1;
        for (int i = 0; i < 6; ++i) sd.friendDataList[static_cast<size_t>(i)]->friendLevel = 60 - i * 9;
        sd.friendDataList[1]->kyokaLevel = 24;
        sd.friendDataList[3]->isEnableBoolInt = 1;
        sd.skillDataList[0]->skillLevel = 4;
        sd.skillDataList[1]->skillLevel = 2;
        // Levels come out between 1 and 4, for example 4 for row 7 and 2 for row 25, so none of
        // these rows stays at 0. The slots below use rows 7, 18 and 3, which are among them.
        for (int i : {0, 3, 7, 12, 18, 25, 33}) sd.soubiDataList[static_cast<size_t>(i)]->level = 1 + i % 4;
        sd.soubiDataList[25]->showBoolInt = 0;
        sd.soubiSlotList = {7, 18, 3, -10, -10};
        for (int i : {1, 4, 9}) sd.hihouDataList[static_cast<size_t>(i)]->level = 2 + i % 3;
        sd.soubiStokList = {2, 5};
        // 83 fragments: the area-boss tab still locked.
        for (auto [map, k] : {std::pair{0, 41}, {1, 23}, {2, 9}, {3, 4}, {13, 1}})
            sd.bossKakeraList[static_cast<size_t>(map)]->kakera = k;
        for (auto [boss, k] : {std::pair{0, 3}, {1, 2}}) sd.areaBossKakeraList[static_cast<size_t>(boss)]->kakera = k;
        // The record must be complete by here, because these calls bring the running battle into
        // line with it. The cool-down is set after the skills' Init so that Init cannot undo it,
        // and the footer is refreshed after the abilities are totalled.
        CommonCanvas::s_CommonCanvas->characters->Init();
        CommonCanvas::s_CommonCanvas->skillMaster->Init();
        // Skill 1 cooling down, so the hero menu shows its cool-down label.
        Skill& cooling = CommonCanvas::s_CommonCanvas->skillMaster->skillList[1];
        cooling.isWaiting = true;
        cooling.waitTimer = 245;
        for (int i = 0; i < 6; ++i) CommonCanvas::s_CommonCanvas->mainPanel->SetFriendImage(i);
        Ability::SetTotalAbility(CommonCanvas::s_CommonCanvas->tables);
        FooterPanel::s_footerPanel->Koushin();
        if (SoubiStok::s_soubiStok) SoubiStok::s_soubiStok->Init();
        Seconds(0.3);
    }

    std::string out_, lang_;
    GameConfig config;
    FileResources resources{DefaultResourceRoots()};
    std::unique_ptr<SdlBackend> backend;
    FakeHttpClient http;
    // Declared after the resources, backend and HTTP client it runs on, so it is destroyed before
    // them even when Run does not reach its reset.
    std::unique_ptr<Game> game;
    bool serverDown_ = false;
};

}  // namespace

// Exits with 2 without an output directory and with 1 without a window. The language defaults to
// en and is passed on as given, not checked against the list in the usage line.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_screenshots OUT_DIR [ja|en|zh|ko]\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    Shots s(argv[1], argc > 2 ? argv[2] : "en");
    if (!s.Ok()) {
        std::fprintf(stderr, "ui_screenshots: no SDL window (is a display there?)\n");
        return 1;
    }
    s.Run();
    return 0;
}
