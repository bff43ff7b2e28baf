/*
 * Spreads addresses over shards by hash, then refills, tests and charges an address's bucket under
 * its shard's mutex alone.
 */
#include "RateLimiter.h"

#include <algorithm>
#include <functional>

namespace qv::server {

// The floor of 1 matters below 0.5 per second: at 0.2 the burst would be 0.4, never the whole
// token a request costs.
RateLimiter::RateLimiter(double perSecond) : rate_(perSecond), burst_(std::max(2.0 * perSecond, 1.0)) {}

bool RateLimiter::Allow(const std::string& address, double now) {
    if (rate_ <= 0) return true;
    Shard& shard = shards_[std::hash<std::string>{}(address) % shards_.size()];
    std::lock_guard lock(shard.mutex);
    // Memory stays bounded however many addresses pass: full buckets carry
    // no information and are dropped.
    if (shard.buckets.size() > 4096) Prune(shard, now);
    auto [it, fresh] = shard.buckets.try_emplace(address, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) {
        b.tokens = std::min(burst_, b.tokens + (now - b.at) * rate_);
        b.at = now;
    }
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

// Allow calls this with the shard's mutex held, so it must not lock it again.
void RateLimiter::Prune(Shard& shard, double now) {
    std::erase_if(shard.buckets, [&](const auto& kv) { return kv.second.tokens + (now - kv.second.at) * rate_ >= burst_; });
}

}  // namespace qv::server
