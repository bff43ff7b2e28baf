#pragma once
// JSON reader and writer. ordered_json keeps members in declaration order, which
// the saved record and the server records rely on; records map their fields by
// name with NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT or to_json/from_json.
#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

#include "platform/JsonFwd.h"

namespace qv {

// Parses text; logs and returns nullopt instead of throwing on malformed input.
std::optional<Json> ParseJson(std::string_view text, std::string_view what);

}  // namespace qv
