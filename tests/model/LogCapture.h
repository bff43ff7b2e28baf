#pragma once
// Collects the log lines written while it lives.
#include <string>
#include <vector>

#include "platform/Log.h"

namespace qv::test {

class LogCapture {
public:
    LogCapture() {
        Log::SetSink([this](LogLevel level, std::string_view line) {
            if (level != LogLevel::Info) lines.emplace_back(line);
        });
    }
    ~LogCapture() { Log::SetSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;  // warnings and errors
};

}  // namespace qv::test
