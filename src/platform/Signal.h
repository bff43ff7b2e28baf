#pragma once
// A list of callbacks. Connect returns an id for Disconnect, or, given a
// subscriber and one of its member functions, a scoped Connection that cuts
// itself when it is reset or destroyed. Emitting while a callback connects or
// disconnects is safe: a callback connected during an emit is first called by
// the next one, and one cut during an emit is not called after its cut (its
// subscriber may be gone). A Connection may outlive its signal: cutting it
// then does nothing.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qv {

namespace detail {
struct SignalCore {
    virtual ~SignalCore() = default;
    virtual void Disconnect(int id) = 0;
};
}  // namespace detail

// One subscription; move-only, cut on Reset and on destruction.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::SignalCore> core, int id) : core_(std::move(core)), id_(id) {}
    Connection(Connection&& o) noexcept : core_(std::move(o.core_)), id_(std::exchange(o.id_, 0)) {}
    Connection& operator=(Connection&& o) noexcept {
        if (this != &o) {
            Reset();
            core_ = std::move(o.core_);
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Reset(); }

    void Reset() {
        if (auto core = core_.lock()) core->Disconnect(id_);
        core_.reset();
        id_ = 0;
    }
    bool Connected() const { return id_ != 0 && !core_.expired(); }

private:
    std::weak_ptr<detail::SignalCore> core_;
    int id_ = 0;
};

// The connections a subscriber keeps; it clears them in OnDestroy, so that a
// destroyed component is never called again.
class Connections {
public:
    void Add(Connection c) { list_.push_back(std::move(c)); }
    void Clear() { list_.clear(); }
    size_t Size() const { return list_.size(); }

private:
    std::vector<Connection> list_;
};

template <class... Args> class Signal {
public:
    using Fn = std::function<void(Args...)>;
    Signal() = default;
    // A signal belongs to its owner: copying one would share its subscribers.
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    int Connect(Fn fn) {
        core_->slots.push_back({++core_->lastId, std::move(fn)});
        return core_->lastId;
    }
    // obj->fn(args...) at every emit until the returned connection is cut.
    template <class T>
    [[nodiscard]] Connection Connect(T* obj, void (T::*fn)(Args...)) {
        const int id = Connect([obj, fn](Args... args) { (obj->*fn)(args...); });
        return Connection(core_, id);
    }
    // fn at every emit until the returned connection is cut.
    [[nodiscard]] Connection ConnectScoped(Fn fn) { return Connection(core_, Connect(std::move(fn))); }
    void Disconnect(int id) { core_->Disconnect(id); }
    void Emit(Args... args) {
        const std::shared_ptr<Core> core = core_;  // a callback may end the signal's owner
        auto copy = core->slots;
        for (auto& s : copy)
            if (s.fn && core->Live(s.id)) s.fn(args...);
        std::erase_if(core->slots, [](const Slot& s) { return !s.fn; });
    }
    // Whether anything listens (a caller with a fallback for nobody uses it).
    bool HasSubscribers() const {
        for (const auto& s : core_->slots)
            if (s.fn) return true;
        return false;
    }
    void Clear() { core_->slots.clear(); }

private:
    struct Slot {
        int id;
        Fn fn;
    };
    struct Core final : detail::SignalCore {
        std::vector<Slot> slots;
        int lastId = 0;
        void Disconnect(int id) override {
            for (auto& s : slots)
                if (s.id == id) s.fn = nullptr;
        }
        bool Live(int id) const {
            for (const auto& s : slots)
                if (s.id == id) return static_cast<bool>(s.fn);
            return false;
        }
    };
    std::shared_ptr<Core> core_ = std::make_shared<Core>();
};

}  // namespace qv
