#pragma once
// The ad services' delivery: calls due at a game time, run by Poll. A call
// queued now never runs in the Poll that is running (a handler that asks again
// waits for the next one), so results always come on a later frame.
#include <functional>
#include <vector>

namespace qv {

class AdQueue {
public:
    // The game time of the last Poll: delays count from it.
    double Now() const { return now_; }
    void Later(double delay, std::function<void()> fn) { queue_.push_back({now_ + delay, std::move(fn)}); }
    // Runs what was queued before this call and is due at now (game seconds).
    void Poll(double now) {
        now_ = now;
        if (queue_.empty()) return;
        auto batch = std::move(queue_);
        queue_.clear();
        for (auto& d : batch) {
            if (d.at > now) {
                queue_.push_back(std::move(d));
                continue;
            }
            if (d.fn) d.fn();
        }
    }
    size_t Pending() const { return queue_.size(); }
    void Clear() { queue_.clear(); }

private:
    struct Due {
        double at;
        std::function<void()> fn;
    };
    std::vector<Due> queue_;
    double now_ = 0;
};

}  // namespace qv
