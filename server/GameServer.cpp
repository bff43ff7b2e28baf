#include "GameServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <openssl/ssl.h>

#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "Endpoints.h"
#include "HttpSession.h"
#include "Wire.h"
#include "platform/Log.h"

namespace qv::server {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

std::int64_t SystemSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

// How long Run() waits, once the loops have stopped, for the store to answer
// the writes it was handed: their callbacks post into the loops, which must
// outlive them.
constexpr auto kWriteDrain = std::chrono::seconds(3);

int LoopCount(int configured) {
    if (configured > 0) return configured;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace

struct GameServer::Impl {
    const ServerConfig& config;
    Endpoints endpoints;
    std::optional<asio::ssl::context> tls;
    std::optional<Shared> shared;
    std::vector<std::unique_ptr<Loop>> loops;
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::steady_timer> backoff;
    std::size_t next = 0;
    std::mutex stateMutex;  // guards `finished` against Stop()
    bool finished = false;

    Impl(IStore& store, const ServerConfig& c, Clock clock)
        : config(c), endpoints(store, std::move(clock), c.rateLimit, c.readWorkers) {}

    // A new connection goes to the loops in turn; its source is counted here
    // so that the per-source cap holds across loops.
    void Accept() {
        Loop& target = *loops[next++ % loops.size()];
        acceptor->async_accept(target.Context(), [this, &target](boost::system::error_code ec, tcp::socket socket) {
            if (!acceptor->is_open()) return;
            if (ec) {
                if (ec == asio::error::operation_aborted) return;
                // Out of descriptors, most likely: try again shortly rather
                // than spin.
                backoff->expires_after(std::chrono::milliseconds(50));
                backoff->async_wait([this](boost::system::error_code e) {
                    if (!e && acceptor->is_open()) Accept();
                });
                return;
            }
            Admit(target, std::move(socket));
            Accept();
        });
    }

    void Admit(Loop& target, tcp::socket socket) {
        boost::system::error_code ec;
        const auto remote = socket.remote_endpoint(ec);
        if (ec) return;
        std::string peer = remote.address().to_string();
        const bool exempt = !config.trustedProxy.empty() && peer == config.trustedProxy;
        if (!shared->sources.TryAdd(peer, exempt)) return;  // closed as it goes
        asio::post(target.Context(), [&target, socket = std::move(socket), peer = std::move(peer), exempt]() mutable {
            target.Adopt(std::move(socket), std::move(peer), exempt);
        });
    }

    bool LoadTls(std::string* why) {
        tls.emplace(asio::ssl::context::tls_server);
        auto& ctx = *tls;
        ctx.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                        asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1 |
                        asio::ssl::context::single_dh_use);
        // TLS 1.2 and 1.3 only, and in 1.2 only ciphers with forward secrecy
        // and authenticated encryption (1.3's suites all are).
        SSL_CTX* native = ctx.native_handle();
        if (!SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION) ||
            !SSL_CTX_set_cipher_list(native, "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                                             "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                             "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305")) {
            *why = "cannot restrict the TLS versions and ciphers";
            return false;
        }
        boost::system::error_code ec;
        ctx.use_certificate_chain_file(config.tlsCert, ec);
        if (ec) {
            *why = "cannot load the TLS certificate " + config.tlsCert + " (PEM): " + FirstLine(ec.message());
            return false;
        }
        ctx.use_private_key_file(config.tlsKey, asio::ssl::context::pem, ec);
        if (ec) {
            *why = "cannot load the TLS key " + config.tlsKey + " (PEM private key): " + FirstLine(ec.message());
            return false;
        }
        if (SSL_CTX_check_private_key(native) != 1) {
            *why = "the TLS key " + config.tlsKey + " does not belong to the certificate " + config.tlsCert;
            return false;
        }
        return true;
    }

    bool Listen(std::string* why, int* port) {
        const std::string where = config.host + ":" + std::to_string(config.port);
        boost::system::error_code ec;
        tcp::resolver resolver(loops[0]->Context());
        const auto results = resolver.resolve(config.host, std::to_string(config.port),
                                              tcp::resolver::passive | tcp::resolver::numeric_service, ec);
        if (ec || results.empty()) {
            *why = "cannot bind " + where + ": " + (ec ? ec.message() : std::string("no address"));
            return false;
        }
        const tcp::endpoint endpoint = results.begin()->endpoint();
        acceptor.emplace(loops[0]->Context());
        // SO_REUSEADDR only: a second server on a port in use must fail to
        // bind rather than share it. The backlog is large so that many
        // clients connecting at once are not dropped.
        acceptor->open(endpoint.protocol(), ec);
        if (!ec) acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec) acceptor->bind(endpoint, ec);
        if (!ec) acceptor->listen(4096, ec);
        if (ec) {
            *why = "cannot bind " + where + ": " + ec.message();
            acceptor.reset();
            return false;
        }
        *port = acceptor->local_endpoint(ec).port();
        backoff.emplace(loops[0]->Context());
        return true;
    }
};

GameServer::GameServer(IStore& store, ServerConfig config, Clock clock) : config_(std::move(config)) {
    impl_ = std::make_unique<Impl>(store, config_, clock ? std::move(clock) : Clock(SystemSeconds));
}

GameServer::~GameServer() { Stop(); }

bool GameServer::Bind(std::string* why) {
    auto& impl = *impl_;
    if (impl.acceptor) {
        *why = "already bound";
        return false;
    }
    if (Tls() && !impl.LoadTls(why)) return false;
    impl.shared.emplace(config_, impl.endpoints, impl.tls ? &*impl.tls : nullptr);
    const int count = LoopCount(config_.loops);
    const int perLoop = (std::max(config_.maxConns, 1) + count - 1) / count;
    for (int i = 0; i < count; ++i) impl.loops.push_back(std::make_unique<Loop>(*impl.shared, perLoop));
    if (!impl.Listen(why, &port_)) {
        impl.loops.clear();
        return false;
    }
    return true;
}

bool GameServer::Run() {
    auto& impl = *impl_;
    if (!impl.acceptor) return false;
    if (stopRequested_) return true;
    impl.Accept();
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < impl.loops.size(); ++i)
        threads.emplace_back([loop = impl.loops[i].get()] { loop->Context().run(); });
    running_ = true;
    if (stopRequested_) Stop();  // a Stop() that came before the loops ran
    impl.loops[0]->Context().run();
    for (auto& t : threads) t.join();
    running_ = false;

    // Every loop has stopped; what may still call into them is the read
    // workers and the store's write callbacks.
    impl.endpoints.StopWorkers();
    const auto until = std::chrono::steady_clock::now() + kWriteDrain;
    while (impl.endpoints.PendingWrites() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::lock_guard lock(impl.stateMutex);
    impl.finished = true;
    if (impl.endpoints.PendingWrites() > 0) {
        // The store has not answered in time: its late callbacks must still
        // find the loops, so they are left in place until the process ends.
        Log::Error("quorvane-server: {} writes unanswered at shutdown", impl.endpoints.PendingWrites());
        impl_.release();
        return true;
    }
    impl.acceptor.reset();
    impl.backoff.reset();
    for (auto& loop : impl.loops) loop->Clear();
    impl.loops.clear();
    return true;
}

void GameServer::Stop() {
    stopRequested_ = true;
    if (!impl_) return;
    auto& impl = *impl_;
    std::lock_guard lock(impl.stateMutex);
    if (impl.finished || impl.loops.empty()) return;
    // Each loop closes its own connections; the first also stops accepting.
    for (std::size_t i = 0; i < impl.loops.size(); ++i) {
        Loop* loop = impl.loops[i].get();
        asio::post(loop->Context(), [&impl, loop, first = i == 0] {
            if (first && impl.acceptor) {
                boost::system::error_code ignored;
                impl.acceptor->close(ignored);
                impl.backoff->cancel();
            }
            loop->Shutdown();
        });
    }
}

bool GameServer::Running() const { return running_ && !stopRequested_; }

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
