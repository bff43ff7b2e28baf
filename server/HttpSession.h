#pragma once
// The event loops of the HTTP front: a Loop is one io_context with the
// connections it serves, a Session one connection. Everything here runs on
// its loop's thread except SourceCounts, which every loop shares.
#include <array>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include "Endpoints.h"
#include "GameServer.h"

namespace qv::server {

// Open connections per source address, for the per-source cap.
class SourceCounts {
public:
    explicit SourceCounts(int cap) : cap_(cap) {}
    // False when `source` already holds the cap; an exempt source is not
    // counted at all.
    bool TryAdd(const std::string& source, bool exempt);
    void Remove(const std::string& source, bool exempt);

private:
    int cap_;
    std::mutex mutex_;
    std::unordered_map<std::string, int> open_;
};

// What every loop and connection of one server shares; outlives them.
struct Shared {
    Shared(const ServerConfig& c, Endpoints& e, boost::asio::ssl::context* t)
        : config(c), endpoints(e), tls(t), sources(c.maxConnsPerSource) {}
    const ServerConfig& config;
    Endpoints& endpoints;
    boost::asio::ssl::context* tls = nullptr;  // null: plain HTTP
    SourceCounts sources;
};

class Loop;

class Session : public std::enable_shared_from_this<Session> {
public:
    virtual ~Session() = default;
    virtual void Start() = 0;
    // Closes the connection at once; a no-op when already closed. The
    // caller holds a reference: closing drops the loop's own.
    virtual void Close() = 0;

protected:
    Session(std::string peer, bool exempt) : peer_(std::move(peer)), exempt_(exempt) {}
    const std::string& peer() const { return peer_; }

private:
    friend class Loop;
    std::string peer_;
    bool exempt_;  // the trusted balancer: not counted per source
    std::list<std::shared_ptr<Session>>::iterator at_;
    std::list<Session*>::iterator idleAt_;
    bool idle_ = false;
};

class Loop {
public:
    // `cap`: the connections this loop may hold.
    Loop(Shared& shared, int cap);
    boost::asio::io_context& Context() { return context_; }
    Shared& shared() { return shared_; }

    // Takes a new connection whose source was counted: when the loop is
    // full, the connection idle longest makes room, or the new one is closed.
    void Adopt(boost::asio::ip::tcp::socket socket, std::string peer, bool exempt);
    // Closes every connection and ends Context().run().
    void Shutdown();
    // Releases the loop's references to the connections (after run() has
    // ended for good; their destruction needs Context() alive).
    void Clear();

    // Between requests (the eviction order) or not.
    void MarkIdle(Session* s);
    void MarkBusy(Session* s);
    // The end of a connection: its source count and the loop's reference.
    void Remove(Session* s);
    // A scratch buffer for bytes read only to be dropped.
    boost::asio::mutable_buffer Discard() { return boost::asio::buffer(discard_); }

private:
    Shared& shared_;
    boost::asio::io_context context_{1};
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work_;
    std::size_t cap_;
    std::list<std::shared_ptr<Session>> all_;
    std::list<Session*> idle_;  // oldest first
    std::array<char, 4096> discard_;
};

}  // namespace qv::server
