/*
 * Wraps nlohmann's non-throwing parse in an optional; the warning names the source, not the text.
 */
#include "platform/Json.h"

#include "platform/Log.h"

namespace qv {

std::optional<Json> ParseJson(std::string_view text, std::string_view what) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        Log::Warn("malformed JSON in {}", what);
        return std::nullopt;
    }
    return j;
}

}  // namespace qv
