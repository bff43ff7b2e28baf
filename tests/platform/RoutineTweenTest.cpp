// Routines and tweens against the stepped game clock.
#include <gtest/gtest.h>

#include "EngineFixture.h"

namespace qv {
namespace {

// Drives coroutines and tweens through a fixture engine whose clock moves 1/48 s per Step, so a
// wait or a tween length can be checked by counting frames. Each coroutine below records its
// progress through references to the test's locals, and the tests compare those records between
// steps. Start takes an owner pointer along with the routine, and that pointer decides which
// routines stop together. The tween tests use the same stepping but watch a node's scale and
// position instead.
struct Owner : Component {};

Routine Sequence(std::vector<std::string>& log, const double& now) {
    log.push_back("start");
    co_await WaitSeconds{0.5};
    log.push_back("after 0.5 at " + std::to_string(static_cast<int>(now * 1000)));
    co_await NextFrame{};
    log.push_back("next frame");
}

TEST(Routine, StartsAtOnceThenWaitsGameTime) {
    test::EngineFixture f;
    Node& n = f.engine.scenes().Persistent().AddChild("n");
    auto& owner = n.AddComponent<Owner>();
    std::vector<std::string> log;
    f.engine.routines().Start(&owner, Sequence(log, f.engine.time().time));
    ASSERT_EQ(log, std::vector<std::string>{"start"});
    f.Step(23);  // 23/48 s < 0.5
    EXPECT_EQ(log.size(), 1u);
    f.Step(1);  // 24/48 = 0.5
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], "after 0.5 at 500");
    f.Step(1);
    EXPECT_EQ(log.back(), "next frame");
    EXPECT_EQ(f.engine.routines().Count(), 0u);
}

Routine Wake(std::vector<int>& log, const double& now, double seconds, int repeat = 1) {
    for (int i = 0; i < repeat; ++i) {
        co_await WaitSeconds{seconds};
        // Adding 0.5 before the cast rounds to the nearest frame, so a clock sum a hair under 4/48
        // still logs 4, not 3.
        log.push_back(static_cast<int>(now * 48 + 0.5));  // the frame it woke in
    }
}
Routine Spawner(std::vector<int>& log, RoutineRunner& runner, const void* owner, const double& now) {
    co_await WaitSeconds{2.0 / 48};
    // Start runs the new routine up to its first wait at once, so its 1/48 s counts from frame 3
    // and it wakes in frame 4.
    runner.Start(owner, Wake(log, now, 1.0 / 48));  // started inside a tick
    co_await NextFrame{};
    log.push_back(-static_cast<int>(now * 48 + 0.5));  // a frame wait after a time wait
}

TEST(Routine, EachWakesInItsOwnFrameWhileOthersWaitLonger) {
    // The ticks skip the frames before the earliest wait: a routine started
    // later, or from inside a tick, with a shorter wait still wakes on time.
    test::EngineFixture f;
    auto& owner = f.engine.scenes().Persistent().AddChild("n").AddComponent<Owner>();
    RoutineRunner& runner = f.engine.routines();
    const double& now = f.engine.time().time;
    std::vector<int> log;
    runner.Start(&owner, Wake(log, now, 10.0 / 48));
    f.Step(1);
    runner.Start(&owner, Wake(log, now, 3.0 / 48, 2));  // frames 4 and 7
    runner.Start(&owner, Spawner(log, runner, &owner, now));  // wakes at 3, starts one for 4, frame wait to 4
    f.Step(12);
    EXPECT_EQ(log, (std::vector<int>{4, -4, 4, 7, 10}));  // in the order they were started
    EXPECT_EQ(runner.Count(), 0u);
}

Routine Child(int& steps) {
    for (int i = 0; i < 3; ++i) {
        ++steps;
        co_await NextFrame{};
    }
}
Routine Parent(int& steps, bool& after) {
    co_await Child(steps);
    after = true;
}

TEST(Routine, AwaitingAChildResumesWhenItEnds) {
    test::EngineFixture f;
    int steps = 0;
    bool after = false;
    int owner;
    f.engine.routines().Start(&owner, Parent(steps, after));
    EXPECT_EQ(steps, 1);
    f.Step(2);
    // The start made step 1 and the two frames made 2 and 3; the child is still suspended in its
    // third frame wait, so the parent can't go on yet.
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(after);
    f.Step(2);
    EXPECT_TRUE(after);
}

Routine Forever(int& ticks) {
    for (;;) {
        ++ticks;
        co_await NextFrame{};
    }
}
Routine StopsItsOwner(RoutineRunner& r, const void* owner, bool& ranOn) {
    co_await NextFrame{};
    r.StopAll(owner);
    ranOn = true;  // the current step finishes; the routine never resumes again
    co_await NextFrame{};
    ranOn = false;
}

TEST(Routine, StopAllEndsEveryRoutineOfOneOwnerOnly) {
    test::EngineFixture f;
    int a = 0, b = 0;
    bool ranOn = false;
    int ownerA, ownerB;
    auto& r = f.engine.routines();
    r.Start(&ownerA, Forever(a));
    r.Start(&ownerA, StopsItsOwner(r, &ownerA, ranOn));
    r.Start(&ownerB, Forever(b));
    f.Step(1);
    EXPECT_TRUE(ranOn);
    f.Step(5);
    EXPECT_TRUE(ranOn);
    EXPECT_EQ(a, 2);  // the start and the one frame before the stop
    EXPECT_EQ(b, 7);
    EXPECT_EQ(r.Count(), 1u);
}

TEST(Routine, WaitUntilAndDestroyedOwner) {
    test::EngineFixture f;
    bool flag = false, done = false;
    Node& n = f.engine.scenes().Persistent().AddChild("n");
    auto& owner = n.AddComponent<Owner>();
    // The flags are parameters because a coroutine keeps its parameters in its own frame, while a
    // lambda's captures stay in the closure object and would dangle if that went first.
    auto body = [](bool& flag, bool& done) -> Routine {
        co_await WaitUntil{[&flag] { return flag; }};
        done = true;
    };
    auto h = f.engine.routines().Start(&owner, body(flag, done));
    f.Step(3);
    EXPECT_FALSE(done);
    flag = true;
    f.Step(1);
    EXPECT_TRUE(done);
    EXPECT_TRUE(h.Done());

    // A destroyed component's routines end with it.
    int ticks = 0;
    f.engine.routines().Start(&owner, Forever(ticks));
    n.Destroy();
    f.Step(3);
    // The one tick is from Start; the owner is gone before the next frame, so the loop is never
    // resumed.
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(f.engine.routines().Count(), 0u);
}

TEST(Tween, ScaleAfterDelayThenCallback) {
    test::EngineFixture f;
    Node& n = f.engine.scenes().Persistent().AddChild("popup");
    n.scale = {0, 0};
    int completed = 0;
    f.engine.tweens().ScaleTo(n, {1, 1}, 0.4f, 0.25f, [&] { ++completed; }, Ease::Linear);
    f.Step(12);  // 0.25 s: the delay has just run out
    EXPECT_NEAR(n.scale.x, 0.0f, 1e-4);
    f.Step(10);
    // After 22 frames 0.458 s have passed, 0.208 s of them past the delay, so the linear scale is
    // near 0.208 / 0.4 = 0.52.
    EXPECT_GT(n.scale.x, 0.3f);
    EXPECT_LT(n.scale.x, 1.0f);
    f.Step(10);
    EXPECT_EQ(n.scale, (Vec2{1, 1}));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(f.engine.tweens().Count(), 0u);
}

TEST(Tween, ShakeComesToRestAndDestroyedNodeDropsItsTween) {
    test::EngineFixture f;
    Node& n = f.engine.scenes().Persistent().AddChild("boss");
    n.pos = {100, 200};
    f.engine.tweens().ShakePosition(n, {20, 10}, 0.5f);
    f.Step(5);
    EXPECT_NE(n.pos, (Vec2{100, 200}));
    // Frame 35 lies past the shake's 0.5 s (24 frames), and the node must be back exactly where it
    // started, with no offset left.
    f.Step(30);
    EXPECT_EQ(n.pos, (Vec2{100, 200}));

    bool called = false;
    f.engine.tweens().ScaleTo(n, {2, 2}, 1.0f, 0, [&] { called = true; });
    n.Destroy();
    // Sixty frames are more than the 48 the tween would need, so a tween still alive would have
    // called back by now.
    f.Step(60);
    EXPECT_FALSE(called);
    EXPECT_EQ(f.engine.tweens().Count(), 0u);
}

}  // namespace
}  // namespace qv
