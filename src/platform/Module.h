#pragma once
// Modules: parts of the game built as shared objects beside the executable
// and loaded only by the runs that need them (the window and its libraries,
// the HTTP client and its TLS stack), so that a run without them never maps
// their libraries. A module resolves the engine's symbols against the
// executable, which exports them: the engine and its state exist once.
#include <filesystem>
#include <string>

namespace qv {

// The folder of the running executable; empty (logged) when it cannot be told.
std::filesystem::path ExecutableDir();

// Loads the module `file` (a bare name: from the executable's folder; a path:
// as given) and returns the address of its extern "C" symbol `entry`. On
// failure returns nullptr and sets `error` to one line naming the file and
// the loader's reason, for the caller to log. All of the module's symbols
// are bound at once, so a missing one fails here rather than later. A loaded
// module stays loaded until the process ends: what it made may live that long.
void* LoadModuleEntry(const std::string& file, const char* entry, std::string& error);

}  // namespace qv
