// Session slices and the accessors into the current one.
#include "platform/SessionState.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace qv {
namespace {

// Checks that static accessors can be used like global variables while the values live in a slice
// object. Constructing a TestState makes it the current one, and each StateRef in Holder reaches
// its member there when used, so a write through Holder lands in that slice. Slices stack: when
// the current one ends, the latest still alive takes over.
struct Widget {
    int calls = 0;
    void Call() { ++calls; }
};

struct TestState : SessionSlice<TestState> {
    bool flag = false;
    int count = 0;
    Widget* widget = nullptr;
    std::array<float, 3> totals{};
    std::string name = "new";
};

struct Holder {
    static constexpr StateRef<&TestState::flag> flag{};
    static constexpr StateRef<&TestState::count> count{};
    static constexpr StateRef<&TestState::widget> widget{};
    static constexpr StateRef<&TestState::totals> totals{};
    static constexpr StateRef<&TestState::name> name{};
};

TEST(SessionState, AccessorsReadAndWriteTheCurrentSliceWithTheVariablesSyntax) {
    TestState game;
    Widget w;
    Holder::flag = true;
    Holder::count += 4;
    ++Holder::count;
    Holder::widget = &w;
    Holder::widget->Call();
    Holder::totals[1] = 2.5f;
    // On a pointer member the arrow reaches the pointee, as with widget above; here it reaches the
    // string itself.
    Holder::name->append("er");
    if (Holder::flag) Holder::count -= 1;
    EXPECT_TRUE(game.flag);
    EXPECT_EQ(game.count, 4);
    EXPECT_EQ(Holder::count, 4);
    EXPECT_EQ(w.calls, 1);
    EXPECT_EQ(game.totals[1], 2.5f);
    EXPECT_EQ(Holder::name, "newer");
    float sum = 0;
    for (float t : Holder::totals) sum += t;
    EXPECT_EQ(sum, 2.5f);
}

TEST(SessionState, ANewSliceStartsFromDefaultsAndTheEarlierOneComesBack) {
    TestState first;
    Holder::count = 7;
    {
        TestState second;
        EXPECT_EQ(Holder::count, 0);
        Holder::count = 9;
    }
    EXPECT_EQ(Holder::count, 7) << "the second game's writes stayed in it";
}

TEST(SessionState, ASliceEndingUnderALaterOneLeavesTheLaterOneCurrent) {
    // Optionals let the test end each slice when it chooses, where plain locals would end in
    // reverse order.
    std::optional<TestState> first(std::in_place), second(std::in_place), third(std::in_place);
    third->count = 3;
    second.reset();  // out of order: the middle of the stack
    EXPECT_EQ(Holder::count, 3);
    third.reset();
    first->count = 1;
    EXPECT_EQ(Holder::count, 1) << "the first is current again, not the ended second";
}

TEST(SessionStateDeathTest, ReadingStateThatNoGameHoldsStopsWithItsName) {
    // The cast forces the read; naming the accessor alone would not look up any slice.
    EXPECT_DEATH((void)static_cast<int&>(Holder::count), "no game session holds this state.*TestState");
}

}  // namespace
}  // namespace qv
