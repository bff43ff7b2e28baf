#pragma once
// The SDL backend as a module beside the game binary, which loads it for a
// windowed run only: a headless run never maps SDL and the libraries under it.
// The module's one extern "C" entry point (SdlModuleEntry) hands out this
// table; the module carries no engine code of its own but binds to the
// executable's (platform/Module.h), so the engine and its state exist once.
#include <memory>
#include <optional>
#include <string>

#include "platform/Prefs.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlWindowPrefs.h"

namespace qv {

class ISdlModule {
public:
    virtual std::string NoDisplayReason() = 0;  // SdlNoDisplayReason()
    virtual std::optional<WindowGeometry> ReadWindowGeometry(IPreferenceStore& store) = 0;
    virtual std::unique_ptr<IWindowBackend> CreateBackend(const SdlOptions& options) = 0;  // SdlBackend::Create

protected:
    ~ISdlModule() = default;  // the module owns it for the whole process
};

inline constexpr const char* kSdlModuleEntry = "QvSdlModule";
using SdlModuleEntry = ISdlModule*();

}  // namespace qv
