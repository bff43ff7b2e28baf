#pragma once
// The HTTP client. Requests never block: the answer arrives through the
// callback from Poll(), which the frame loop calls once per frame on the main
// thread. Certificates are verified; there is no switch to turn that off.
#include <functional>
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

}  // namespace qv
