// Signals: scoped connections end with their owner, wherever they are cut,
// and an emit never reaches a callback cut before its turn.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Signal.h"

namespace qv {
namespace {

struct Counter {
    int calls = 0, sum = 0;
    void Add(int v) {
        ++calls;
        sum += v;
    }
};

TEST(Signal, AScopedConnectionLastsAsLongAsItsOwnerKeepsIt) {
    Signal<int> s;
    Counter c;
    {
        Connection link = s.Connect(&c, &Counter::Add);
        s.Emit(2);
        Connection moved = std::move(link);  // the subscription moves, it is not doubled
        s.Emit(3);
        EXPECT_FALSE(link.Connected());
        EXPECT_TRUE(moved.Connected());
    }
    s.Emit(4);
    EXPECT_EQ(c.calls, 2);
    EXPECT_EQ(c.sum, 5);
    EXPECT_FALSE(s.HasSubscribers());

    Connections kept;
    kept.Add(s.Connect(&c, &Counter::Add));
    kept.Add(s.ConnectScoped([&c](int v) { c.Add(10 * v); }));
    s.Emit(1);
    kept.Clear();
    s.Emit(1);
    EXPECT_EQ(c.calls, 4);
    EXPECT_EQ(c.sum, 16);
}

TEST(Signal, ACallbackCutDuringAnEmitIsNotCalledAfterItsCut) {
    // The first callback destroys the second's subscriber (as a scene change
    // destroys a component); the emit in progress must skip it, and a
    // callback connected meanwhile waits for the next emit.
    Signal<> s;
    auto late = std::make_unique<Counter>();
    Counter added;
    Connection lateLink;
    std::vector<Connection> more;
    Connection first = s.ConnectScoped([&] {
        lateLink.Reset();
        late.reset();
        if (more.empty()) more.push_back(s.ConnectScoped([&added] { added.Add(1); }));
    });
    lateLink = s.ConnectScoped([&] { late->Add(1); });
    s.Emit();
    EXPECT_EQ(late, nullptr);
    EXPECT_EQ(added.calls, 0);
    s.Emit();
    EXPECT_EQ(added.calls, 1);
}

TEST(Signal, AConnectionMayOutliveItsSignal) {
    Counter c;
    Connection link;
    {
        Signal<int> s;
        link = s.Connect(&c, &Counter::Add);
        EXPECT_TRUE(link.Connected());
    }
    EXPECT_FALSE(link.Connected());
    link.Reset();  // nothing left to cut: no access to the signal that is gone
}

}  // namespace
}  // namespace qv
