#pragma once
// Typing into a single-line text input. A backend turns the system's keyboard
// and input method into TextInputEvents and pushes them into the engine
// (Engine::PushTextInput), which hands them, in order, to the focused input
// (TextInputWidget of Node.h). While an input is focused the backend keeps its
// system text input started (ITextInput), so that an input method can compose
// Japanese, Chinese or Korean text: the composition is shown in the field,
// marked, and becomes part of the text only when the method commits it.
#include <string>

#include "platform/Math.h"

namespace qv {

struct TextInputWidget;

struct TextInputEvent {
    enum class Kind {
        Commit,     // text: typed or committed by the input method (UTF-8)
        Editing,    // text: the composition now ("" ends it); cursor: its caret
        Backspace,  // removes the last character (not while composing)
        Enter,      // ends editing (not while composing: the method takes it)
        Paste,      // the device's clipboard text, taken as typed
    };
    Kind kind = Kind::Commit;
    std::string text;
    int cursor = 0;  // code points into the composition
};

// The system side of text input, as a backend provides it.
class ITextInput {
public:
    virtual ~ITextInput() = default;
    // Starts the system's text input (an on-screen keyboard, the input
    // method) for a field drawn at rect (design pixels), where the method
    // places its candidate list. Starting again moves it.
    virtual void Start(const Rect& rect) = 0;
    // Stops it; a composition under way is dropped by the system.
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
};

// Applies one event to an input. Committed text keeps only well-formed
// characters that are not control characters and that the input's `accepts`
// takes, up to its maxLength in code points; the rest is dropped. Paste
// carries its text in `text` (the engine reads the clipboard). Returns true
// when the event ends editing (Enter). Changes only `in`'s text and
// composition; never calls its onEndEdit.
bool ApplyTextInput(TextInputWidget& in, const TextInputEvent& e);

// Where the composition's caret is, in bytes into in.composition.
std::size_t CompositionCaretBytes(const TextInputWidget& in);

}  // namespace qv
