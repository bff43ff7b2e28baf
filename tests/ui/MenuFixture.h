#pragma once
// The whole game driven into the battle with the menus: paths of the footer
// and the dialogs, and the presses a player makes on them. Tutorials stay as
// the record says (the menus show them).
#include <string>

#include "GameDriver.h"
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

class MenuGame : public GameDriver {
public:
    // A game on the data dir of `name`, wiped first.
    explicit MenuGame(const std::string& name, const std::function<void(GameConfig&)>& configure = {})
        : GameDriver("qv-ui-", name, false, configure) {}

    // Into the battle with the first-start tutorial closed.
    void Enter() {
        EnterBattle();
        CloseTutorial();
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

    // A finger put down at `from`, moved by `by` in ten steps a frame apart, and lifted.
    void Drag(Vec2 from, Vec2 by) {
        engine().PushTouch(Engine::TouchPhase::Down, from);
        Frames(1);
        for (int step = 1; step <= 10; ++step) {
            engine().PushTouch(Engine::TouchPhase::Move, from + by * (static_cast<float>(step) / 10));
            Frames(1);
        }
        engine().PushTouch(Engine::TouchPhase::Up, from + by);
        Frames(1);
    }
    // The mouse wheel turned `turns` times by `notches` at `at`, a turn a frame
    // (negative notches: towards the user, down a list).
    void Wheel(Vec2 at, float notches, int turns = 1) {
        for (int i = 0; i < turns; ++i) {
            engine().PushWheel(at, notches);
            Frames(1);
        }
    }
    // The scroll list of menu i's "List".
    ScrollList& List(int menu) { return *engine().Find(Menu(menu) + "/List")->GetComponent<ScrollList>(); }

    FooterPanel& footer() { return *FooterPanel::s_footerPanel; }
    DialogPanel& dialogs() { return *DialogPanel::s_dialogPanel; }
    void Gold(float rate, float amount) { save().goldSet = DamageSet(rate, amount); }
    void Refresh() { footer().Koushin(); }
};

}  // namespace qv::test
