#include "app/DesktopKeys.h"

#include <functional>
#include <vector>

#include "app/Autoplay.h"
#include "app/Session.h"
#include "battle/BattleUtil.h"
#include "battle/Popups.h"
#include "platform/Log.h"

namespace qv {

namespace {

bool Live(const Node& n) { return n.ActiveSelf() && !n.IsDestroyed(); }

bool IsCloseControl(const Node& n) { return n.button && (n.name == "CloseButton" || n.name == "CloseCross"); }

// A popup's or dialog's dimmed background: a press on it closes what lies
// over it. Some are named so; the others cover the whole screen.
bool IsBackdrop(const Node& n) {
    if (!n.button) return false;
    if (n.name == "Background" || n.name == "PanelBG") return true;
    const Rect r = n.WorldRect();
    return r.x <= 0 && r.y <= 0 && r.x + r.w >= kDesignWidth && r.y + r.h >= kDesignHeight;
}

// The topmost node of n's subtree that `match` takes, in the hit test's
// order: children over their parent, later siblings over earlier ones.
template <class Match> Node* TopmostIn(Node& n, const Match& match) {
    if (!Live(n)) return nullptr;
    for (auto it = n.children().rbegin(); it != n.children().rend(); ++it)
        if (Node* found = TopmostIn(**it, match)) return found;
    return match(n) ? &n : nullptr;
}

template <class Match> Node* TopmostDrawn(const Engine& engine, const Match& match) {
    const std::vector<Node*> list = engine.DrawList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if ((*it)->worldSpace) continue;  // the field map: no popup lives there
        if (Node* found = TopmostIn(**it, match)) return found;
    }
    return nullptr;
}

// The backdrop a close control stands on: the nearest one drawn before it
// among its own and its ancestors' siblings, or an ancestor that is one. The
// walk ends at the top-level node (top-level nodes draw by sort order, not
// by place among siblings).
Node* BackdropUnder(Node& control) {
    for (Node* child = &control; child->parent() && child->parent()->parent(); child = child->parent()) {
        Node& p = *child->parent();
        Node* below = nullptr;
        for (const auto& s : p.children()) {
            if (s.get() == child) break;
            if (Live(*s) && IsBackdrop(*s)) below = s.get();
        }
        if (below) return below;
        if (IsBackdrop(p)) return &p;
    }
    return nullptr;
}

bool Pressable(const Node* n) { return n && n->button && n->button->pressable; }

}  // namespace

void DesktopKeys::Attach(Engine& engine) {
    engine.scenes().Persistent().AddChild("DesktopKeys").AddComponent<DesktopKeys>();
}

Node* DesktopKeys::TopmostClose(const Engine& engine) {
    return TopmostDrawn(engine, [](const Node& n) { return IsCloseControl(n) || IsBackdrop(n); });
}

void DesktopKeys::Update(float) {
    for (const KeyPress& k : engine().keys()) {
        // A held key repeats: one press is one close, one tap.
        if (k.repeat) continue;
        switch (k.key) {
            case Key::Back: Back(); break;
            case Key::Confirm: Confirm(); break;
        }
    }
}

void DesktopKeys::Back() {
    Node* target = TopmostClose(engine());
    if (!target) {
        OpenQuitQuestion();
        return;
    }
    // Still opening: a click on it would be refused as well. The key is used
    // up all the same; it never reaches what lies under the popup.
    Node* backdrop = IsBackdrop(*target) ? target : BackdropUnder(*target);
    if (!Pressable(target) || (backdrop && !Pressable(backdrop))) return;
    PressWhereShown(*target);
}

void DesktopKeys::Confirm() {
    // A popup's background would take the tap and close it; a held mouse
    // button is the one finger already.
    if (engine().touch().down) return;
    if (TopmostDrawn(engine(), [](const Node& n) { return IsBackdrop(n); })) return;
    static const std::string tapArea = Autoplay::kTapArea, opponentSpot = Autoplay::kOpponent;
    Node* area = paths_.Find(engine(), tapArea);
    if (!area || !area->ActiveInHierarchy()) return;
    Node* opponent = paths_.Find(engine(), opponentSpot);
    const Vec2 at = (opponent ? opponent : area)->WorldRect().Center();
    engine().PushTouch(Engine::TouchPhase::Down, at);
    engine().PushTouch(Engine::TouchPhase::Up, at);
}

bool DesktopKeys::PressWhereShown(Node& n) {
    if (engine().Press(n)) return true;
    constexpr int kSteps = 9;  // odd: the centre is among the points
    const Rect r = n.WorldRect();
    for (int iy = 0; iy < kSteps; ++iy)
        for (int ix = 0; ix < kSteps; ++ix) {
            const Vec2 p{r.x + r.w * (ix + 0.5f) / kSteps, r.y + r.h * (iy + 0.5f) / kSteps};
            if (engine().HitTest(p) != &n) continue;
            engine().PushTouch(Engine::TouchPhase::Down, p);
            engine().PushTouch(Engine::TouchPhase::Up, p);
            return true;
        }
    return false;
}

void DesktopKeys::OpenQuitQuestion() {
    Node* q = InstantiateLocalized(engine(), kQuitLayout, engine().scenes().Persistent());
    if (!q) {
        Log::Warn("{} is missing; Esc has nothing to ask", kQuitLayout);
        return;
    }
    q->name = kQuitName;
    const auto bind = [q](const char* path, std::function<void()> fn) {
        if (Node* b = q->Find(path); b && b->button) b->button->onPress = std::move(fn);
        else Log::Warn("{} has no button {}", kQuitLayout, path);
    };
    // Yes: the quit the window's close takes, which saves on the way out.
    bind("Child/YesButton", [] { AppState::Current().quitRequested = true; });
    // The question's own node: an earlier one may still await the sweep under the same name.
    const auto close = [q] {
        q->Destroy();
        battle::PlaySE(1);
    };
    bind("Child/NoButton", close);
    bind("Background", close);
    battle::PlaySE(0);
}

}  // namespace qv
