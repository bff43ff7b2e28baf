#include "GameServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <ctime>
#include <mutex>
#include <random>
#include <thread>

#include "RateLimiter.h"
#include "Wire.h"
#include "online/Protocol.h"
#include "platform/Log.h"

namespace qv::server {
namespace {

namespace proto = qv::protocol;

constexpr const char* kJson = "application/json";
constexpr const char* kText = "text/plain";

void Reply(httplib::Response& res, int status, const std::string& body, const char* type = kText) {
    res.status = status;
    res.set_content(body, type);
}

std::int64_t SystemSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::uint64_t RandomPick() {
    thread_local std::mt19937_64 gen{std::random_device{}()};
    return gen();
}

// Who sent the request: the peer, or behind the trusted balancer the last
// address it appended to X-Forwarded-For (earlier entries are the client's
// own claims). A header without a usable entry counts as the balancer itself.
std::string SourceAddress(const httplib::Request& req, const std::string& trustedProxy) {
    if (trustedProxy.empty() || req.remote_addr != trustedProxy || !req.has_header("X-Forwarded-For"))
        return req.remote_addr;
    std::string list;
    const size_t n = req.get_header_value_count("X-Forwarded-For");
    for (size_t i = 0; i < n; ++i) list += (i ? "," : "") + req.get_header_value("X-Forwarded-For", i);
    const size_t comma = list.rfind(',');
    std::string last = list.substr(comma == std::string::npos ? 0 : comma + 1);
    const auto first = last.find_first_not_of(" \t"), end = last.find_last_not_of(" \t");
    if (first == std::string::npos) return req.remote_addr;
    last = last.substr(first, end - first + 1);
    if (last.size() > 45 || last.find_first_not_of("0123456789abcdefABCDEF.:") != std::string::npos) return req.remote_addr;
    return last;
}

// The one value of a query name, or nullptr when absent or given twice.
const std::string* QueryValue(const httplib::Request& req, const char* name) {
    const auto range = req.params.equal_range(name);
    if (range.first == range.second || std::next(range.first) != range.second) return nullptr;
    return &range.first->second;
}

}  // namespace

struct GameServer::Impl {
    IStore& store;
    Clock clock;
    RateLimiter limiter;
    std::unique_ptr<httplib::Server> http;

    std::mutex rankingMutex;
    std::int64_t rankingSecond = -1;
    std::uint64_t rankingGeneration = 0;
    std::string rankingBody;

    Impl(IStore& s, Clock c, double rate) : store(s), clock(std::move(c)), limiter(rate) {}

    void MyData(const httplib::Request& req, httplib::Response& res) {
        const std::string* uid = QueryValue(req, "uid");
        if (!uid || !proto::IsIdShape(*uid)) return Reply(res, 400, "bad uid");
        const std::int64_t now = clock();
        std::string body;
        if (auto own = store.FindOwner(*uid)) {
            body = "[";
            AppendRecord(body, *own, View::Owner, now, *uid);
            body += "]";
        } else if (auto other = store.FindByAlias(*uid)) {
            body = "[";
            AppendRecord(body, *other, View::Target, now);
            body += "]";
        } else {
            body = proto::kNullBody;
        }
        Reply(res, 200, body, kJson);
    }

    void TaisenData(const httplib::Request& req, httplib::Response& res) {
        const std::string* are = QueryValue(req, "are");
        const auto n = are ? ParseInt(*are, 0, proto::kInt32Max) : std::nullopt;
        if (!n) return Reply(res, 400, "bad are");
        const std::int64_t tensei = *n - 5;
        auto rows = store.Near(tensei, proto::kOpponentListSize, RandomPick());
        for (int i = 1; rows.size() < static_cast<std::size_t>(proto::kOpponentListSize); ++i)
            rows.push_back(PracticeOpponent(i, std::max<std::int64_t>(tensei, 0)));
        Reply(res, 200, RecordArray(rows, View::Listed, clock()), kJson);
    }

    // The same body for every asker within one second, until a write of this
    // process changes the data: the ranking is the most expensive read and
    // the most often repeated one.
    void RankingData(httplib::Response& res) {
        const std::int64_t now = clock();
        std::lock_guard lock(rankingMutex);
        const std::uint64_t generation = store.WriteGeneration();
        if (now != rankingSecond || generation != rankingGeneration) {
            rankingBody = RecordArray(store.Ranking(proto::kRankingSize), View::Listed, now);
            rankingSecond = now;
            rankingGeneration = generation;
        }
        Reply(res, 200, rankingBody, kJson);
    }

    void MyRanking(const httplib::Request& req, httplib::Response& res) {
        const std::string* are = QueryValue(req, "are");
        const auto n = are ? ParseInt(*are, 0, proto::kInt32Max) : std::nullopt;
        if (!n) return Reply(res, 400, "bad are");
        Reply(res, 200, std::to_string(store.CountAbove(*n)), kText);
    }

    void UserDataPost(const httplib::Request& req, httplib::Response& res) {
        const auto form = ParseForm(req.body);
        if (!form) return Reply(res, 400, "bad form");
        auto parsed = ParseUpload(*form);
        if (!parsed.upload) return Reply(res, 400, parsed.error);
        parsed.upload->now = clock();
        switch (store.SaveUpload(*parsed.upload)) {
            case WriteOutcome::Ok: return Reply(res, 200, "ok");
            case WriteOutcome::Refused: return Reply(res, 403, "refused: not a user id");
            case WriteOutcome::NotFound: break;
        }
        Reply(res, 404, "unknown player");
    }

    void TaisenDataPost(const httplib::Request& req, httplib::Response& res) {
        const auto form = ParseForm(req.body);
        if (!form) return Reply(res, 400, "bad form");
        auto parsed = ParseResult(*form);
        if (!parsed.result) return Reply(res, 400, parsed.error);
        if (store.AddFight(*parsed.result) == WriteOutcome::Ok) return Reply(res, 200, "ok");
        Reply(res, 404, "unknown player");
    }

    template <class F> void Guarded(httplib::Response& res, F&& f) {
        try {
            f();
        } catch (const StoreError& e) {
            Log::Error("request failed: {}", FirstLine(e.what()));
            Reply(res, 503, "storage unavailable");
        } catch (const std::exception& e) {
            Log::Error("request failed: {}", FirstLine(e.what()));
            Reply(res, 503, "server error");
        }
    }
};

GameServer::GameServer(IStore& store, ServerConfig config, Clock clock)
    : impl_(std::make_unique<Impl>(store, clock ? std::move(clock) : Clock(SystemSeconds), config.rateLimit)),
      config_(std::move(config)) {}

GameServer::~GameServer() { Stop(); }

bool GameServer::Bind(std::string* why) {
    if (Tls()) {
        auto ssl = std::make_unique<httplib::SSLServer>(config_.tlsCert.c_str(), config_.tlsKey.c_str());
        if (!ssl->is_valid()) {
            *why = "cannot load the TLS certificate or key";
            return false;
        }
        // TLS 1.2 and 1.3 only, and in 1.2 only ciphers with forward secrecy
        // and authenticated encryption (1.3's suites all are).
        SSL_CTX* ctx = ssl->ssl_context();
        if (!SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) ||
            !SSL_CTX_set_cipher_list(ctx, "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                                          "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                          "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305")) {
            *why = "cannot restrict the TLS versions and ciphers";
            return false;
        }
        impl_->http = std::move(ssl);
    } else {
        impl_->http = std::make_unique<httplib::Server>();
    }
    auto& http = *impl_->http;
    const int threads = std::max(config_.threads, 4);
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    http.set_payload_max_length(config_.maxBody);
    http.set_keep_alive_max_count(100000);
    http.set_keep_alive_timeout(5);
    http.set_read_timeout(5);
    http.set_write_timeout(5);
    http.set_tcp_nodelay(true);
    http.set_default_headers({{std::string(protocol::kVersionHeader), std::to_string(protocol::kVersion)}});

    Impl* impl = impl_.get();
    const std::string trustedProxy = config_.trustedProxy;
    // Before routing, and before a POST body is read: the rate limit and the
    // GET endpoints, matched exactly rather than by pattern.
    http.set_pre_routing_handler([impl, trustedProxy](const httplib::Request& req, httplib::Response& res) {
        using R = httplib::Server::HandlerResponse;
        if (!impl->limiter.Allow(SourceAddress(req, trustedProxy), SteadySeconds())) {
            Reply(res, 429, "rate limit");
            return R::Handled;
        }
        // A body must say its length up front: the size limit is checked on
        // it before a byte is read, which a chunked body would escape.
        if (req.method != "GET" && req.has_header("Transfer-Encoding")) {
            Reply(res, 411, "length required");
            return R::Handled;
        }
        if (req.method != "GET") return R::Unhandled;
        const std::string& path = req.path;
        if (path == proto::kMyDataGet) {
            impl->Guarded(res, [&] { impl->MyData(req, res); });
        } else if (path == proto::kTaisenDataGet) {
            impl->Guarded(res, [&] { impl->TaisenData(req, res); });
        } else if (path == proto::kRankingDataGet) {
            impl->Guarded(res, [&] { impl->RankingData(res); });
        } else if (path == proto::kMyRankingGet) {
            impl->Guarded(res, [&] { impl->MyRanking(req, res); });
        } else {
            return R::Unhandled;
        }
        return R::Handled;
    });
    http.Post(R"(/Brellik_Android/userdata_post\.php)", [impl](const httplib::Request& req, httplib::Response& res) {
        impl->Guarded(res, [&] { impl->UserDataPost(req, res); });
    });
    http.Post(R"(/Brellik_Android/taisendata_post\.php)", [impl](const httplib::Request& req, httplib::Response& res) {
        impl->Guarded(res, [&] { impl->TaisenDataPost(req, res); });
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) {
            const char* reason = res.status == 404   ? "not found"
                                 : res.status == 413 ? "body too large"
                                                     : "bad request";
            res.set_content(reason, kText);
        }
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        Reply(res, 503, "server error");
    });

    // The library listens with a backlog of 5, which drops connections when
    // many clients connect at once; the socket is kept so that Bind can raise
    // it. SO_REUSEADDR only: a second server on a port in use must fail to
    // bind rather than share it.
    int listenFd = -1;
    http.set_socket_options([&listenFd](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenFd = sock;
    });
    if (config_.port == 0) {
        port_ = http.bind_to_any_port(config_.host);
        if (port_ <= 0) {
            *why = "cannot bind " + config_.host;
            return false;
        }
    } else {
        if (!http.bind_to_port(config_.host, config_.port)) {
            *why = "cannot bind " + config_.host + ":" + std::to_string(config_.port);
            return false;
        }
        port_ = config_.port;
    }
    http.set_socket_options(nullptr);
    if (listenFd >= 0) ::listen(listenFd, 4096);
    return true;
}

bool GameServer::Run() {
    if (!impl_->http) return false;
    runEntered_ = true;
    if (stopRequested_) return true;
    const bool ok = impl_->http->listen_after_bind();
    runDone_ = true;
    return ok;
}

void GameServer::Stop() {
    stopRequested_ = true;
    if (!impl_ || !impl_->http || !runEntered_) return;
    // Run() may be between its check and the start of listening: wait for it
    // to be listening, or the stop would be lost.
    for (int i = 0; i < 400 && !runDone_ && !impl_->http->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    impl_->http->stop();
}

bool GameServer::Running() const { return impl_ && impl_->http && impl_->http->is_running(); }

bool ParseListen(const std::string& text, std::string* host, int* port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string h = text.substr(0, colon);
    if (h.front() == '[') {
        if (h.back() != ']') return false;
        h = h.substr(1, h.size() - 2);
    }
    const auto p = ParseInt(text.substr(colon + 1), 0, 65535);
    if (h.empty() || !p) return false;
    *host = h;
    *port = static_cast<int>(*p);
    return true;
}

}  // namespace qv::server
