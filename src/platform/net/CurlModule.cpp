// The entry point of the libcurl client's module (see CurlModule.h).
#include "platform/net/CurlModule.h"

#include <type_traits>

#include "platform/net/CurlHttpClient.h"

namespace qv {
namespace {

class CurlModule final : public ICurlModule {
public:
    std::unique_ptr<IHttpClient> MakeClient(long timeoutSeconds, std::string extraCaFile) override {
        return MakeCurlHttpClient(timeoutSeconds, std::move(extraCaFile));
    }
};

}  // namespace
}  // namespace qv

extern "C" qv::ICurlModule* QvCurlModule() {
    static qv::CurlModule module;
    return &module;
}

static_assert(std::is_same_v<decltype(QvCurlModule), qv::CurlModuleEntry>, "the loader calls the entry as this");
