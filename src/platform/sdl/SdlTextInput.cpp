/*
 * Switches SDL's text input on and off to follow the engine's focused field and turns SDL events
 * into the engine's text events. Sync compares the engine's field with the remembered one and
 * calls Start or Stop; Handle then uses active_, which those two set, to decide whether an event
 * reaches the engine. Sync has to run before a frame's events, or they are judged by the previous
 * focus.
 */
#include "platform/sdl/SdlTextInput.h"

#include <string>

#include "platform/Engine.h"
#include "platform/sdl/SdlHelpers.h"

namespace qv::sdl {

SdlTextInput::SdlTextInput(SDL_Window* window) : window_(window) {
#ifdef SDL_HINT_IME_SUPPORT_EXTENDED_TEXT
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
#endif
}

void SdlTextInput::Start(const Rect& rect) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // The field's rectangle is in design units, so it is scaled and shifted into the fitted area
    // of the window: with fit.x 100 and s 0.5, a field at x 40 lands at 100 + 20 = 120.
    const Rect fit = FitDesign(static_cast<float>(w), static_cast<float>(h));
    const float s = fit.w / kDesignWidth;
    SDL_Rect r{static_cast<int>(fit.x + rect.x * s), static_cast<int>(fit.y + rect.y * s),
               static_cast<int>(rect.w * s), static_cast<int>(rect.h * s)};
    SDL_SetTextInputRect(&r);
    // When input is already running, a call just moves the rectangle; this is how focus passes
    // from one field to another without a stop.
    if (!active_) SDL_StartTextInput();
    active_ = true;
}

void SdlTextInput::Stop() {
    if (active_) SDL_StopTextInput();
    active_ = false;
    focused_ = nullptr;
}

void SdlTextInput::Sync(Engine& engine) {
    Node* n = engine.FocusedInput();
    // A hidden or world-space node counts as no focus and ends a running input.
    if (n && n->ActiveInHierarchy() && !n->worldSpace) {
        if (n != focused_ || !active_) {
            Start(n->WorldRect());
            focused_ = n;
        }
    } else if (active_) {
        Stop();
    }
}

bool SdlTextInput::Handle(Engine& engine, const SDL_Event& e) {
    using K = TextInputEvent::Kind;
    switch (e.type) {
        case SDL_TEXTINPUT:
            if (active_) engine.PushTextInput({K::Commit, e.text.text});
            return true;
        case SDL_TEXTEDITING:
            if (active_) engine.PushTextInput({K::Editing, e.edit.text, e.edit.start});
            return true;
#if SDL_VERSION_ATLEAST(2, 0, 22)
        case SDL_TEXTEDITING_EXT:
            // A composition longer than the plain event holds; SDL hands over its copy.
            if (active_ && e.editExt.text) engine.PushTextInput({K::Editing, e.editExt.text, e.editExt.start});
            // Freed outside the active_ test, so the string is released even when no field takes
            // it.
            SDL_free(e.editExt.text);
            return true;
#endif
        case SDL_KEYDOWN: {
            if (!active_) return false;
            const SDL_Keycode key = e.key.keysym.sym;
            if (key == SDLK_BACKSPACE) {
                engine.PushTextInput({K::Backspace, {}});
                return true;
            }
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER) {
                engine.PushTextInput({K::Enter, {}});
                return true;
            }
            // The engine reads the clipboard through the device (SDL_GetClipboardText).
            if (key == SDLK_v && (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0) {
                engine.PushTextInput({K::Paste, {}});
                return true;
            }
            return false;
        }
        default: return false;
    }
}

}  // namespace qv::sdl
