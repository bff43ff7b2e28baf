#pragma once
// Routines: C++20 coroutines resumed once per frame by the engine. A routine
// starts running at once (up to its first wait), then waits game-time seconds,
// a condition, the next frame, or another routine. Every routine has an owner
// (normally a Component); StopAll(owner) ends all of them in one call, and a
// destroyed component's routines end with it. A routine that stops its own
// owner keeps running until its next wait, then ends.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qv {

class RoutineRunner;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct Wait {
        enum class Kind { None, Frame, Until, Time, Child } kind = Kind::None;
        double until = 0;                   // Time
        std::function<bool()> condition;    // Until
        std::shared_ptr<bool> childDone;    // Child
    };

    struct promise_type {
        RoutineRunner* runner = nullptr;
        const void* owner = nullptr;
        Wait wait;
        std::shared_ptr<bool> done = std::make_shared<bool>(false);
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            *done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }

    // `co_await child;` runs the child under the parent's owner and resumes the
    // parent once the child has finished.
    bool await_ready() const noexcept { return !h_; }
    bool await_suspend(std::coroutine_handle<promise_type> parent);
    void await_resume() const noexcept {}

    Handle Release() { return std::exchange(h_, {}); }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// Awaitables. With g++ 12, a temporary awaiter whose lambda captures something
// non-trivial (a std::string, a shared_ptr) is destroyed twice inside a
// co_await expression; bind such a WaitUntil to a named variable first:
//   WaitUntil loaded{[name] { return ...; }};  co_await loaded;
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return seconds <= 0; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        h.promise().wait = {Routine::Wait::Kind::Until, 0, condition, {}};
    }
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        h.promise().wait = {Routine::Wait::Kind::Frame, 0, {}, {}};
    }
    void await_resume() const noexcept {}
};

// A handle to a started routine: tells whether it has finished.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<bool> done) : done_(std::move(done)) {}
    bool Done() const { return !done_ || *done_; }
    explicit operator bool() const { return static_cast<bool>(done_); }

private:
    friend class RoutineRunner;
    std::shared_ptr<bool> done_;
};

class RoutineRunner {
public:
    explicit RoutineRunner(const double* gameTime) : now_(gameTime) {}
    ~RoutineRunner();

    // Runs the routine up to its first wait and keeps it if it has not finished.
    RoutineHandle Start(const void* owner, Routine routine);
    // Ends every routine of owner (at once, or after its current step if it is running).
    void StopAll(const void* owner);
    // Stops one routine (a stopped or finished handle is ignored).
    void Stop(const RoutineHandle& handle);
    // Resumes every routine whose wait is over; routines started during the
    // tick first run in the next one (except their synchronous start).
    // Inline: in most frames every routine waits for a time not yet come and
    // nothing awaits collection, and then nothing else is done.
    void Tick() {
        if (wakeKnown_ && *now_ < earliestWake_ && !anyDead_) return;
        TickAll();
    }

    size_t Count() const;
    double Now() const { return *now_; }

private:
    struct Entry {
        Routine::Handle handle;
        bool dead = false;
    };
    bool Ready(Routine::promise_type& p) const;
    void TickAll();
    void Resume(size_t index);
    void Collect();

    const double* now_;
    std::vector<Entry> entries_;
    int running_ = 0;
    bool anyDead_ = false;
    // Whether the last tick saw every live routine wait for a time, none
    // having started since; then earliestWake_ is the first of those times.
    bool wakeKnown_ = false;
    double earliestWake_ = 0;
};

}  // namespace qv
