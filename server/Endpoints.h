#pragma once
// The seven endpoints without the HTTP around them: a parsed request in, an
// answer out.
// Thread-safe: every event loop shares one Endpoints.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <boost/asio/thread_pool.hpp>

#include "RateLimiter.h"
#include "Store.h"

namespace qv::server {

inline constexpr const char* kJson = "application/json";
inline constexpr const char* kText = "text/plain";

struct Answer {
    int status = 200;
    const char* type = kText;
    std::string body;
    // A body shared by many answers (the cached ranking) instead of `body`.
    std::shared_ptr<const std::string> shared;
    std::string_view Body() const { return shared ? std::string_view(*shared) : std::string_view(body); }
};

struct Call {
    bool get = false, post = false;  // the method, when one of these two
    std::string_view target;         // path and query as sent
    std::string body;
    std::string source;  // the sender's address (see SourceAddress)
};

class Endpoints {
public:
    using Clock = std::function<std::int64_t()>;
    using Reply = std::function<void(Answer)>;

    // `store` must outlive this. Reads go to `readWorkers` threads when the
    // store's reads block, else they run on the caller's thread.
    Endpoints(IStore& store, Clock clock, double rateLimit, int readWorkers);
    ~Endpoints();

    bool Allow(const std::string& source);
    // Answers `call`: `reply` runs exactly once, within this call or later
    // on a worker or store thread. Never throws.
    void Handle(Call call, Reply reply);
    // Stops the read workers; queued reads are dropped unanswered.
    void StopWorkers();
    // Writes handed to the store and not yet answered.
    int PendingWrites() const { return pendingWrites_.load(); }

private:
    Answer Read(const Call& call, std::string_view path, std::string_view query);
    Answer Ranking();
    // The ranking made within second `now` and since the last write of this
    // process, or nullptr.
    std::shared_ptr<const std::string> CachedRanking(std::int64_t now, std::uint64_t generation) const;
    void UserDataPost(Call& call, Reply& reply);
    void TaisenDataPost(Call& call, Reply& reply);

    IStore& store_;
    Clock clock_;
    RateLimiter limiter_;
    std::unique_ptr<boost::asio::thread_pool> workers_;
    std::atomic<int> pendingWrites_{0};
    // The ranking is the most expensive read and the most often repeated
    // one: the same body goes to every asker within one second, until a
    // write of this process changes the data.
    struct RankingBody {
        std::int64_t second = -1;
        std::uint64_t generation = 0;
        std::shared_ptr<const std::string> body;
    };
    mutable std::mutex rankingMutex_;
    RankingBody ranking_;
    const std::uint64_t serial_;
};

}  // namespace qv::server
