// SDL events as the engine's touch, wheel, typed text and lifecycle.
#include <SDL.h>

#include <cstring>
#include <vector>

#include "SdlFixture.h"

namespace qv::test {
namespace {

void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
    }
    Push(e);
}
void Click(int x, int y, Uint32 which = 0) {
    Mouse(SDL_MOUSEBUTTONDOWN, x, y, which);
    Mouse(SDL_MOUSEBUTTONUP, x, y, which);
}
void Wheel(float notches, int x, int y, Uint32 which = 0, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.which = which;
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.preciseY = notches;
    e.wheel.direction = direction;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    Push(e);
}
void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    Push(e);
}
void Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    Push(e);
}
void Typed(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    Push(e);
}
void WindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    Push(e);
}

class SdlInput : public SdlFixture {
protected:
    // A 900 x 800 window: the design screen shows 450 x 800 at x = 225, half size.
    void SetUp() override {
        SdlFixture::SetUp();
        if (IsSkipped()) return;
        Boot(900, 800);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        Node& button = Canvas().AddChild("Button");
        button.size = {300, 200};
        button.button = ButtonWidget{true, [this] { ++presses; }};
        Node& name = Canvas().AddChild("Name");
        name.pos = {0, 400};
        name.size = {600, 100};
        name.input = TextInputWidget{};
        name.input->maxLength = 8;
        name.input->onEndEdit = [this](const std::string& s) { committed.push_back(s); };
    }
    bool Step() {
        const bool go = backend->PumpEvents(*engine);
        Frame();
        return go;
    }
    int presses = 0;
    std::vector<std::string> committed;
};

TEST_F(SdlInput, MouseAndFirstFingerPressThroughTheLetterbox) {
    Click(300, 50);  // design (150, 100): on the button
    Step();
    EXPECT_EQ(presses, 1);
    Click(100, 50);  // on the black bar left of the screen
    Step();
    EXPECT_EQ(presses, 1);
    // Fingers are 0..1 of the window; only the first one counts.
    Finger(SDL_FINGERDOWN, 1, 300.0f / 900, 50.0f / 800);
    Finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f);
    Finger(SDL_FINGERUP, 2, 0.9f, 0.9f);
    Finger(SDL_FINGERUP, 1, 300.0f / 900, 50.0f / 800);
    Step();
    EXPECT_EQ(presses, 2);
    // The mouse copies SDL makes of touches are not a second touch.
    Click(300, 50, SDL_TOUCH_MOUSEID);
    Step();
    EXPECT_EQ(presses, 2);
    // A drag moves the touch and, ending off the button, presses nothing.
    Mouse(SDL_MOUSEBUTTONDOWN, 300, 50);
    Mouse(SDL_MOUSEMOTION, 400, 300);
    Step();
    EXPECT_TRUE(engine->touch().down);
    EXPECT_EQ(engine->touch().position, (Vec2{350, 600}));
    Mouse(SDL_MOUSEBUTTONUP, 400, 300);
    Step();
    EXPECT_FALSE(engine->touch().down);
    EXPECT_EQ(presses, 2);
}

TEST_F(SdlInput, TheWheelTurnsWhatIsUnderThePointer) {
    struct Taker : WheelComponent {
        std::vector<float> turns;
        bool TakesWheel() const override { return true; }
        void OnWheel(float notches) override { turns.push_back(notches); }
    };
    auto& taker = engine->Find("Canvas/Button")->AddComponent<Taker>();
    Wheel(1, 300, 50);  // design (150, 100): over the button
    Wheel(0.5f, 300, 50);  // a touchpad's part of a notch
    Wheel(2, 300, 50, 0, SDL_MOUSEWHEEL_FLIPPED);  // the wheel's direction is flipped: the other way
    Wheel(1, 300, 50, SDL_TOUCH_MOUSEID);  // a touch's copy
    Wheel(1, 300, 350);  // design (150, 700): beside the button
    Step();
    EXPECT_EQ(taker.turns, (std::vector<float>{1, 0.5f, -2}));
}

TEST_F(SdlInput, TypingGoesToTheFocusedInputOnly) {
    Typed("x");  // nothing focused: SDL's text input is off and this is dropped
    Step();
    EXPECT_FALSE(SDL_IsTextInputActive());
    ASSERT_TRUE(engine->Press("Canvas/Name"));
    Step();  // the press focuses the input
    Typed("ab");
    Typed("\xC3\xA7");  // ç
    Key(SDLK_BACKSPACE);
    Typed("日");
    Step();
    EXPECT_TRUE(SDL_IsTextInputActive());
    Node* name = engine->Find("Canvas/Name");
    EXPECT_EQ(name->input->text, "ab日");
    Key(SDLK_BACKSPACE);  // takes a whole character off the input itself
    Step();
    EXPECT_EQ(name->input->text, "ab");
    Typed("c");
    Key(SDLK_RETURN);
    Step();
    EXPECT_EQ(committed, (std::vector<std::string>{"abc"}));
    EXPECT_FALSE(name->input->focused);
    Step();
    EXPECT_FALSE(SDL_IsTextInputActive());
    Typed("z");
    Step();
    EXPECT_EQ(name->input->text, "abc");
}

TEST_F(SdlInput, FocusAndMinimisePauseAndQuitEndsThePump) {
    struct Case {
        SDL_WindowEventID event;
        bool paused;
    } cases[] = {{SDL_WINDOWEVENT_FOCUS_LOST, true},
                 {SDL_WINDOWEVENT_FOCUS_GAINED, false},
                 {SDL_WINDOWEVENT_MINIMIZED, true},
                 {SDL_WINDOWEVENT_RESTORED, false}};
    for (const Case& c : cases) {
        WindowEvent(c.event);
        EXPECT_TRUE(Step());
        EXPECT_EQ(engine->Paused(), c.paused) << static_cast<int>(c.event);
    }
    // A touch held while the window loses focus is lifted, without pressing.
    Mouse(SDL_MOUSEBUTTONDOWN, 300, 50);
    Step();
    EXPECT_TRUE(engine->touch().down);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Step();
    EXPECT_FALSE(engine->touch().down);
    EXPECT_EQ(presses, 0);

    // Esc is the game's Back key (the game asks before it quits): the pump goes on.
    Key(SDLK_ESCAPE);
    EXPECT_TRUE(Step());
}

TEST_F(SdlInput, EscSpaceAndEnterAreTheGamesKeysUnlessTyping) {
    const auto keys = [this] {
        std::vector<std::pair<qv::Key, bool>> out;
        for (const KeyPress& k : engine->keys()) out.emplace_back(k.key, k.repeat);
        return out;
    };
    using List = std::vector<std::pair<qv::Key, bool>>;
    Key(SDLK_ESCAPE);
    Key(SDLK_SPACE);
    SDL_Event held{};
    held.type = SDL_KEYDOWN;
    held.key.state = SDL_PRESSED;
    held.key.repeat = 1;
    held.key.keysym.sym = SDLK_RETURN;
    Push(held);
    Key(SDLK_a);
    EXPECT_TRUE(Step());
    EXPECT_EQ(keys(), (List{{qv::Key::Back, false}, {qv::Key::Confirm, false}, {qv::Key::Confirm, true}}));

    // While an input is focused, Space is typed and Enter ends the editing.
    ASSERT_TRUE(engine->Press("Canvas/Name"));
    Step();  // the press focuses the input
    Key(SDLK_SPACE);
    Key(SDLK_RETURN);
    Step();
    EXPECT_EQ(keys(), List{});
    EXPECT_EQ(committed.size(), 1u);
}

TEST_F(SdlInput, WindowCloseEndsThePump) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
    EXPECT_FALSE(backend->PumpEvents(*engine));
}

}  // namespace
}  // namespace qv::test
