#pragma once
// A list of callbacks. Connect returns an id for Disconnect; emitting while a
// callback connects or disconnects is safe (changes apply to the next emit).
#include <functional>
#include <utility>
#include <vector>

namespace qv {

template <class... Args> class Signal {
public:
    using Fn = std::function<void(Args...)>;
    int Connect(Fn fn) {
        slots_.push_back({++lastId_, std::move(fn)});
        return lastId_;
    }
    void Disconnect(int id) {
        for (auto& s : slots_)
            if (s.id == id) s.fn = nullptr;
    }
    void Emit(Args... args) {
        auto copy = slots_;
        for (auto& s : copy)
            if (s.fn) s.fn(args...);
        std::erase_if(slots_, [](const Slot& s) { return !s.fn; });
    }
    void Clear() { slots_.clear(); }

private:
    struct Slot {
        int id;
        Fn fn;
    };
    std::vector<Slot> slots_;
    int lastId_ = 0;
};

}  // namespace qv
