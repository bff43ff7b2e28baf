#include "platform/Log.h"

#include <cstdio>
#include <mutex>

namespace qv {
namespace {
Log::Sink& CurrentSink() {
    static Log::Sink sink;
    return sink;
}
// The preference store's writer thread logs too: one line at a time, and
// never while the sink is being replaced.
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warn: return "warn";
        case LogLevel::Error: return "error";
    }
    return "?";
}
}  // namespace

void Log::SetSink(Sink sink) {
    std::lock_guard lock(SinkMutex());
    CurrentSink() = std::move(sink);
}

void Log::Write(LogLevel level, std::string_view line) {
    std::lock_guard lock(SinkMutex());
    if (const auto& sink = CurrentSink()) {
        sink(level, line);
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(line.size()), line.data());
}

}  // namespace qv
