#pragma once
// The JSON type by name only, for headers that hand it on by pointer or
// reference. nlohmann/json.hpp is heavy: only the sources that read or write
// JSON include platform/Json.h.
#include <nlohmann/json_fwd.hpp>

namespace qv {

using Json = nlohmann::ordered_json;

}  // namespace qv
