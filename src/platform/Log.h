#pragma once
// The debug log. Diagnostic lines only: nothing a player sees goes through here,
// and no secret (user id, key, password) may ever be passed to it. Any thread
// may write; lines never interleave. A sink must not write to the log itself.
#include <fmt/format.h>

#include <functional>
#include <string_view>

namespace qv {

enum class LogLevel { Info, Warn, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    // Replaces the sink for the whole process; an empty sink restores stderr.
    static void SetSink(Sink sink);
    static void Write(LogLevel level, std::string_view line);

    template <class... A> static void Info(fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A> static void Warn(fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Warn, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A> static void Error(fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
    }
};

}  // namespace qv
