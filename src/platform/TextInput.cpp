#include "platform/TextInput.h"

#include <algorithm>

#include "platform/Node.h"
#include "platform/Utf8.h"

namespace qv {

namespace {
bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// Appends what in keeps of t. The text is counted once and the count kept, so
// a long paste costs its length, not its square.
void AppendKept(TextInputWidget& in, const std::string& t) {
    const auto limit = static_cast<std::size_t>(std::max(0, in.maxLength));
    std::size_t points = utf8::Count(in.text);
    for (std::size_t i = 0; i < t.size() && points < limit;) {
        const std::size_t at = i;
        const char32_t cp = utf8::Decode(t, i);
        if (cp == utf8::kInvalid || IsControl(cp)) continue;
        if (in.accepts && !in.accepts(cp)) continue;
        in.text.append(t, at, i - at);
        ++points;
    }
}
}  // namespace

bool ApplyTextInput(TextInputWidget& in, const TextInputEvent& e) {
    using K = TextInputEvent::Kind;
    switch (e.kind) {
        case K::Commit:
            // A commit ends the composition it came from.
            in.composition.clear();
            in.compositionCursor = 0;
            AppendKept(in, e.text);
            return false;
        case K::Paste:
            AppendKept(in, e.text);
            return false;
        case K::Editing:
            // Shown only: not limited nor filtered until the method commits it.
            in.composition = utf8::Valid(e.text) ? e.text : std::string();
            in.compositionCursor = std::clamp(e.cursor, 0, static_cast<int>(utf8::Count(in.composition)));
            return false;
        case K::Backspace:
            // While composing, the input method edits its own text.
            if (in.composition.empty()) utf8::PopBack(in.text);
            return false;
        case K::Enter:
            return in.composition.empty();
    }
    return false;
}

std::size_t CompositionCaretBytes(const TextInputWidget& in) {
    std::size_t i = 0;
    for (int k = 0; k < in.compositionCursor && i < in.composition.size(); ++k) utf8::Decode(in.composition, i);
    return i;
}

}  // namespace qv
