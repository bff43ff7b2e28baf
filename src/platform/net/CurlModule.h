#pragma once
// The libcurl client as a module beside the game binary, loaded at the first
// request: a run that never contacts a server never maps libcurl and the TLS
// stack under it. Like the SDL module it binds to the executable's engine
// code (platform/Module.h) and has one extern "C" entry point (CurlModuleEntry).
#include <memory>
#include <string>

#include "platform/Http.h"

namespace qv {

class ICurlModule {
public:
    virtual std::unique_ptr<IHttpClient> MakeClient(long timeoutSeconds, std::string extraCaFile) = 0;

protected:
    ~ICurlModule() = default;  // the module owns it for the whole process
};

inline constexpr const char* kCurlModuleEntry = "QvCurlModule";
using CurlModuleEntry = ICurlModule*();

// A client that behaves as MakeCurlHttpClient(timeoutSeconds, extraCaFile)
// (same timeouts, CA handling, Poll() and InFlight()) and loads the module on
// its first request. When the module cannot be loaded, that is logged once
// and every request ends as a transport failure, delivered by the next Poll()
// and counted by InFlight() until then; the game goes on offline. Never
// loads anything before a request. moduleFile: a path or a bare name (see
// LoadModuleEntry); empty: the module built beside the game binary.
std::unique_ptr<IHttpClient> MakeCurlModuleClient(long timeoutSeconds = 10, std::string extraCaFile = {},
                                                  std::string moduleFile = {});

}  // namespace qv
