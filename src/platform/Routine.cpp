#include "platform/Routine.h"

#include <algorithm>
#include <limits>

namespace qv {

bool Routine::await_suspend(std::coroutine_handle<promise_type> parent) {
    auto& pp = parent.promise();
    std::shared_ptr<bool> childDone = h_.promise().done;
    pp.runner->Start(pp.owner, std::move(*this));
    if (*childDone) return false;  // finished synchronously: carry on without a frame's delay
    pp.wait = {Wait::Kind::Child, 0, {}, childDone};
    return true;
}

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    auto& p = h.promise();
    p.wait = {Routine::Wait::Kind::Time, p.runner->Now() + seconds, {}, {}};
}

RoutineRunner::~RoutineRunner() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
}

RoutineHandle RoutineRunner::Start(const void* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    h.promise().runner = this;
    h.promise().owner = owner;
    std::shared_ptr<bool> done = h.promise().done;
    entries_.push_back({h});
    wakeKnown_ = false;  // its wait is not among the times the last tick saw
    Resume(entries_.size() - 1);
    Collect();
    return RoutineHandle(done);
}

bool RoutineRunner::Ready(Routine::promise_type& p) const {
    using K = Routine::Wait::Kind;
    switch (p.wait.kind) {
        case K::None:
        case K::Frame: return true;
        case K::Time: return *now_ >= p.wait.until;
        case K::Until: return p.wait.condition();
        case K::Child: return *p.wait.childDone;
    }
    return true;
}

void RoutineRunner::Resume(size_t index) {
    // Index-based: resuming may append entries (and reallocate the vector).
    Routine::Handle h = entries_[index].handle;
    h.promise().wait = {};
    ++running_;
    h.resume();
    --running_;
    if (h.done()) {
        entries_[index].dead = true;
        anyDead_ = true;
    }
}

void RoutineRunner::TickAll() {
    // Every routine waits for a time and the earliest has not come: none
    // would resume (most frames, as most routines wait for seconds).
    if (wakeKnown_ && *now_ < earliestWake_) {
        Collect();
        return;
    }
    wakeKnown_ = true;  // until a routine starts, or one waits for something else
    double earliest = std::numeric_limits<double>::infinity();
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (entries_[i].dead) continue;
        // Most routines wait for a time: that test needs no call.
        Routine::promise_type& p = entries_[i].handle.promise();
        if (p.wait.kind == Routine::Wait::Kind::Time ? *now_ >= p.wait.until : Ready(p)) Resume(i);
        if (entries_[i].dead) continue;
        const Routine::Wait& w = entries_[i].handle.promise().wait;
        if (w.kind == Routine::Wait::Kind::Time) earliest = std::min(earliest, w.until);
        else wakeKnown_ = false;
    }
    earliestWake_ = earliest;
    Collect();
}

void RoutineRunner::StopAll(const void* owner) {
    for (auto& e : entries_) {
        if (!e.dead && e.handle.promise().owner == owner) {
            e.dead = true;
            *e.handle.promise().done = true;
            anyDead_ = true;
        }
    }
    Collect();
}

void RoutineRunner::Stop(const RoutineHandle& handle) {
    if (handle.Done()) return;
    for (auto& e : entries_) {
        if (!e.dead && e.handle.promise().done == handle.done_) {
            e.dead = true;
            anyDead_ = true;
            *handle.done_ = true;
        }
    }
    Collect();
}

void RoutineRunner::Collect() {
    // A running routine may have stopped itself: its frame is freed only once no
    // resume is on the stack.
    if (!anyDead_ || running_ > 0) return;
    auto it = std::remove_if(entries_.begin(), entries_.end(), [](Entry& e) {
        if (!e.dead) return false;
        e.handle.destroy();
        return true;
    });
    entries_.erase(it, entries_.end());
    anyDead_ = false;
}

size_t RoutineRunner::Count() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.dead; }));
}

}  // namespace qv
