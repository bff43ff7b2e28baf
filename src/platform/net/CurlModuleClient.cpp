// The game binary's side of the libcurl module: a stand-in client that loads
// the module when the first request is made (see CurlModule.h).
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "platform/Module.h"
#include "platform/net/CurlModule.h"

#ifndef QV_CURL_MODULE
#error "QV_CURL_MODULE names the module's file; the build defines it"
#endif

namespace qv {
namespace {

class CurlModuleClient final : public IHttpClient {
public:
    CurlModuleClient(long timeoutSeconds, std::string extraCaFile, std::string moduleFile)
        : timeout_(timeoutSeconds), extraCa_(std::move(extraCaFile)),
          module_(moduleFile.empty() ? QV_CURL_MODULE : std::move(moduleFile)) {}

    void Get(const std::string& url, HttpCallback done) override {
        if (IHttpClient* real = Real()) return real->Get(url, std::move(done));
        failed_.push_back(std::move(done));
    }

    void PostForm(const std::string& url, const FormFields& fields, HttpCallback done) override {
        if (IHttpClient* real = Real()) return real->PostForm(url, fields, std::move(done));
        failed_.push_back(std::move(done));
    }

    void Poll() override {
        if (real_) real_->Poll();
        if (failed_.empty()) return;
        // Taken out first: a callback may make the next request, which fails too.
        std::vector<HttpCallback> due = std::exchange(failed_, {});
        HttpResponse res;
        res.transportError = true;
        res.error = "no HTTP client: " + loadError_;
        for (auto& done : due)
            if (done) done(res);
    }

    size_t InFlight() const override { return (real_ ? real_->InFlight() : 0) + failed_.size(); }

private:
    IHttpClient* Real() {
        if (real_ || !loadError_.empty()) return real_.get();
        void* entry = LoadModuleEntry(module_, kCurlModuleEntry, loadError_);
        if (entry) {
            real_ = reinterpret_cast<CurlModuleEntry*>(entry)()->MakeClient(timeout_, std::move(extraCa_));
            if (!real_) loadError_ = "the module made no client";
        }
        if (!real_) Log::Error("http: requests fail, the game plays offline: {}", loadError_);
        return real_.get();
    }

    long timeout_;
    std::string extraCa_;
    std::string module_;
    std::unique_ptr<IHttpClient> real_;
    std::string loadError_;  // set once loading failed
    std::vector<HttpCallback> failed_;  // requests made without a client, ended by the next Poll()
};

}  // namespace

std::unique_ptr<IHttpClient> MakeCurlModuleClient(long timeoutSeconds, std::string extraCaFile,
                                                  std::string moduleFile) {
    return std::make_unique<CurlModuleClient>(timeoutSeconds, std::move(extraCaFile), std::move(moduleFile));
}

}  // namespace qv
