#pragma once
// The whole game on the headless backend, driven into the battle with the
// menus: paths of the footer and the dialogs, and the presses a player makes
// on them. Tutorials stay as the record says (the menus show them).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Game.h"
#include "battle/Characters.h"
#include "battle/CommonCanvas.h"
#include "battle/GameClock.h"
#include "battle/MainPanel.h"
#include "battle/SkillMaster.h"
#include "model/SaveData.h"
#include "platform/headless/Headless.h"
#include "ui/BossPanels.h"
#include "ui/DialogPanel.h"
#include "ui/FooterMenus.h"
#include "ui/FooterPanel.h"
#include "ui/ScrollList.h"

namespace qv::test {

inline const std::string kFooter = "BattleCanvas/Footer/FooterBar";
inline const std::string kMenus = kFooter + "/MenuParent";
inline const std::string kDialogs = "BattleCanvas/DialogPanel";

inline std::string Tab(int i) { return kFooter + "/Tabs/Tab" + std::to_string(i) + "/Button"; }
inline std::string Menu(int i) { return kMenus + "/Menu" + std::to_string(i); }

class MenuGame {
public:
    static constexpr float kDt = 1.0f / 48;

    // A game on the data dir of `name`, wiped first.
    explicit MenuGame(const std::string& name) {
        config.dataDir = std::filesystem::temp_directory_path() / ("qv-ui-" + name);
        std::filesystem::remove_all(config.dataDir);
        Create();
    }
    ~MenuGame() {
        if (game) game->Quit();
    }
    // Quits (saving as the app does) and starts again on the same data.
    void Restart() {
        game->Quit();
        game.reset();
        backend = std::make_unique<HeadlessBackend>();
        Create();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            backend->now += kDt;
            game->Step(kDt);
        }
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 48 + 0.5)); }
    bool StepUntil(const std::function<bool()>& cond, double maxSeconds = 10) {
        for (int i = 0; i < static_cast<int>(maxSeconds * 48); ++i) {
            if (cond()) return true;
            Frames(1);
        }
        return cond();
    }

    // Title -> "Load" -> the saved map, until taps act on an opponent.
    void EnterBattle() {
        Frames(1);
        ASSERT_TRUE(engine().Press("TitleCanvas/StartButton"));
        ASSERT_TRUE(StepUntil([] { return MainPanel::isTapEnable; })) << "the first opponent never took taps";
    }
    // Into the battle with the first-start tutorial closed.
    void Enter() {
        EnterBattle();
        CloseTutorial();
    }
    // Waits out the tutorial's 1 s and closes it by its background.
    void CloseTutorial() {
        Node* t = engine().Find("BattleCanvas/TutorialPrefab");
        if (!t || t->IsDestroyed()) return;
        Seconds(1.05);
        ASSERT_TRUE(Press("BattleCanvas/TutorialPrefab/Background"));
    }
    // A press through the hit test, and the frame that delivers it.
    bool Press(const std::string& path) {
        const bool hit = engine().Press(path);
        Frames(1);
        return hit;
    }
    // A touch down and up at a screen point (a dialog's dimmed edge), and its frame.
    void TapAt(Vec2 p) {
        engine().PushTouch(Engine::TouchPhase::Down, p);
        engine().PushTouch(Engine::TouchPhase::Up, p);
        Frames(1);
    }
    // Opens menu i (closing its first tutorial) and lets the panel open.
    void OpenMenu(int i) {
        ASSERT_TRUE(Press(Tab(i))) << "tab " << i;
        CloseTutorial();
        Seconds(0.25);
    }
    // Scrolls the open menu's list to row and presses path below it.
    bool PressInList(int menu, const std::string& row, const std::string& rest = "") {
        const std::string list = Menu(menu) + "/List";
        Node* r = engine().Find(list + "/Content/" + row);
        Node* l = engine().Find(list);
        if (!r || !l) return false;
        if (auto* s = l->GetComponent<ScrollList>()) {
            s->Relayout();
            s->Reveal(*r);
        }
        return Press(list + "/Content/" + row + (rest.empty() ? "" : "/" + rest));
    }

    // Whether a row of menu's list is shown (in its window or scrolled away).
    bool ShownInList(int menu, const std::string& row) {
        Node* r = engine().Find(Menu(menu) + "/List/Content/" + row);
        Node* l = engine().Find(Menu(menu) + "/List");
        auto* s = l ? l->GetComponent<ScrollList>() : nullptr;
        return r && s && s->Shown(*r);
    }

    Engine& engine() { return game->engine(); }
    CommonCanvas& cc() { return *CommonCanvas::s_CommonCanvas; }
    Characters& characters() { return *cc().characters; }
    SkillMaster& skills() { return *cc().skillMaster; }
    SaveData& save() { return SaveData::Instance(); }
    FooterPanel& footer() { return *FooterPanel::s_footerPanel; }
    DialogPanel& dialogs() { return *DialogPanel::s_dialogPanel; }
    void Gold(float rate, float amount) { save().goldSet = DamageSet(rate, amount); }
    void Refresh() { footer().Koushin(); }

    std::string Text(const std::string& path) {
        Node* n = engine().Find(path);
        return n && n->text ? n->text->content : std::string("<missing " + path + ">");
    }
    bool Active(const std::string& path) {
        Node* n = engine().Find(path);
        return n && !n->IsDestroyed() && n->ActiveInHierarchy();
    }
    bool Pressable(const std::string& path) {
        Node* n = engine().Find(path);
        return n && n->button && n->button->pressable;
    }
    const std::string& Sprite(const std::string& path) {
        static const std::string none = "<no image>";
        Node* n = engine().Find(path);
        return n && n->image ? n->image->sprite : none;
    }

    GameConfig config;
    std::unique_ptr<HeadlessBackend> backend = std::make_unique<HeadlessBackend>();
    FakeHttpClient http;
    std::unique_ptr<Game> game;

private:
    void Create() {
        config.language = "en";
        game = std::make_unique<Game>(config, *backend, http);
        GameClock::nowtime = 1'700'000'000;
        GameClock::localNow = [] { return LocalDateTime{2024, 3, 9, 14, 5, 0}; };
        game->Boot();
    }
};

}  // namespace qv::test
