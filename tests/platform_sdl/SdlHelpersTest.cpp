// The SDL backend's arithmetic and small helpers, without a display.
#include <gtest/gtest.h>

#include <map>

#include <cstdlib>

#include "platform/sdl/LruCache.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlHelpers.h"

namespace qv::sdl {
namespace {

void ExpectRect(Rect got, Rect want, const std::string& what) {
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.w, want.w) << what;
    EXPECT_FLOAT_EQ(got.h, want.h) << what;
}

TEST(SdlHelpers, LetterboxKeepsNineBySixteenCentred) {
    struct Case {
        float w, h;
        Rect fit;
    } cases[] = {
        {900, 1600, {0, 0, 900, 1600}},
        {450, 800, {0, 0, 450, 800}},
        {900, 800, {225, 0, 450, 800}},     // wide: bars left and right
        {900, 2000, {0, 200, 900, 1600}},   // tall: bars above and below
        {0, 0, {0, 0, 0, 0}},               // minimised
    };
    for (const Case& c : cases) ExpectRect(FitDesign(c.w, c.h), c.fit, std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(WindowToDesign({225, 0}, 900, 800), (Vec2{0, 0}));
    EXPECT_EQ(WindowToDesign({675, 800}, 900, 800), (Vec2{900, 1600}));
}

TEST(SdlHelpers, NineSliceBordersShrinkWhenTheNodeIsSmall) {
    // 30 x 30 sprite with 10-pixel borders into 15 x 100: the two side borders share the width.
    const auto pieces = NineSlice(30, 30, 10, {0, 0, 15, 100}, {1, 1});
    ExpectRect(pieces[0].dst, {0, 0, 7.5f, 10}, "top-left");
    ExpectRect(pieces[1].dst, {7.5f, 0, 0, 10}, "top edge vanishes");
    ExpectRect(pieces[5].dst, {7.5f, 10, 7.5f, 80}, "right edge");
    ExpectRect(pieces[4].src, {10, 10, 10, 10}, "middle of the sprite");
    // Scaled nodes scale their borders too; a border wider than half the sprite is clamped.
    ExpectRect(NineSlice(30, 30, 10, {0, 0, 300, 300}, {2, 2})[8].dst, {280, 280, 20, 20}, "scaled corner");
    ExpectRect(NineSlice(30, 30, 40, {0, 0, 300, 300}, {1, 1})[0].src, {0, 0, 15, 15}, "clamped border");
}

TEST(SdlHelpers, SystemLanguageFromTheLocaleEnvironment) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        std::string want;
    } cases[] = {
        {{{"LANG", "ja_JP.UTF-8"}}, "ja_JP.UTF-8"},
        {{{"LC_ALL", "ko_KR.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "en_US"}}, "ko_KR.UTF-8"},
        {{{"LC_MESSAGES", "zh_TW.UTF-8"}, {"LANG", "en_US"}}, "zh_TW.UTF-8"},
        {{{"LC_ALL", "C.UTF-8"}, {"LANG", "zh_CN.UTF-8"}}, "zh_CN.UTF-8"},  // C names no language
        {{{"LC_ALL", ""}, {"LANG", "POSIX"}}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        auto get = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(LanguageFromEnv(get), c.want);
    }
}

TEST(SdlHelpers, OnlyWebAddressesAreOpened) {
    for (const char* ok : {"https://example.com/", "http://a", "HTTPS://Example.com/x?y=$(id)"})
        EXPECT_TRUE(IsWebUrl(ok)) << ok;
    for (const char* bad : {"", "https://", "file:///etc/passwd", "-h", "mailto:a@b", "https://a b", "https://a\tb",
                            "https://a\x7f", " https://a"})
        EXPECT_FALSE(IsWebUrl(bad)) << bad;
}

TEST(SdlHelpers, LruDropsTheOldestAndKeepsWithinTheBudget) {
    LruCache<int, std::string> cache(3, 100);
    cache.Put(1, "a", 10);
    cache.Put(2, "b", 10);
    cache.Put(3, "c", 10);
    ASSERT_NE(cache.Get(1), nullptr);  // 1 is now the most recent
    cache.Put(4, "d", 10);
    EXPECT_EQ(cache.Get(2), nullptr);
    EXPECT_NE(cache.Get(1), nullptr);
    cache.Put(5, "e", 85);  // over the weight budget: the oldest go until it fits
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_EQ(cache.Weight(), 95u);
    cache.Put(6, "huge", 500);  // alone over the budget, still kept
    EXPECT_EQ(cache.Size(), 1u);
    EXPECT_EQ(*cache.Get(6), "huge");
}

TEST(SdlHelpers, NoDisplayIsReported) {
    // In a child: the parent may have a display (or a private Xvfb) in its environment.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            std::exit(SdlNoDisplayReason().empty() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qv::sdl
