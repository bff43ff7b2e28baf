#pragma once
// The HTTP(S) front of the game server: the seven endpoints of the protocol
// (online/Protocol.h) over a store, served by a few event loops (one thread
// each; no thread per connection) with limits on what one client may hold.
// Bad input gets a 4xx with a short reason, a store failure a 503; nothing
// the client sends produces a 500.
//
// Answers beyond the protocol's own (text/plain, every answer carries the
// protocol header kVersionHeader):
//   400 "bad request"     malformed HTTP or an unknown method (then closed)
//   404 "not found"       any other path, or a path with the wrong method
//   411 "length required" a POST body sent chunked (its bytes still count
//                         against the body limit while it is read)
//   413 "body too large"  more body bytes than maxBody, whatever the
//                         transfer encoding (then closed)
//   429 "rate limit"      over the per-address request rate
//   429 "limited"         a write refused by an abuse rule of the store
//                         (AbuseLimits): the client may try again later
//   431 "header too large" more header bytes or header lines than allowed
//                         (then closed)
//   503 "storage unavailable" the store failed
// A connection whose header or body does not arrive in time is closed
// without an answer.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Store.h"

namespace qv::server {

struct ServerConfig {
    std::string host = "127.0.0.1";
    int port = 8787;  // 0: any free port (see Port())
    std::string tlsCert, tlsKey;  // both set: HTTPS (TLS 1.2 and 1.3)
    std::size_t maxBody = 4096;
    double rateLimit = 100;  // requests per second per source address; 0 off
    // A load balancer's address: from that peer only, the source address is
    // the last one of X-Forwarded-For (the client as the balancer saw it),
    // and the peer is exempt from maxConnsPerSource.
    // Empty: the peer is the source, and X-Forwarded-For is ignored.
    std::string trustedProxy;

    int loops = 0;       // event-loop threads; 0: one per core
    int readWorkers = 16;  // threads for reads of a store whose reads block
    std::size_t maxHeaderBytes = 8192;  // request line and header lines
    int maxHeaders = 64;
    // Deadlines in seconds, each armed once per phase: the whole header from
    // its first byte, the whole body from the end of the header. A slow
    // trickle of bytes does not extend them.
    double headerTimeout = 10, bodyTimeout = 10;
    double idleTimeout = 5;  // a kept-alive connection between requests
    // Open connections per source address (0: no cap; over it, a new
    // connection is closed at once) and in all. When all are taken, the
    // connection idle longest between requests is closed for a new one; when
    // none is idle, the new one is closed.
    int maxConnsPerSource = 256;  // room for a carrier's shared address
    int maxConns = 20000;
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
    // Serves until Stop() on this thread and config.loops - 1 more; returns
    // false when serving could not start. On return every connection is
    // closed and every write the server handed to the store has been
    // answered, or a few seconds have passed.
    bool Run();
    // Safe from any thread, also before Run() has started serving. Does not
    // wait for Run() to return.
    void Stop();
    bool Running() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    ServerConfig config_;
    int port_ = 0;
    std::atomic<bool> running_{false}, stopRequested_{false};
};

// "HOST:PORT" or "[V6]:PORT". False when malformed.
bool ParseListen(const std::string& text, std::string* host, int* port);

}  // namespace qv::server
