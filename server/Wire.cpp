/*
 * Turns form-encoded request text into checked Upload and FightResult values, and turns PlayerRow
 * values into JSON text. ParseForm yields a map of decoded fields, which ParseUpload and
 * ParseResult take as input. Both look for missing fields first, then check values one at a time
 * into a local struct that is moved into the result only after the last check, so a caller gets
 * either a value or a non-empty error. In the other direction, RecordArray calls AppendRecord per
 * row, and the append helpers all extend one caller-owned string. The functions keep no state
 * between calls.
 */
#include "Wire.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "online/Protocol.h"

namespace qv::server {
namespace {

// Returns -1 for a non-hex character, which Unescape tests before combining two digits.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> Unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must lie inside the text: for "%4", i is 0 and the size is 2, so 2 >= 2
            // refuses it before s[i + 2] is read.
            if (i + 2 >= s.size()) return std::nullopt;
            const int hi = HexValue(s[i + 1]);
            const int lo = HexValue(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // "%4A" gives 4 * 16 + 10 = 74, the letter J.
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void AppendEscaped(std::string& out, std::string_view s) {
    out.push_back('"');
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default:
                // The cast matters where char is signed: bytes from 0x80 up would be negative,
                // pass the < 0x20 test and be escaped as control characters. With it, UTF-8 bytes
                // are copied unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

// Writes the number as a quoted JSON string and ends with a comma, so another member must follow.
// The key is copied without escaping and must need none.
void AppendText(std::string& out, std::string_view key, std::int64_t value) {
    out.push_back('"');
    out += key;
    out += "\":\"";
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
    out += "\",";
}

// The pointer refers into `form` and lasts only as long as that entry; nullptr means the field is
// absent, while an empty value is still present.
const std::string* Field(const std::map<std::string, std::string>& form, std::string_view name) {
    const auto it = form.find(std::string(name));
    return it == form.end() ? nullptr : &it->second;
}

// "missing field X" for the first of `names` not in the form, else "".
template <std::size_t N>
std::string MissingField(const std::map<std::string, std::string>& form, const std::array<std::string_view, N>& names) {
    for (auto name : names) {
        if (!Field(form, name)) return "missing field " + std::string(name);
    }
    return "";
}

}  // namespace

std::optional<std::map<std::string, std::string>> ParseForm(std::string_view body) {
    std::map<std::string, std::string> out;
    std::size_t pos = 0;
    // An empty body gives an empty map. After a trailing "&", pos equals body.size(), which substr
    // still accepts; the empty part is skipped and the loop ends.
    while (pos <= body.size() && !body.empty()) {
        const auto amp = body.find('&', pos);
        const auto part = body.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
        if (!part.empty()) {
            const auto eq = part.find('=');
            // Only the first "=" splits, so "a=b=c" gives the value "b=c". Without any "=", eq is
            // npos and the whole part becomes the key, with an empty value.
            auto key = Unescape(part.substr(0, eq));
            auto value = eq == std::string_view::npos ? std::optional<std::string>("") : Unescape(part.substr(eq + 1));
            if (!key || !value) return std::nullopt;
            // Keys are compared after decoding, so "a=1&%61=2" counts as the same field twice and
            // is refused.
            if (!out.emplace(std::move(*key), std::move(*value)).second) return std::nullopt;
        }
        if (amp == std::string_view::npos) break;
        pos = amp + 1;
    }
    return out;
}

std::optional<std::int64_t> ParseInt(std::string_view text, std::int64_t min, std::int64_t max) {
    // 20 characters is the longest int64 text without leading zeros: the minimum, with 19 digits
    // and a minus sign.
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character it cannot use, so "12x" parses as 12 and is caught
    // only by the end check. Overflow is reported through ec.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (v < min || v > max) return std::nullopt;
    return v;
}

// Leaves `now` at 0 and `source` empty, as the form supplies neither. An empty source is exempt
// from the new-id limit, so a caller that wants the limit must set it.
UploadParse ParseUpload(const std::map<std::string, std::string>& form) {
    UploadParse r;
    r.error = MissingField(form, protocol::kUploadFields);
    if (!r.error.empty()) return r;
    Upload u;
    u.uid = *Field(form, "uid");
    if (!protocol::IsIdShape(u.uid) || protocol::IsPracticeId(u.uid)) {
        r.error = "bad uid";
        return r;
    }
    u.name = *Field(form, "name");
    if (!protocol::IsValidName(u.name)) {
        r.error = "bad name";
        return r;
    }
    // The order must match protocol::kUploadRanges entry by entry, since values are stored by
    // index. The assert compares only the lengths; a swapped pair would compile and store values
    // in the wrong fields.
    std::int64_t* targets[] = {&u.heroimage, &u.tenseicount, &u.mugenstage, &u.kakin, &u.tap,  &u.boss,
                               &u.kakera,    &u.crystal,     &u.battle,     &u.win,   &u.lose, &u.localnum};
    static_assert(std::size(targets) == protocol::kUploadRanges.size());
    for (std::size_t i = 0; i < protocol::kUploadRanges.size(); ++i) {
        const auto& range = protocol::kUploadRanges[i];
        // The dereference relies on every range.field also being listed in kUploadFields, which
        // MissingField has checked.
        const auto v = ParseInt(*Field(form, range.field), range.min, range.max);
        if (!v) {
            r.error = "bad " + std::string(range.field);
            return r;
        }
        *targets[i] = *v;
    }
    r.upload = std::move(u);
    return r;
}

ResultParse ParseResult(const std::map<std::string, std::string>& form) {
    ResultParse r;
    r.error = MissingField(form, protocol::kResultFields);
    if (!r.error.empty()) return r;
    FightResult f;
    f.target = *Field(form, "uid");
    if (!protocol::IsIdShape(f.target)) {
        r.error = "bad uid";
        return r;
    }
    // Filled in the order battle, win, lose, the order in which the protocol constants are
    // compared below. Each count is limited to 0 or 1, so battle=2 is refused here, and a
    // combination matching neither constant is refused afterwards.
    std::array<int, 3> counts{};
    const char* names[] = {"battle", "win", "lose"};
    for (int i = 0; i < 3; ++i) {
        const auto v = ParseInt(*Field(form, names[i]), 0, 1);
        if (!v) {
            r.error = "not one fight";
            return r;
        }
        counts[i] = static_cast<int>(*v);
    }
    if (counts == protocol::kDefenderWon) {
        f.defenderWon = true;
    } else if (counts == protocol::kDefenderLost) {
        f.defenderWon = false;
    } else {
        r.error = "not one fight";
        return r;
    }
    r.result = std::move(f);
    return r;
}

// `ownerUid` is read only for View::Owner; such a call must pass it, or uid is written as an empty
// string.
void AppendRecord(std::string& out, const PlayerRow& p, View view, std::int64_t now, std::string_view ownerUid) {
    out += "{\"uid\":";
    AppendEscaped(out, view == View::Owner ? ownerUid : std::string_view(p.alias));
    out += ",\"name\":";
    AppendEscaped(out, p.name);
    out.push_back(',');
    AppendText(out, "heroimage", p.heroimage);
    AppendText(out, "tenseicount", p.tenseicount);
    AppendText(out, "mugenstage", p.mugenstage);
    AppendText(out, "kakin", p.kakin);
    AppendText(out, "tap", p.tap);
    AppendText(out, "boss", p.boss);
    AppendText(out, "kakera", p.kakera);
    AppendText(out, "crystal", p.crystal);
    const bool target = view == View::Target;
    AppendText(out, "battle", target ? 0 : p.battle());
    AppendText(out, "win", target ? 0 : p.win());
    AppendText(out, "lose", target ? 0 : p.lose());
    AppendText(out, "localnum", p.localnum);
    AppendText(out, "oldtime", p.updated);
    if (view == View::Owner) {
        out += "\"alias\":";
        AppendEscaped(out, p.alias);
        out.push_back(',');
    }
    // Written last and without a trailing comma, which closes the comma left by the member before
    // it. Unlike the other numbers, it is a bare JSON number.
    out += "\"nowtime\":";
    out += std::to_string(now);
    out.push_back('}');
}

std::string RecordArray(const std::vector<PlayerRow>& rows, View view, std::int64_t now) {
    std::string out;
    // The size is only an estimate to reduce reallocations; longer records still fit because the
    // string grows.
    out.reserve(64 + rows.size() * 300);
    out.push_back('[');
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i) out.push_back(',');
        AppendRecord(out, rows[i], view, now);
    }
    out.push_back(']');
    return out;
}

// The same number always gives the same id, name, heroimage and boss: 17 gives the digits 0017,
// heroimage 7 and boss 2. Fields not set here keep their zero defaults, including the fight
// counts.
PlayerRow PracticeOpponent(int number, std::int64_t tensei) {
    PlayerRow p;
    char id[16];
    // The precision argument bounds the prefix, because a string_view need not end in a null. The
    // remainder keeps a non-negative number to four digits, so 12345 gets the id digits 2345 while
    // its name keeps 12345; ids repeat every 10000.
    std::snprintf(id, sizeof id, "%.*s%04d", static_cast<int>(protocol::kPracticePrefix.size()),
                  protocol::kPracticePrefix.data(), number % 10000);
    p.alias = id;
    p.name = std::string(protocol::kPracticeName) + std::to_string(number);
    p.heroimage = number % 10;
    p.tenseicount = tensei;
    p.boss = number % 5;  // the first maps' stage bosses
    return p;
}

}  // namespace qv::server
