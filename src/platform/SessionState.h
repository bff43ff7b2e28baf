#pragma once
// The state of one running game, split by layer: each layer defines a plain
// struct S : SessionSlice<S> with its fields, and the game session owns one of
// each. Creating a slice makes it the current one of its kind; destroying it
// brings back the one that was current before.
// There is no state outside a game: reading a kind of which no slice exists
// stops the program with its name (a unit test of one layer creates that
// layer's state itself).
//
// StateRef<&S::field> is a thin accessor to a field of the current slice. Its
// syntax is that of the variable it stands for, so a class can expose a field
// under a familiar static name: `static constexpr StateRef<&S::flag> flag{};`
// then `flag = true;`, `if (flag)`, `ptr->Call()`, `list[i]` and `n += 2` read
// and write the running game's field. Nothing is cached: a new game is a new
// slice, so there is nothing to reset.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <type_traits>
#include <utility>

namespace qv {

template <class S>
class SessionSlice {
public:
    static S& Current() {
        if (!s_current) NoSlice();
        return *s_current;
    }

    SessionSlice(const SessionSlice&) = delete;
    SessionSlice& operator=(const SessionSlice&) = delete;

protected:
    SessionSlice() : previous_(std::exchange(s_current, static_cast<S*>(this))) {}
    // A slice that ends while a later one lives (two games alive at once) is
    // taken out from under it, so the later one stays current.
    ~SessionSlice() {
        if (s_current == this) {
            s_current = previous_;
            return;
        }
        for (SessionSlice* p = s_current; p; p = p->previous_)
            if (p->previous_ == this) {
                p->previous_ = previous_;
                return;
            }
    }

private:
    [[noreturn]] static void NoSlice() {
        std::fprintf(stderr, "no game session holds this state: %s\n", __PRETTY_FUNCTION__);
        std::abort();
    }

    static inline S* s_current = nullptr;
    S* previous_;
};

namespace detail {
template <class M> struct FieldOf;
template <class S, class T> struct FieldOf<T S::*> {
    using State = S;
    using Type = T;
};
}  // namespace detail

template <auto Field>
class StateRef {
    using State = typename detail::FieldOf<decltype(Field)>::State;

public:
    using value_type = typename detail::FieldOf<decltype(Field)>::Type;

    static value_type& get() { return State::Current().*Field; }
    operator value_type&() const { return get(); }

    template <class U>
        requires std::is_assignable_v<value_type&, U&&>
    const StateRef& operator=(U&& v) const {
        get() = std::forward<U>(v);
        return *this;
    }
    template <class U> const StateRef& operator+=(U&& v) const { get() += std::forward<U>(v); return *this; }
    template <class U> const StateRef& operator-=(U&& v) const { get() -= std::forward<U>(v); return *this; }
    value_type& operator++() const { return ++get(); }
    value_type& operator--() const { return --get(); }
    value_type operator++(int) const { return get()++; }
    value_type operator--(int) const { return get()--; }

    // A pointer field reads as the pointer; a class field gives its members.
    auto operator->() const {
        if constexpr (std::is_pointer_v<value_type>) return get();
        else return &get();
    }
    decltype(auto) operator[](std::size_t i) const { return get()[i]; }
    auto begin() const
        requires requires(value_type& v) { std::begin(v); }
    {
        return std::begin(get());
    }
    auto end() const
        requires requires(value_type& v) { std::end(v); }
    {
        return std::end(get());
    }
    template <class... A> decltype(auto) operator()(A&&... a) const { return get()(std::forward<A>(a)...); }

    // Comparisons spelled out so that templates (test assertions) that take
    // the accessor by reference compare the value, not the accessor.
    template <class U> friend bool operator==(const StateRef&, const U& u) { return get() == u; }
};

}  // namespace qv
