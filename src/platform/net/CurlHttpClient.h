#pragma once
// The libcurl HTTP client (target qv_http_curl). Used by both backends: the
// headless one points it at a real local server in end-to-end tests. Only the
// composition root creates one and lends it to the game.
#include <memory>
#include <string>

#include "platform/Http.h"

namespace qv {

// A request that has not finished after timeoutSeconds ends as a transport
// failure. extraCaFile (PEM) is trusted beside the system's certificates, for
// a local HTTPS server.
std::unique_ptr<IHttpClient> MakeCurlHttpClient(long timeoutSeconds = 10, std::string extraCaFile = {});

}  // namespace qv
