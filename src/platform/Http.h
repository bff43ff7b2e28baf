#pragma once
// The HTTP client. Requests never block: the answer arrives through the
// callback from Poll(), which the frame loop calls once per frame on the main
// thread. Certificates are verified; there is no switch to turn that off.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv {

struct HttpResponse {
    bool transportError = false;  // no answer at all (refused, timed out, TLS failure)
    std::string error;            // why, when transportError or status >= 400
    long status = 0;
    std::string body;
};

using FormFields = std::vector<std::pair<std::string, std::string>>;
using HttpCallback = std::function<void(const HttpResponse&)>;

class IHttpClient {
public:
    virtual ~IHttpClient() = default;
    virtual void Get(const std::string& url, HttpCallback done) = 0;
    // Posts application/x-www-form-urlencoded; fields are percent-encoded here.
    virtual void PostForm(const std::string& url, const FormFields& fields, HttpCallback done) = 0;
    // Delivers finished requests. Called once per frame.
    virtual void Poll() = 0;
    virtual size_t InFlight() const = 0;
};

// Percent-encodes for a query string or form body (RFC 3986 unreserved kept).
std::string UrlEncode(const std::string& s);
std::string EncodeForm(const FormFields& fields);

// Builds the libcurl client (platform/net). Used by both backends: the headless
// one points it at a real local server in end-to-end tests. A request that has
// not finished after timeoutSeconds ends as a transport failure. extraCaFile
// (PEM) is trusted beside the system's certificates, for a local HTTPS server.
std::unique_ptr<IHttpClient> MakeCurlHttpClient(long timeoutSeconds = 10, std::string extraCaFile = {});

}  // namespace qv
