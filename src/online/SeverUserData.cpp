/*
 * Reads the server's JSON into records and converts their texts to integers. ParseRecordArray runs
 * each array item through ReadRecord, which fills the text members by way of the kTexts table.
 * Neither touches the int_ members: those stay 0 until SetIntegerData is called on the record,
 * which converts with ParseInt32.
 */
#include "online/SeverUserData.h"

#include <charconv>
#include <limits>

#include "platform/Json.h"

namespace qv {
namespace {

using TextMember = SeverUserData::Text SeverUserData::*;

struct NamedText {
    std::string_view name;
    TextMember member;
};

constexpr NamedText kTexts[] = {
    {"uid", &SeverUserData::uid},         {"name", &SeverUserData::name},
    {"heroimage", &SeverUserData::heroimage}, {"tenseicount", &SeverUserData::tenseicount},
    {"mugenstage", &SeverUserData::mugenstage}, {"kakin", &SeverUserData::kakin},
    {"tap", &SeverUserData::tap},         {"boss", &SeverUserData::boss},
    {"kakera", &SeverUserData::kakera},   {"crystal", &SeverUserData::crystal},
    {"battle", &SeverUserData::battle},   {"win", &SeverUserData::win},
    {"lose", &SeverUserData::lose},       {"localnum", &SeverUserData::localnum},
    {"oldtime", &SeverUserData::oldtime}, {"alias", &SeverUserData::alias},
};

// On false, out may be partly filled, so the caller must drop it. A member that is missing or null
// leaves its text absent.
bool ReadRecord(const Json& j, SeverUserData& out) {
    if (!j.is_object()) return false;
    for (const auto& [name, member] : kTexts) {
        const auto it = j.find(name);
        if (it == j.end() || it->is_null()) continue;
        if (!it->is_string()) return false;
        out.*member = it->get<std::string>();
    }
    if (const auto it = j.find("nowtime"); it != j.end() && !it->is_null()) {
        if (!it->is_number_integer()) return false;
        const auto v = it->get<std::int64_t>();
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            return false;
        out.nowtime = static_cast<std::int32_t>(v);
    }
    return true;
}

}  // namespace

const std::string& SeverUserData::Show(const Text& t) {
    static const std::string empty;
    return t ? *t : empty;
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
    // from_chars takes a minus sign but no plus, so a plus is removed by hand. The inner test
    // keeps "+-5" from being read as -5.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // "12a" stops before the a and fails the end test; "2147483648" fails with a range error.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

void SeverUserData::SetIntegerData() {
    const std::pair<const Text*, std::int32_t*> order[] = {
        {&heroimage, &int_heroimage}, {&tenseicount, &int_tenseicount}, {&mugenstage, &int_mugenstage},
        {&kakin, &int_kakin},         {&tap, &int_tap},                 {&boss, &int_boss},
        {&kakera, &int_kakera},       {&crystal, &int_crystal}};
    for (const auto& [text, target] : order) {
        if (!*text) {
            *target = 0;
            continue;
        }
        const auto v = ParseInt32(**text);
        // With heroimage "3" and tenseicount "", int_heroimage becomes 3 and the other seven keep
        // their values.
        if (!v) return;
        *target = *v;
    }
}

std::optional<std::vector<SeverUserData>> ParseRecordArray(std::string_view body) {
    // The last argument turns exceptions off: broken JSON comes back as a discarded value.
    const Json j = Json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_array()) return std::nullopt;
    std::vector<SeverUserData> out;
    out.reserve(j.size());
    for (const auto& item : j) {
        SeverUserData d;
        // One bad record refuses the whole array; an empty array gives an empty vector, not
        // nullopt.
        if (!ReadRecord(item, d)) return std::nullopt;
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace qv
