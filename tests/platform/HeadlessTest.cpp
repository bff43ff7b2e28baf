// The headless doubles over long runs: the sound log stays bounded and its
// counts stay exact; an idle HTTP poll does nothing and allocates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/headless/Headless.h"

// Counts this thread's allocations while asked to. Sanitizers bring their own
// allocator, so there the count is not taken.
namespace {
// Per-thread and off by default, so allocations by other threads, or outside a measured stretch,
// do not disturb the count.
thread_local bool g_counting = false;
thread_local long g_allocations = 0;
}  // namespace
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QV_COUNTS_ALLOCATIONS 0
#else
#define QV_COUNTS_ALLOCATIONS 1
// This replaces the allocator for the whole test binary. malloc may return null for zero bytes,
// while operator new must return a real pointer, hence the minimum of one.
void* operator new(std::size_t n) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Blocks come from malloc above, so both forms of delete have to hand them back to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace qv {
namespace {

const std::vector<std::string> kClips = {"Sound/SE/0", "Sound/SE/3", "Sound/LongSE/1"};

// Play i starts kClips[i % 3] at game time i.
void PlayRun(HeadlessAudio& audio, IAudioChannel& ch, int from, int to) {
    for (int i = from; i < to; ++i) {
        ch.SetClip(kClips[static_cast<size_t>(i) % kClips.size()]);
        ch.Play();
        // Time moves on after the play, so on a fresh audio object the first play is stamped 0.
        // The stamp equals i only when a run starts there from 0.
        audio.Update(1);
    }
}

TEST(HeadlessSoundLog, KeepsTheLatestPlaysInOrderAndCountsThemAll) {
    constexpr int kCap = static_cast<int>(PlayLog::kCapacity);
    // The sizes sit on both sides of the capacity, where the ring first overwrites an entry, and
    // then go round it several times.
    for (int plays : {0, 1, kCap - 1, kCap, kCap + 1, 3 * kCap + 7, 20000}) {
        SCOPED_TRACE(plays);
        HeadlessAudio audio;
        auto ch = audio.CreateChannel(IAudio::Kind::Effect);
        PlayRun(audio, *ch, 0, plays);
        const PlayLog& log = audio.Played();
        const int kept = std::min(plays, kCap);
        ASSERT_EQ(log.size(), static_cast<size_t>(kept));
        EXPECT_EQ(log.Total(), static_cast<std::uint64_t>(plays));
        // The expected count is the number of i below plays with i % 3 == c. For 7 plays, clip 0
        // gets (7 + 2 - 0) / 3 = 3, from plays 0, 3 and 6; clips 1 and 2 get 2 each. Overwritten
        // plays still count.
        for (size_t c = 0; c < kClips.size(); ++c)
            EXPECT_EQ(log.Count(kClips[c]), static_cast<std::uint64_t>((plays + 2 - static_cast<int>(c)) / 3))
                << kClips[c];
        EXPECT_EQ(log.Count("Sound/SE/9"), 0u);
        int play = plays - kept;  // the oldest kept
        for (const PlayedSound& p : log) {
            EXPECT_EQ(p.clip, kClips[static_cast<size_t>(play) % kClips.size()]);
            EXPECT_DOUBLE_EQ(p.at, play);
            ++play;
        }
        EXPECT_EQ(play, plays);
    }
}

TEST(HeadlessSoundLog, ClearStartsAfreshEvenAfterTheRingWrapped) {
    HeadlessAudio audio;
    auto ch = audio.CreateChannel(IAudio::Kind::Effect);
    PlayRun(audio, *ch, 0, static_cast<int>(PlayLog::kCapacity) + 100);
    audio.ClearPlayed();
    EXPECT_TRUE(audio.Played().empty());
    EXPECT_EQ(audio.Played().Total(), 0u);
    EXPECT_EQ(audio.Played().Count(kClips[0]), 0u);

    // Starting at 1 makes the first new entry a different clip from kClips[0], so log[0] proves
    // that reading begins at the first play after the clear.
    PlayRun(audio, *ch, 1, 4);  // SE/3, LongSE/1, SE/0
    const PlayLog& log = audio.Played();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].clip, kClips[1]);
    EXPECT_EQ(log.back().clip, kClips[0]);
    for (const auto& clip : kClips) EXPECT_EQ(log.Count(clip), 1u) << clip;
}

TEST(HeadlessSoundLog, AFullLogAndAClearEveryFrameAllocateNothing) {
    // With counting compiled out the total would stay 0 and the test would pass without measuring
    // anything.
    if (!QV_COUNTS_ALLOCATIONS) GTEST_SKIP() << "allocations are not counted under a sanitizer";
    HeadlessAudio audio;
    auto ch = audio.CreateChannel(IAudio::Kind::Effect);
    PlayRun(audio, *ch, 0, static_cast<int>(PlayLog::kCapacity));  // every slot and clip seen once
    g_allocations = 0;
    g_counting = true;
    PlayRun(audio, *ch, 0, 1000);
    // Clearing inside the measured stretch checks that it keeps the storage: the ten plays after
    // it must not allocate either.
    audio.ClearPlayed();
    PlayRun(audio, *ch, 0, 10);
    // Counting stops before the check, so allocations made by the test framework are left out.
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
}

TEST(FakeHttpClient, AnswersOnTheNextPollOnlyAndAnIdlePollCostsNothing) {
    int handled = 0;
    FakeHttpClient http([&](const FakeHttpClient::Request& r) {
        ++handled;
        return HttpResponse{false, "", 200, r.method + " " + r.url};
    });
    std::vector<std::string> answers;
    http.Get("/a", [&](const HttpResponse& res) {
        answers.push_back(res.body);
        // This request is made while Poll is delivering the first answer. It must wait for the
        // next Poll, so a callback that keeps asking cannot hold one Poll forever.
        http.PostForm("/b", {{"k", "v"}}, [&](const HttpResponse& again) { answers.push_back(again.body); });
    });
    EXPECT_EQ(handled, 0) << "answered inside Get";
    EXPECT_EQ(http.InFlight(), 1u);

    http.Poll();
    EXPECT_EQ(answers, std::vector<std::string>{"GET /a"}) << "a request asked inside a callback waits a poll";
    EXPECT_EQ(http.InFlight(), 1u);
    http.Poll();
    EXPECT_EQ(answers, (std::vector<std::string>{"GET /a", "POST /b"}));
    EXPECT_EQ(http.InFlight(), 0u);
    // The request list is a history: answered requests stay in it after InFlight drops to 0.
    ASSERT_EQ(http.Requests().size(), 2u);
    EXPECT_EQ(http.Requests()[1].body, "k=v");

    // A plain return rather than a skip, since the checks above have already run and their result
    // should stand.
    if (!QV_COUNTS_ALLOCATIONS) return;
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 1000; ++i) http.Poll();
    g_counting = false;
    EXPECT_EQ(g_allocations, 0);
    // Still 2 after a thousand idle polls: answered requests are not handed to the handler again.
    EXPECT_EQ(handled, 2);
}

}  // namespace
}  // namespace qv
