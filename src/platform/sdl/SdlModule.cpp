// The entry point of the SDL backend's module (see SdlModule.h).
#include "platform/sdl/SdlModule.h"

#include <type_traits>

namespace qv {
namespace {

class SdlModule final : public ISdlModule {
public:
    std::string NoDisplayReason() override { return SdlNoDisplayReason(); }
    std::optional<WindowGeometry> ReadWindowGeometry(IPreferenceStore& store) override {
        // Qualified with qv:: because the member's own name hides the free function here, and the
        // bare call would recurse without end.
        return qv::ReadWindowGeometry(store);
    }
    std::unique_ptr<IWindowBackend> CreateBackend(const SdlOptions& options) override {
        return SdlBackend::Create(options);
    }
};

}  // namespace
}  // namespace qv

extern "C" qv::ISdlModule* QvSdlModule() {
    // Built on the first call; every call hands out this one object, which callers must not
    // delete.
    static qv::SdlModule module;
    return &module;
}

static_assert(std::is_same_v<decltype(QvSdlModule), qv::SdlModuleEntry>, "the loader calls the entry as this");
