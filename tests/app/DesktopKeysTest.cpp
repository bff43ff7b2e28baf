// The keyboard of the desktop window: Esc presses the topmost close control
// as a click would (and so waits out an opening delay), asks before quitting
// when nothing is open; Space taps the opponent once per key press and never
// through a popup.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GameDriver.h"
#include "app/DesktopKeys.h"
#include "app/Session.h"
#include "ui/DialogPanel.h"
#include "ui/TutorialPanel.h"

namespace qv::test {
namespace {

const std::string kDialogs = "BattleCanvas/DialogPanel";
const std::string kMenu = "BattleCanvas/Footer/FooterBar/MenuParent";
const std::string kQuit = "QuitConfirm";  // under the persistent root

class KeyGame : public GameDriver {
public:
    explicit KeyGame(const std::string& name) : GameDriver("qv-keys-", name) {}
    // No first-start tutorial over the opponent.
    void SkipTutorials() {
        for (int& shown : save().tutorialBoolIntList) shown = 1;
    }
    // A key press and the two frames that carry it out: the key reaches the
    // handler in the first, the press it makes lands in the second.
    void Key(qv::Key k, bool repeat = false) {
        engine().PushKey(k, repeat);
        Frames(2);
    }
    bool QuitShown() {
        for (const auto& c : engine().scenes().Persistent().children())
            if (c->name == DesktopKeys::kQuitName && !c->IsDestroyed() && c->ActiveInHierarchy()) return true;
        return false;
    }
    int Taps() { return save().totalTapCount; }
};

TEST(DesktopKeys, EscClosesAPopupOrDialogOnlyOnceItsDelayIsOver) {
    // Proves Back waits as a click does: before the delay the open thing stays
    // (and Esc does not fall through to the quit question), after it one Esc
    // closes it.
    struct Case {
        const char* what;
        std::function<void(Engine&)> open;
        std::string shown;  // open while this is active
        double delay;
    };
    const Case cases[] = {
        {"reincarnation", [](Engine&) { DialogPanel::s_dialogPanel->OpenTenseiPael(); }, kDialogs, 0.2},
        {"treasure", [](Engine&) { DialogPanel::s_dialogPanel->OpenHihouGetPanel(); }, kDialogs, 2.1},
        {"tutorial", [](Engine& e) { CreateTutorial(e, 0); }, "BattleCanvas/TutorialPrefab", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KeyGame g(std::string("delay-") + c.what);
        g.SkipTutorials();
        g.EnterBattle();
        c.open(g.engine());
        g.Frames(1);
        ASSERT_TRUE(g.Active(c.shown));

        g.Key(Key::Back);
        g.Seconds(c.delay * 0.5);
        g.Key(Key::Back);
        EXPECT_TRUE(g.Active(c.shown)) << "closed during its opening delay";
        EXPECT_FALSE(g.QuitShown());

        g.Seconds(c.delay * 0.5 + 0.1);
        g.Key(Key::Back);
        EXPECT_FALSE(g.Active(c.shown));
        EXPECT_FALSE(g.QuitShown());
    }
}

TEST(DesktopKeys, EscClosesTheTopmostFirstThenTheMenuUnderIt) {
    // A dialog over an open footer menu: the first Esc closes the dialog and
    // leaves the menu, the second closes the menu, the third asks to quit.
    KeyGame g("menu");
    g.SkipTutorials();
    g.EnterBattle();
    ASSERT_TRUE(g.Press("BattleCanvas/Footer/FooterBar/Tabs/Tab0/Button"));
    ASSERT_TRUE(g.Active(kMenu));
    DialogPanel::s_dialogPanel->OpenTenseiPael();
    g.Seconds(0.5);

    g.Key(Key::Back);
    EXPECT_FALSE(g.Active(kDialogs));
    EXPECT_TRUE(g.Active(kMenu));

    g.Key(Key::Back);
    g.Seconds(0.4);  // the menu folds away
    EXPECT_FALSE(g.Active(kMenu));
    EXPECT_FALSE(g.QuitShown());

    g.Key(Key::Back);
    EXPECT_TRUE(g.QuitShown());
}

TEST(DesktopKeys, EscWithNothingOpenAsksBeforeQuitting) {
    // Proves the question is asked, not answered: the game runs on behind it;
    // No, Esc and a click beside the card each close it; Yes ends the run.
    KeyGame g("quit");
    g.SkipTutorials();
    g.EnterBattle();
    ASSERT_EQ(DesktopKeys::TopmostClose(g.engine()), nullptr);

    g.Key(Key::Back);
    ASSERT_TRUE(g.QuitShown());
    EXPECT_EQ(g.Text(kQuit + "/Child/Text"), "Quit the game?");
    EXPECT_TRUE(g.game->Step(kDt));
    ASSERT_TRUE(g.Press(kQuit + "/Child/NoButton"));
    g.Frames(1);
    EXPECT_FALSE(g.QuitShown());

    g.Key(Key::Back);
    ASSERT_TRUE(g.QuitShown());
    g.Key(Key::Back);  // the card covers the background's centre: pressed beside it
    g.Frames(1);
    EXPECT_FALSE(g.QuitShown());

    g.Key(Key::Back);
    ASSERT_TRUE(g.QuitShown());
    g.TouchAt({450, 200});  // above the card
    g.Frames(1);
    EXPECT_FALSE(g.QuitShown());

    g.Key(Key::Back);
    ASSERT_TRUE(g.Press(kQuit + "/Child/YesButton"));
    EXPECT_TRUE(AppState::Current().quitRequested);
    EXPECT_FALSE(g.game->Step(kDt)) << "the frame loop goes on after yes";
}

TEST(DesktopKeys, SpaceTapsOncePerPressAndNeverThroughAPopup) {
    // Proves a repeat adds no tap, a held finger takes none, and an open
    // dialog or a popup over the opponent gets no tap (the tutorial, once its
    // background takes presses, would close under one).
    KeyGame g("space");
    g.SkipTutorials();
    g.EnterBattle();
    CreateTutorial(g.engine(), 0);
    g.Seconds(1.1);
    const int before = g.Taps();
    g.Key(Key::Confirm);
    EXPECT_EQ(g.Taps(), before);
    EXPECT_TRUE(g.Active("BattleCanvas/TutorialPrefab"));
    g.CloseTutorial();
    g.Frames(1);
    ASSERT_FALSE(g.Active("BattleCanvas/TutorialPrefab"));

    const int start = g.Taps();
    g.Key(Key::Confirm);
    EXPECT_EQ(g.Taps(), start + 1);
    for (int i = 0; i < 3; ++i) g.Key(Key::Confirm, true);
    EXPECT_EQ(g.Taps(), start + 1) << "key repeat tapped";
    g.Key(Key::Confirm);
    EXPECT_EQ(g.Taps(), start + 2);
    g.engine().PushTouch(Engine::TouchPhase::Down, {450, 100});  // held on the header
    g.Key(Key::Confirm);
    g.engine().PushTouch(Engine::TouchPhase::Up, {450, 100});
    g.Frames(1);
    EXPECT_EQ(g.Taps(), start + 2) << "tapped under a held finger";

    DialogPanel::s_dialogPanel->OpenTenseiPael();
    g.Seconds(0.5);
    g.Key(Key::Confirm);
    EXPECT_EQ(g.Taps(), start + 2);
    EXPECT_TRUE(g.Active(kDialogs));

    g.Key(Key::Back);
    ASSERT_FALSE(g.Active(kDialogs));
    g.Key(Key::Back);
    ASSERT_TRUE(g.QuitShown());
    g.Key(Key::Confirm);
    EXPECT_EQ(g.Taps(), start + 2) << "tapped through the quit question";
}

}  // namespace
}  // namespace qv::test
