/*
 * Turns a system language string into one of four language numbers and uses such a number to
 * choose among texts. LanguageNumberFor matches without touching shared state;
 * SetFromSystemLanguage stores its result in LOCALIZE_NUMBER, which the one-argument Pick then
 * reads.
 */
#include "model/Localize.h"

#include <algorithm>

namespace qv {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only s is lowered, so prefix must already be in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(s[i]) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

int Localize::LanguageNumberFor(std::string_view lang) {
    // A list such as "ja:en" (the LANGUAGE variable) names the preferred one first.
    lang = lang.substr(0, lang.find(':'));
    // Engine-style names ("Japanese", "ChineseSimplified", ...).
    if (StartsWithNoCase(lang, "japanese")) return kJapanese;
    if (StartsWithNoCase(lang, "korean")) return kKorean;
    if (StartsWithNoCase(lang, "chinese")) return kChinese;
    // Locale-style codes: the language is what stands before '_', '-', '.' or '@'.
    const std::size_t end = std::min(lang.find_first_of("_-.@"), lang.size());
    // Without a separator, find_first_of gives npos, which min cuts down to the full length.
    // "zh-Hant" leaves "zh".
    const std::string_view code = lang.substr(0, end);
    if (code.size() != 2 && code.size() != 3) return kEnglish;
    // Lengths must agree as well, so "kok" is not taken for "ko" and ends as English.
    auto is = [&](std::string_view c) { return code.size() == c.size() && StartsWithNoCase(code, c); };
    if (is("ja") || is("jpn")) return kJapanese;
    if (is("ko") || is("kor")) return kKorean;
    if (is("zh") || is("zho") || is("chi")) return kChinese;
    return kEnglish;
}

int Localize::SetFromSystemLanguage(std::string_view systemLanguage) {
    LOCALIZE_NUMBER = LanguageNumberFor(systemLanguage);
    return LOCALIZE_NUMBER;
}

const std::string& Localize::Pick(const LocalizedText& texts, int languageNumber) {
    // Tested while still signed, because the cast below would turn -1 into a huge index.
    if (languageNumber < 0 || languageNumber > 3) languageNumber = kEnglish;
    return texts[static_cast<std::size_t>(languageNumber)];
}

const std::string& Localize::Pick(const LocalizedText& texts) { return Pick(texts, LOCALIZE_NUMBER); }

std::string LocalizeTextBox::TextFor(std::string_view authoredJapanese, int languageNumber) const {
    switch (languageNumber) {
        case kEnglish: return englishText.empty() ? std::string(authoredJapanese) : englishText;
        case kChinese: return chaiText.empty() ? englishText : chaiText;
        case kKorean: return kanText.empty() ? englishText : kanText;
        // Any number outside 0..3 also lands here and shows the authored Japanese, unlike Pick,
        // which falls back to English.
        default: return std::string(authoredJapanese);
    }
}

const std::string& LocalizeTextBox::SetLanguage(const LocalizedText& sList, std::string_view systemLanguage) {
    // No range check is needed, since LanguageNumberFor returns only 0..3. The result refers into
    // sList, which must outlive it.
    return sList[static_cast<std::size_t>(Localize::LanguageNumberFor(systemLanguage))];
}

}  // namespace qv
