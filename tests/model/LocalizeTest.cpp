/*
 * Checks how a system language name becomes a language number, 0 to 3, and how that number selects
 * one of four texts. Pick reads the shared LOCALIZE_NUMBER, TextFor takes the number as an
 * argument, and SetLanguage works from the system language. The shared number belongs to the
 * current ModelState, so tests that depend on it create one first.
 */
#include "model/Localize.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(LanguageChoice, FromTheSystemLanguage) {
    // "kok_IN" and "jv" stand here because a bare two-letter prefix match would be wrong: "kok"
    // starts with "ko" but must give 1, not 3.
    const std::pair<const char*, int> cases[] = {
        {"ja_JP.UTF-8", 0}, {"ja", 0},       {"Japanese", 0},           {"ko", 3},          {"ko_KR.UTF-8", 3},
        {"Korean", 3},      {"zh_TW", 2},    {"zh_CN.UTF-8", 2},        {"zh-Hant-HK", 2},  {"zh-Hans", 2},
        {"Chinese", 2},     {"ChineseTraditional", 2}, {"ChineseSimplified", 2}, {"fr", 1}, {"fr_FR.UTF-8", 1},
        {"en_US", 1},       {"", 1},         {"C", 1},                  {"POSIX", 1},       {"kok_IN", 1},
        {"jv", 1},          {"ja:en", 0},    {"de_DE@euro", 1},
    };
    for (const auto& [system, expected] : cases) EXPECT_EQ(Localize::LanguageNumberFor(system), expected) << system;
}

TEST(LanguageChoice, SetsTheSharedNumberAndPicksTheEntry) {
    ModelState game;
    const LocalizedText caption = {"タップダメージ", "Tap damage", "点击损害", "탭 데미지"};
    EXPECT_EQ(Localize::SetFromSystemLanguage("zh_TW"), 2);
    EXPECT_EQ(Localize::Pick(caption), "点击损害");
    Localize::LOCALIZE_NUMBER = 7;  // never read past the four entries
    EXPECT_EQ(Localize::Pick(caption), "Tap damage");
    {
        ModelState next;  // a new game starts in Japanese
        EXPECT_EQ(Localize::LOCALIZE_NUMBER, kJapanese);
    }
    EXPECT_EQ(Localize::LOCALIZE_NUMBER, 7) << "the game before it is current again";
}

TEST(LocalizeTextBox, FourRules) {
    const LocalizeTextBox full{"Start", "开始", "시작"};
    const LocalizeTextBox noKorean{"Start", "开始", ""};
    // The fallbacks differ by language: with all three fields empty, 1 returns to the Japanese
    // argument, while 2 and 3 yield an empty text.
    const LocalizeTextBox onlyJapanese{"", "", ""};
    EXPECT_EQ(full.TextFor("はじめる", 0), "はじめる");
    EXPECT_EQ(full.TextFor("はじめる", 1), "Start");
    EXPECT_EQ(full.TextFor("はじめる", 2), "开始");
    EXPECT_EQ(full.TextFor("はじめる", 3), "시작");
    EXPECT_EQ(noKorean.TextFor("はじめる", 3), "Start");
    EXPECT_EQ(onlyJapanese.TextFor("はじめる", 1), "はじめる");
    EXPECT_EQ(onlyJapanese.TextFor("はじめる", 2), "");
    EXPECT_EQ(onlyJapanese.TextFor("はじめる", 3), "");
}

TEST(LocalizeTextBox, SetLanguageAsksTheSystemLanguageNotTheSharedNumber) {
    ModelState game;  // language 0
    // Reading the shared number 0 would return "ja" in both checks below.
    const LocalizedText texts = {"ja", "en", "zh", "ko"};
    EXPECT_EQ(LocalizeTextBox::SetLanguage(texts, "ko_KR"), "ko");
    EXPECT_EQ(LocalizeTextBox::SetLanguage(texts, "it"), "en");
}

}  // namespace
}  // namespace qv
