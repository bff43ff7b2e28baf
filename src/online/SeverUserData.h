#pragma once
// One player's record as the server sends it (the type name is spelled so).
// Texts are absent until set: an absent text reads as "" where it is shown
// and as 0 where it is converted; an empty text is present and is not a
// number.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct SeverUserData {
    using Text = std::optional<std::string>;

    Text uid;  // a user id from mydata_get of one's own id, else a public alias
    Text name;
    Text heroimage;    // avatar number; sprites "Hero/" + number
    Text tenseicount;  // reincarnations
    Text mugenstage;   // best endless stage
    Text kakin;        // always "0" from this client; received values unused
    Text tap;          // total taps
    Text boss;         // PvP defender: below 100 a map's stage boss, else 100 + area-boss row
    Text kakera;       // fragments of that boss
    Text crystal;      // received values unused
    Text battle, win, lose;
    Text localnum;  // sender's display language; received values unused
    Text oldtime;   // server only; unused
    std::int32_t nowtime = 0;  // server clock, whole seconds since 1970 UTC
    // The owner's public alias; only in the answer to mydata_get of one's own
    // id. Lists carry aliases in uid, so this is how a client finds its own
    // record in them.
    Text alias;

    // Numeric forms, filled by SetIntegerData; never sent.
    std::int32_t int_heroimage = 0, int_tenseicount = 0, int_mugenstage = 0, int_kakin = 0, int_tap = 0,
                 int_boss = 0, int_kakera = 0, int_crystal = 0;

    // Converts heroimage, tenseicount, mugenstage, kakin, tap, boss, kakera,
    // crystal in this order: an absent text gives 0; the first text that is
    // not a 32-bit decimal integer ends the conversion quietly, leaving it and
    // the later numeric forms as they were. Changes only the int_ members.
    void SetIntegerData();

    // The text, or "" when absent.
    static const std::string& Show(const Text& t);
};

// A 32-bit decimal integer: an optional sign and digits, nothing else.
std::optional<std::int32_t> ParseInt32(std::string_view text);

// A response body read as a record array: nullopt unless it is a JSON array
// of objects whose known members have the right types (texts as strings or
// null, nowtime an integer in 32-bit range). Members it does not know are
// ignored. "null" is not a record array: callers check for it first.
std::optional<std::vector<SeverUserData>> ParseRecordArray(std::string_view body);

}  // namespace qv
