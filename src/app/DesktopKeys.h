#pragma once
// What a desktop player expects of the keyboard (Engine::keys()):
//
// Back (Esc) does what the topmost visible close control does: of a popup
// (its dimmed "Background"), of a dialog ("CloseButton", "CloseCross", the
// host's "PanelBG"), of the open footer menu or the title's privacy panel.
// Whatever the screen, the control is found by the same rule: the topmost
// active node, in draw order, that is a close control (a button named
// CloseButton or CloseCross) or a backdrop (a button named Background or
// PanelBG, or one that covers the whole screen). It is pressed through the
// engine's touch path, so the rules of a click apply; while it refuses
// presses, or while the backdrop under a close control still does (a dialog
// in its opening delay), Back does nothing. With nothing open, Back asks
// whether to quit ("Effect/QuitConfirm"): yes ends the run through the
// game's quit path (AppState::quitRequested), no, Back or a press beside the
// question closes it.
//
// Confirm (Space, Enter) taps the opponent's spot once per key press, as a
// finger would (a key repeat adds none), while no backdrop shows (no popup,
// dialog or quit question is open) and no touch is held; whatever covers the
// spot then (the PvP fight's panel) takes the tap, as it would a click.
//
// Attached once to the persistent root by Game::Boot; headless runs never
// push keys, so there it only looks at an empty list each frame.
#include <string>

#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/PathCache.h"

namespace qv {

class DesktopKeys : public Component {
public:
    static constexpr const char* kQuitLayout = "Effect/QuitConfirm";
    static constexpr const char* kQuitName = "QuitConfirm";  // its node under the persistent root

    // Adds the keys' handler to the engine's persistent root.
    static void Attach(Engine& engine);

    // The node Back would press now, or nullptr when nothing is open. Looks
    // only; changes nothing.
    static Node* TopmostClose(const Engine& engine);

    void Update(float dt) override;

private:
    void Back();
    void Confirm();
    void OpenQuitQuestion();
    // A press on n where it shows: at its centre, else at the first point of
    // it that nothing covers (a dialog's card over its background). False
    // when nothing of it can be pressed.
    bool PressWhereShown(Node& n);

    PathCache paths_;
};

}  // namespace qv
