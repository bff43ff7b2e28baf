#pragma once
// The HTTP(S) front of the game server: the seven endpoints of the protocol
// (online/Protocol.h) over a store, with the body limit and the per-address
// rate limit. Bad input gets a 4xx with a short reason, a store failure a
// 503; nothing the client sends produces a 500.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Store.h"

namespace httplib {
class Server;
}

namespace qv::server {

struct ServerConfig {
    std::string host = "127.0.0.1";
    int port = 8787;  // 0: any free port (see Port())
    std::string tlsCert, tlsKey;  // both set: HTTPS
    std::size_t maxBody = 4096;
    double rateLimit = 100;  // requests per second per source address; 0 off
    // A load balancer's address: from that peer only, the source address is
    // the last one of X-Forwarded-For (the client as the balancer saw it).
    // Empty: the peer is the source, and X-Forwarded-For is ignored.
    std::string trustedProxy;
    // Each open connection holds one thread while it is kept alive.
    int threads = 512;
};

class GameServer {
public:
    // The server clock: whole seconds since 1970 UTC.
    using Clock = std::function<std::int64_t()>;

    // `store` must outlive the server.
    GameServer(IStore& store, ServerConfig config, Clock clock = {});
    ~GameServer();

    // Loads the certificate (HTTPS) and binds the address. False with *why.
    bool Bind(std::string* why);
    int Port() const { return port_; }
    bool Tls() const { return !config_.tlsCert.empty(); }
    // Serves until Stop(); returns false when serving failed.
    bool Run();
    // Safe from any thread, also before Run() has started serving.
    void Stop();
    bool Running() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    ServerConfig config_;
    int port_ = 0;
    std::atomic<bool> runEntered_{false}, runDone_{false}, stopRequested_{false};
};

// "HOST:PORT" or "[V6]:PORT". False when malformed.
bool ParseListen(const std::string& text, std::string* host, int* port);

}  // namespace qv::server
