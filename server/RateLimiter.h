#pragma once
// Requests per source address: a token bucket per address that refills at
// `perSecond` and holds up to twice that (a short burst, such as the game's
// start and an upload together, passes). Thread-safe; the caller passes the
// time in.
#include <array>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qv::server {

class RateLimiter {
public:
    // perSecond <= 0 lets everything through.
    explicit RateLimiter(double perSecond);
    bool Allow(const std::string& address, double nowSeconds);

private:
    struct Bucket {
        double tokens;
        double at;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
    };
    void Prune(Shard& shard, double now);

    double rate_;
    double burst_;
    std::array<Shard, 64> shards_;
};

}  // namespace qv::server
