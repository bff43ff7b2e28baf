#pragma once
// The wire forms on the server side: form bodies in, record arrays out, and
// the validation every input passes before it reaches the store.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Store.h"

namespace qv::server {

// Decodes an application/x-www-form-urlencoded body. nullopt on a malformed
// escape or a field given twice.
std::optional<std::map<std::string, std::string>> ParseForm(std::string_view body);

// A decimal integer in [min, max]: digits only (an optional leading minus),
// no blanks, no leading "+".
std::optional<std::int64_t> ParseInt(std::string_view text, std::int64_t min, std::int64_t max);

// The upload in `form`, or the reason it is refused (a short text for the 400).
struct UploadParse {
    std::optional<Upload> upload;
    std::string error;
};
UploadParse ParseUpload(const std::map<std::string, std::string>& form);

struct ResultParse {
    std::optional<FightResult> result;
    std::string error;
};
ResultParse ParseResult(const std::map<std::string, std::string>& form);

// How a record is shown.
enum class View {
    Owner,   // to its owner: uid = the owner's id, true totals, "alias"
    Listed,  // in an opponent list or the ranking: uid = alias, true totals
    Target,  // read by alias before a fight: uid = alias, fight counts 0
};
void AppendRecord(std::string& out, const PlayerRow& p, View view, std::int64_t now, std::string_view ownerUid = {});
std::string RecordArray(const std::vector<PlayerRow>& rows, View view, std::int64_t now);

// Server-made opponents that fill an opponent list while the population is
// small: ids kPracticePrefix + 4 digits (no player can have one), named
// "Practice N", at the asker's reincarnation count.
PlayerRow PracticeOpponent(int number, std::int64_t tensei);

}  // namespace qv::server
