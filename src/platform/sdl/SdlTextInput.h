#pragma once
// The system text input on SDL: started while the engine has a focused input,
// with the input method's candidate list placed at the field; typed and
// composed text, Backspace, Enter and Ctrl+V (paste) turned into the engine's
// text-input events (platform/TextInput.h).
#include <SDL.h>

#include "platform/TextInput.h"

namespace qv {
class Engine;
}

namespace qv::sdl {

class SdlTextInput final : public ITextInput {
public:
    // Asks SDL for whole long compositions (SDL_TEXTEDITING_EXT).
    explicit SdlTextInput(SDL_Window* window);

    void Start(const Rect& rect) override;
    void Stop() override;
    bool Active() const override { return active_; }

    // Starts or stops the system's text input to match the engine's focused
    // input (once a frame, before the events are read).
    void Sync(Engine& engine);
    // Pushes the event into the engine when it is text input; true when it
    // was (it then means nothing else). Keys other than Backspace, Enter and
    // Ctrl+V, and everything while no input is focused, are left alone.
    bool Handle(Engine& engine, const SDL_Event& e);

private:
    SDL_Window* window_;
    bool active_ = false;
    const void* focused_ = nullptr;  // the node the text input was started for
};

}  // namespace qv::sdl
