#pragma once
// Display languages. The game shows its texts in one of four languages, chosen
// from the system language; a text with four versions is an array indexed by
// the language number: 0 Japanese, 1 English, 2 Chinese, 3 Korean.
#include <array>
#include <string>
#include <string_view>

#include "model/ModelState.h"

namespace qv {

// Exactly four versions, in the order ja, en, zh, ko.
using LocalizedText = std::array<std::string, 4>;

enum LanguageNumber : int { kJapanese = 0, kEnglish = 1, kChinese = 2, kKorean = 3 };

class Localize {
public:
    // The running game's display language. It starts at 0 (Japanese); the
    // battle root (CommonCanvas::LOCALIZE_NUMBER) refers to this same value.
    static constexpr StateRef<&ModelState::language> LOCALIZE_NUMBER{};

    // Language number for a system language as the OS or engine names it:
    // "ja_JP.UTF-8", "ko", "zh_TW", "zh-Hant", "Chinese", "ChineseTraditional",
    // "fr_FR"... Japanese 0, Korean 3, Chinese in any script 2, anything else
    // (an empty or unknown text included) 1, English.
    static int LanguageNumberFor(std::string_view systemLanguage);

    // Sets LOCALIZE_NUMBER from the system language; returns the new value.
    // The game calls it once, when the server client is created at the title.
    static int SetFromSystemLanguage(std::string_view systemLanguage);

    // The entry of the current language. An out-of-range LOCALIZE_NUMBER reads
    // as English rather than past the array.
    static const std::string& Pick(const LocalizedText& texts);
    static const std::string& Pick(const LocalizedText& texts, int languageNumber);
};

// A scene text whose authored text is the Japanese version, with the other
// three versions set beside it. Holds no widget: the text element calls
// TextFor when it starts and shows the result.
struct LocalizeTextBox {
    std::string englishText;
    std::string chaiText;  // Chinese
    std::string kanText;   // Korean

    // The text to show for `languageNumber`: Japanese keeps the authored text;
    // English uses englishText unless it is empty; Chinese and Korean use their
    // own text unless it is empty, else englishText (even when that is empty).
    std::string TextFor(std::string_view authoredJapanese, int languageNumber) const;
    std::string TextFor(std::string_view authoredJapanese) const {
        return TextFor(authoredJapanese, Localize::LOCALIZE_NUMBER);
    }

    // The entry of sList for the given system language, by the same rule as
    // the language choice (it does not read LOCALIZE_NUMBER).
    static const std::string& SetLanguage(const LocalizedText& sList, std::string_view systemLanguage);
};

}  // namespace qv
