#pragma once
// The game server protocol, shared by the server (server/) and the client
// (online/ServerApi). One place for every path, name and limit on the wire.
//
// Seven endpoints below kBasePath. GETs carry one query value; POSTs are
// application/x-www-form-urlencoded with the fields in the order given.
//
//   GET  mydata_get.php?uid=ID         record array | "null"
//        ID is the asker's own user id: the owner's record, `uid` = ID, the
//        true fight totals, plus the member "alias" (the owner's public id).
//        ID is a public alias: that player's public view, `uid` = the alias,
//        battle/win/lose "0" (the fight counts a result post adds to).
//   POST userdata_post.php             kUploadFields        "ok" (not read)
//        The whole record of the uid's owner. Creates the record on the first
//        upload. An alias in "uid" changes nothing (403). Other players' fight
//        results are kept apart and are never lowered by an upload.
//   GET  taisendata_get.php?are=N      record array (kOpponentListSize records)
//        Records whose tenseicount is nearest N - 5, padded with practice
//        opponents (name kPracticeName + number, ids kPracticePrefix...) while
//        the population is small. May contain the asker's own record: the
//        client skips the record whose uid equals its own alias.
//   GET  rankingdata_get.php           record array (at most kRankingSize)
//        By tenseicount, then mugenstage, then tap, all descending, so equal
//        tenseicount rows stand together.
//   GET  myRanking_get.php?are=N       decimal integer
//        The number of players whose tenseicount is greater than N.
//   POST taisendata_post.php           kResultFields        "ok" (not read)
//        One fight's result on a defender, named by alias: exactly
//        battle 1, win 1, lose 0 (the defender won) or battle 1, win 0,
//        lose 1 (the defender lost); anything else is refused (400).
//
// Records: JSON objects; the text members (kTextMembers) are JSON strings,
// kNowTimeMember is a JSON integer (the server clock, whole seconds since
// 1970 UTC), members that the reader does not know are ignored. Lists carry
// aliases in `uid`, never a user id.
//
// Status codes: 200 answered; 400 bad input with a short plain-text reason;
// 403 an upload under an alias; 404 unknown path or fight target; 411 a POST
// body without a Content-Length (chunked); 413 body too large; 429 rate
// limit; 503 storage unavailable. The game client reads bodies,
// not status codes: every non-200 body is neither "null" nor a record array.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Utf8.h"

namespace qv::protocol {

// Raised whenever a request or response form changes meaning. The server sends
// it in the response header kVersionHeader.
inline constexpr int kVersion = 1;
inline constexpr std::string_view kVersionHeader = "X-Quorvane-Protocol";

inline constexpr std::string_view kBasePath = "/Brellik_Android/";
inline constexpr std::string_view kMyDataGet = "/Brellik_Android/mydata_get.php";
inline constexpr std::string_view kUserDataPost = "/Brellik_Android/userdata_post.php";
inline constexpr std::string_view kTaisenDataGet = "/Brellik_Android/taisendata_get.php";
inline constexpr std::string_view kRankingDataGet = "/Brellik_Android/rankingdata_get.php";
inline constexpr std::string_view kMyRankingGet = "/Brellik_Android/myRanking_get.php";
inline constexpr std::string_view kTaisenDataPost = "/Brellik_Android/taisendata_post.php";

inline constexpr std::string_view kQueryUid = "uid";
inline constexpr std::string_view kQueryAre = "are";

// userdata_post, in this order.
inline constexpr std::array<std::string_view, 14> kUploadFields = {
    "uid", "name", "heroimage", "tenseicount", "mugenstage", "kakin", "tap",
    "boss", "kakera", "crystal", "battle", "win", "lose", "localnum"};
// taisendata_post, in this order.
inline constexpr std::array<std::string_view, 4> kResultFields = {"uid", "battle", "win", "lose"};

// "No data": the whole body, four letters.
inline constexpr std::string_view kNullBody = "null";

// Record members sent as JSON strings.
inline constexpr std::array<std::string_view, 15> kTextMembers = {
    "uid", "name", "heroimage", "tenseicount", "mugenstage", "kakin", "tap", "boss",
    "kakera", "crystal", "battle", "win", "lose", "localnum", "oldtime"};
inline constexpr std::string_view kNowTimeMember = "nowtime";
// Only in the owner's own mydata_get record.
inline constexpr std::string_view kAliasMember = "alias";

// User ids and aliases share one shape.
inline constexpr std::string_view kIdAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
inline constexpr std::size_t kIdLength = 12;
// Ids with this prefix name the server's practice opponents: no player has one.
inline constexpr std::string_view kPracticePrefix = "practice";
inline constexpr std::string_view kPracticeName = "Practice ";

// A hero name: valid UTF-8, at most this many characters, no control characters.
inline constexpr std::size_t kNameMaxChars = 32;

// Opponent list length: a PvP field of up to 10 slots draws records a + i with
// a in 1..5 and may skip the asker's own record, so it needs 10 + 5 + 1.
inline constexpr int kOpponentListSize = 16;
inline constexpr int kRankingSize = 100;

// The two result posts a fight may make (fields battle, win, lose).
inline constexpr std::array<int, 3> kDefenderWon = {1, 1, 0};
inline constexpr std::array<int, 3> kDefenderLost = {1, 0, 1};

constexpr bool IsIdShape(std::string_view id) {
    if (id.size() != kIdLength) return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

constexpr bool IsPracticeId(std::string_view id) { return id.substr(0, kPracticePrefix.size()) == kPracticePrefix; }

// The one rule for the characters of a hero name, used by the name field, the
// upload and the server alike, so that a name the player can type is never
// refused upstream. Refused: what is not a character (malformed UTF-8,
// surrogates, beyond U+10FFFF, noncharacters), control characters (U+0000..
// U+001F, U+007F..U+009F), line and paragraph separators, the byte order mark,
// the bidirectional controls, which would let a name reorder the text
// around it in other players' lists, and the zero-width characters.
constexpr bool IsAcceptedNameChar(char32_t cp) {
    if (cp == utf8::kInvalid || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return false;
    if (cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF) return false;
    if (cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
        (cp >= 0x2066 && cp <= 0x2069))
        return false;
    // Zero-width characters and invisible operators: two names that look
    // alike must not be told apart by something unseen.
    if ((cp >= 0x200B && cp <= 0x200D) || (cp >= 0x2060 && cp <= 0x2064) || cp == 0x180E) return false;
    if ((cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE) return false;
    return true;
}

// Counts the characters of a valid name; returns -1 for invalid UTF-8 (overlong
// forms, surrogates, beyond U+10FFFF) or a character IsAcceptedNameChar refuses.
constexpr long NameChars(std::string_view s) {
    long chars = 0;
    for (std::size_t i = 0; i < s.size(); ++chars) {
        if (!IsAcceptedNameChar(utf8::Decode(s, i))) return -1;
    }
    return chars;
}

// A practice opponent's name (kPracticeName and digits): no player may take
// one, or a list could show a player as a practice opponent.
constexpr bool IsPracticeName(std::string_view s) {
    if (s.size() <= kPracticeName.size() || s.substr(0, kPracticeName.size()) != kPracticeName) return false;
    for (char c : s.substr(kPracticeName.size()))
        if (c < '0' || c > '9') return false;
    return true;
}

// s with every refused character and malformed byte dropped, cut to maxChars
// characters: always a valid name when maxChars <= kNameMaxChars. A practice
// opponent's name keeps its letters with "_" for the space ("Practice_3").
inline std::string CleanName(std::string_view s, std::size_t maxChars = kNameMaxChars) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size() && chars < maxChars;) {
        const std::size_t at = i;
        if (!IsAcceptedNameChar(utf8::Decode(s, i))) continue;
        out.append(s, at, i - at);
        ++chars;
    }
    if (IsPracticeName(out)) out[kPracticeName.size() - 1] = '_';
    return out;
}

constexpr bool IsValidName(std::string_view s) {
    const long n = NameChars(s);
    return n >= 0 && static_cast<std::size_t>(n) <= kNameMaxChars && !IsPracticeName(s);
}

// Value ranges of the upload's integer fields (inclusive). Counts are
// non-negative 32-bit values; the avatar, boss and language numbers are table
// indices (boss: a map number below 100, an area boss 100 + row).
struct FieldRange {
    std::string_view field;
    long long min, max;
};
inline constexpr long long kInt32Max = 2147483647;
inline constexpr std::array<FieldRange, 12> kUploadRanges = {{
    {"heroimage", 0, 49},
    {"tenseicount", 0, kInt32Max},
    {"mugenstage", 0, kInt32Max},
    {"kakin", 0, kInt32Max},
    {"tap", 0, kInt32Max},
    {"boss", 0, 199},
    {"kakera", 0, kInt32Max},
    {"crystal", 0, kInt32Max},
    {"battle", 0, kInt32Max},
    {"win", 0, kInt32Max},
    {"lose", 0, kInt32Max},
    {"localnum", 0, 3},
}};

}  // namespace qv::protocol
