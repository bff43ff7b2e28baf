// The libcurl HTTP client: one multi handle, driven by Poll() once per frame
// on the main thread; no thread of its own. Every request ends: a server
// that never answers is cut off after the timeout as a transport failure.
#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/CurlHttpClient.h"
#include "platform/Log.h"

namespace qv {
namespace {

// A misbehaving server cannot make the game hold an endless body.
constexpr std::size_t kMaxBody = 8u << 20;

// The state of one request. libcurl keeps raw pointers to this object, its error buffer and
// postData, so it lives on the heap and must not move or die while the easy handle is in use. It
// does not free easy itself; Poll or the client's destructor does.
struct Transfer {
    CURL* easy = nullptr;
    std::string body;
    std::string postData;
    HttpCallback done;
    char error[CURL_ERROR_SIZE] = {};
};

// libcurl calls this for each piece of the body as it arrives. Returning anything but the number
// of bytes offered aborts the transfer.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // The limit is 8 * 1048576 = 8388608 bytes: a body of exactly that size passes, and the piece
    // that would exceed it is refused whole.
    if (t->body.size() + n > kMaxBody) return 0;  // ends the transfer with CURLE_WRITE_ERROR
    t->body.append(data, n);
    return n;
}

// Start configures a request and puts it in transfers_, Poll moves the data and takes finished
// ones out. No network progress is made between polls, so a slow frame also delays the transfers.
class CurlHttpClient final : public IHttpClient {
public:
    // A zero or negative timeout becomes 10 seconds; passed on to libcurl, 0 would mean no limit
    // on the whole transfer.
    CurlHttpClient(long timeoutSeconds, std::string extraCaFile)
        : timeout_(timeoutSeconds > 0 ? timeoutSeconds : 10), extraCa_(std::move(extraCaFile)) {
        static std::once_flag once;
        // The global setup is shared by the process, so it runs once however many clients are
        // made.
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
    }

    ~CurlHttpClient() override {
        // Easy handles leave the multi handle before either is cleaned up, the order libcurl
        // requires. Callbacks of requests still running are not called.
        for (auto& [easy, t] : transfers_) {
            curl_multi_remove_handle(multi_, easy);
            curl_easy_cleanup(easy);
        }
        curl_multi_cleanup(multi_);
    }

    void Get(const std::string& url, HttpCallback done) override { Start(url, nullptr, std::move(done)); }

    void PostForm(const std::string& url, const FormFields& fields, HttpCallback done) override {
        const std::string body = EncodeForm(fields);
        // The pointer to the local body is good only during this call; Start copies the text into
        // the Transfer.
        Start(url, &body, std::move(done));
    }

    void Poll() override {
        if (transfers_.empty()) return;
        int running = 0;
        // Does what can be done without waiting for the network, so the frame is not held up.
        curl_multi_perform(multi_, &running);
        // Callbacks run after the bookkeeping: one may start a new request.
        std::vector<std::pair<std::unique_ptr<Transfer>, HttpResponse>> finished;
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = transfers_.find(msg->easy_handle);
            if (it == transfers_.end()) continue;
            // Ownership leaves the map before the entry is erased, keeping the error buffer and
            // callback alive until the callbacks have run. InFlight() no longer counts the request
            // by then.
            std::unique_ptr<Transfer> t = std::move(it->second);
            transfers_.erase(it);
            HttpResponse res;
            // Copied out now because msg becomes invalid once its handle is removed from the multi
            // handle.
            const CURLcode code = msg->data.result;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &res.status);
            if (code != CURLE_OK) {
                res.transportError = true;
                res.error = t->error[0] ? t->error : curl_easy_strerror(code);
                // Headers may have arrived before the failure: a 200 reply whose body passes
                // kMaxBody still ends with status 0 and a transport error.
                res.status = 0;
            } else {
                res.body = std::move(t->body);
                // A 404 is an answer, not a transport failure: the body is kept and error reads
                // "HTTP 404".
                if (res.status >= 400) res.error = "HTTP " + std::to_string(res.status);
            }
            curl_multi_remove_handle(multi_, t->easy);
            curl_easy_cleanup(t->easy);
            t->easy = nullptr;
            finished.emplace_back(std::move(t), std::move(res));
        }
        for (auto& [t, res] : finished) {
            if (t->done) t->done(res);
        }
    }

    size_t InFlight() const override { return transfers_.size(); }

private:
    // A null postBody makes a GET. Options are set before the handle joins the multi handle, and
    // done waits for a later Poll.
    void Start(const std::string& url, const std::string* postBody, HttpCallback done) {
        auto t = std::make_unique<Transfer>();
        t->done = std::move(done);
        CURL* easy = curl_easy_init();
        t->easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        // Other schemes, such as file:, are refused by libcurl.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, timeout_);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, timeout_);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!extraCa_.empty()) {
            // The extra file is trusted beside the system's certificates, not
            // instead of them.
            curl_easy_setopt(easy, CURLOPT_CAINFO, extraCa_.c_str());
            curl_easy_setopt(easy, CURLOPT_CAPATH, SystemCaPath(easy).c_str());
        }
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
        if (postBody) {
            t->postData = *postBody;
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // libcurl does not copy this buffer, so it must point at the Transfer's own string,
            // filled beforehand and left unchanged until the transfer ends.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t->postData.c_str());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->postData.size()));
        }
        if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
            Log::Warn("http: cannot start a request");
            curl_easy_cleanup(easy);
            return;
        }
        // Keyed by the easy handle because that is what libcurl's completion message carries back
        // to Poll.
        transfers_.emplace(easy, std::move(t));
    }

    // Asks libcurl for its built-in certificate directory, falls back to a common Linux path when
    // there is none, and remembers the result for later requests.
    const std::string& SystemCaPath(CURL* easy) {
        if (systemCaPath_.empty()) {
            char* path = nullptr;
            if (curl_easy_getinfo(easy, CURLINFO_CAPATH, &path) == CURLE_OK && path) systemCaPath_ = path;
            if (systemCaPath_.empty()) systemCaPath_ = "/etc/ssl/certs";
        }
        return systemCaPath_;
    }

    long timeout_;
    std::string extraCa_;
    std::string systemCaPath_;
    CURLM* multi_ = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace

std::unique_ptr<IHttpClient> MakeCurlHttpClient(long timeoutSeconds, std::string extraCaFile) {
    return std::make_unique<CurlHttpClient>(timeoutSeconds, std::move(extraCaFile));
}

}  // namespace qv
