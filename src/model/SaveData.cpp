#include "model/SaveData.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <concepts>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/Utf8.h"
#include "model/ModelState.h"

namespace qv {
namespace {

// ---- per-item records, field by field in stored order ----

template <class Self, class V>
    requires std::same_as<std::remove_const_t<Self>, FriendData>
void VisitRecord(Self& r, V&& v) {
    v("friendLevel", r.friendLevel);
    v("isEnableBoolInt", r.isEnableBoolInt);
    v("kyokaLevel", r.kyokaLevel);
}
template <class Self, class V>
    requires std::same_as<std::remove_const_t<Self>, SkillData>
void VisitRecord(Self& r, V&& v) {
    v("skillLevel", r.skillLevel);
    v("usedTime", r.usedTime);
}
template <class Self, class V>
    requires std::same_as<std::remove_const_t<Self>, SoubiData> || std::same_as<std::remove_const_t<Self>, HihouData>
void VisitRecord(Self& r, V&& v) {
    v("showBoolInt", r.showBoolInt);
    v("level", r.level);
}
template <class Self, class V>
    requires std::same_as<std::remove_const_t<Self>, KakeraData>
void VisitRecord(Self& r, V&& v) {
    v("showBoolInt", r.showBoolInt);
    v("kakera", r.kakera);
}

// ---- writing ----

// A float widened to double, in the shortest form that reads back exactly;
// a whole value gets ".0" (100 -> 100.0). Very large and very small values
// use an exponent, as the usual round-trip formatting does.
void AppendFloat(std::string& out, float f) {
    if (!std::isfinite(f)) {
        // JSON has no infinity or NaN; a number that overflowed keeps its sign
        // at the largest float rather than making the record unreadable.
        f = std::isnan(f) ? 0.0f : std::copysign(std::numeric_limits<float>::max(), f);
    }
    const double d = static_cast<double>(f);
    char buf[40];
    const double a = std::fabs(d);
    const bool scientific = a != 0.0 && (a < 1e-5 || a >= 1e15);
    char* end = std::to_chars(buf, buf + sizeof buf, d,
                              scientific ? std::chars_format::scientific : std::chars_format::fixed)
                    .ptr;
    out.append(buf, end);
    if (!scientific && std::string_view(buf, static_cast<std::size_t>(end - buf)).find('.') == std::string_view::npos)
        out += ".0";
}

void AppendHex4(std::string& out, unsigned v) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    out += kHex[(v >> 12) & 15];
    out += kHex[(v >> 8) & 15];
    out += kHex[(v >> 4) & 15];
    out += kHex[v & 15];
}

void AppendString(std::string& out, std::string_view s) {
    out += '"';
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 32 && c <= 126) {
            if (c == '"' || c == '\\') out += '\\';
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        switch (c) {
            case '\b': out += "\\b"; ++i; continue;
            case '\f': out += "\\f"; ++i; continue;
            case '\n': out += "\\n"; ++i; continue;
            case '\r': out += "\\r"; ++i; continue;
            case '\t': out += "\\t"; ++i; continue;
            default: break;
        }
        const char32_t cp = utf8::Next(s, i);  // a malformed byte is written as U+FFFD
        if (cp < 0x10000) {
            AppendHex4(out, cp);
        } else {
            const char32_t v = cp - 0x10000;
            AppendHex4(out, 0xD800 + (v >> 10));
            AppendHex4(out, 0xDC00 + (v & 0x3FF));
        }
    }
    out += '"';
}

// Appends to a string grown ahead of the writes and trimmed to what was
// written when it goes: the record is some 2,000 short pieces, and a string's
// own append checks and terminates at every one of them.
class Sink {
public:
    explicit Sink(std::string& s) : s_(s), n_(s.size()) {}
    ~Sink() { s_.resize(n_); }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    void Put(char c) { *Room(1) = c, ++n_; }
    void Put(std::string_view v) {
        std::memcpy(Room(v.size()), v.data(), v.size());
        n_ += v.size();
    }
    void Int(int v) {
        char* p = Room(16);
        n_ = static_cast<std::size_t>(std::to_chars(p, p + 16, v).ptr - s_.data());
    }
    // A piece made by a string-based writer (the rare floats and texts).
    template <class F> void Via(F&& write) {
        scratch_.clear();
        write(scratch_);
        Put(scratch_);
    }

private:
    char* Room(std::size_t k) {
        if (n_ + k > s_.size()) [[unlikely]]
            Grow(k);
        return s_.data() + n_;
    }
    [[gnu::noinline]] void Grow(std::size_t k) { s_.resize(std::max(s_.size() * 2, n_ + k + 256)); }
    std::string& s_;
    std::size_t n_;
    std::string scratch_;
};

class FieldWriter {
public:
    explicit FieldWriter(Sink& out) : out_(out) {}

    void operator()(const char* name, const int& v) {
        Key(name);
        out_.Int(v);
    }
    void operator()(const char* name, const std::string& v) {
        Key(name);
        out_.Via([&](std::string& o) { AppendString(o, v); });
    }
    void operator()(const char* name, const LocalDateTime& v) {
        Key(name);
        out_.Via([&](std::string& o) { AppendString(o, v.ToString()); });
    }
    void operator()(const char* name, const DamageSet& v) {
        Key(name);
        out_.Put("{\"rate\":");
        out_.Via([&](std::string& o) { AppendFloat(o, v.rate); });
        out_.Put(",\"damage\":");
        out_.Via([&](std::string& o) { AppendFloat(o, v.damage); });
        out_.Put('}');
    }
    void operator()(const char* name, const std::vector<int>& v) {
        Key(name);
        out_.Put('[');
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out_.Put(',');
            out_.Int(v[i]);
        }
        out_.Put(']');
    }
    template <class R>
    void operator()(const char* name, const ItemList<R>& v) {
        Key(name);
        out_.Put('[');
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out_.Put(',');
            if (!v[i]) {
                out_.Put("null");
                continue;
            }
            out_.Put('{');
            FieldWriter inner(out_);
            VisitRecord(*v[i], inner);
            out_.Put('}');
        }
        out_.Put(']');
    }

private:
    void Key(const char* name) {
        if (!first_) out_.Put(',');
        first_ = false;
        out_.Put('"');
        out_.Put(std::string_view(name));
        out_.Put("\":");
    }
    Sink& out_;
    bool first_ = true;
};

// ---- reading ----
//
// A strict streaming JSON reader that maps the text straight into the record:
// no document tree is built, which keeps loading a full record far below a
// millisecond. It accepts exactly RFC 8259 JSON (UTF-8 checked, surrogate
// pairs joined, no trailing text) and rejects the record at the first value
// whose type does not fit its field.

struct Number {
    bool whole = false;      // written without fraction or exponent and fits 64 bits
    std::int64_t i = 0;
    double d = 0;
};

class Cursor {
public:
    explicit Cursor(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    const std::string& Error() const { return error_; }
    bool Failed() const { return !error_.empty(); }
    bool Fail(const std::string& why) {
        if (error_.empty()) error_ = why;
        return false;
    }
    bool Syntax() { return Fail("not valid JSON (at byte " + std::to_string(p_ - begin_) + ")"); }

    void Ws() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
    }
    // The next significant character, 0 at the end.
    char Peek() {
        Ws();
        return p_ < end_ ? *p_ : '\0';
    }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++p_;
        return true;
    }
    bool AtEnd() {
        Ws();
        return p_ == end_;
    }

    bool String(std::string& out) {
        out.clear();
        if (!Take('"')) return Syntax();
        while (true) {
            const char* run = p_;
            while (p_ < end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
                   static_cast<unsigned char>(*p_) < 0x80)
                ++p_;
            out.append(run, p_);
            if (p_ >= end_) return Syntax();
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return Syntax();
            if (c >= 0x80) {
                std::size_t i = static_cast<std::size_t>(p_ - begin_);
                const std::string_view all(begin_, static_cast<std::size_t>(end_ - begin_));
                if (utf8::Decode(all, i) == utf8::kInvalid) return Syntax();
                out.append(p_, begin_ + i);
                p_ = begin_ + i;
                continue;
            }
            // A backslash escape.
            if (++p_ >= end_) return Syntax();
            const char e = *p_++;
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned cp;
                    if (!Hex4(cp)) return Syntax();
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return Syntax();  // a low half alone
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned lo;
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return Syntax();
                        p_ += 2;
                        if (!Hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) return Syntax();
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    }
                    utf8::Append(out, cp);
                    break;
                }
                default: return Syntax();
            }
        }
    }

    bool Num(Number& n) {
        Ws();
        const char* s = p_;
        if (p_ < end_ && *p_ == '-') ++p_;
        if (p_ >= end_ || !IsDigit(*p_)) return Syntax();
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ < end_ && IsDigit(*p_)) ++p_;
        }
        bool whole = true;
        if (p_ < end_ && *p_ == '.') {
            whole = false;
            ++p_;
            if (p_ >= end_ || !IsDigit(*p_)) return Syntax();
            while (p_ < end_ && IsDigit(*p_)) ++p_;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            whole = false;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ >= end_ || !IsDigit(*p_)) return Syntax();
            while (p_ < end_ && IsDigit(*p_)) ++p_;
        }
        n = Number{};
        if (whole) {
            auto [ptr, ec] = std::from_chars(s, p_, n.i);
            n.whole = ec == std::errc() && ptr == p_;
            if (n.whole) {
                n.d = static_cast<double>(n.i);
                return true;
            }
        }
        auto [ptr, ec] = std::from_chars(s, p_, n.d);
        // Out of double range reads as infinite: no field accepts that.
        if (ec == std::errc::result_out_of_range) n.d = std::numeric_limits<double>::infinity();
        else if (ec != std::errc() || ptr != p_) return Syntax();
        return true;
    }

    bool Literal(std::string_view word) {
        Ws();
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
            return Syntax();
        p_ += word.size();
        return true;
    }

    // Reads and drops any value (a key that names no field). Nesting is limited
    // so that a hostile text cannot exhaust the stack.
    bool Skip(int depth = 0) {
        if (depth > 256) return Fail("nested too deeply");
        switch (Peek()) {
            case '{': {
                ++p_;
                if (Take('}')) return true;
                std::string key;
                do {
                    if (!String(key) || !Take(':') || !Skip(depth + 1)) return Syntax();
                } while (Take(','));
                return Take('}') || Syntax();
            }
            case '[': {
                ++p_;
                if (Take(']')) return true;
                do {
                    if (!Skip(depth + 1)) return false;
                } while (Take(','));
                return Take(']') || Syntax();
            }
            case '"': {
                std::string s;
                return String(s);
            }
            case 't': return Literal("true");
            case 'f': return Literal("false");
            case 'n': return Literal("null");
            default: {
                Number n;
                return Num(n);
            }
        }
    }

    // Walks an object: for each key, onKey(key) must read its value.
    template <class OnKey>
    bool Object(OnKey&& onKey) {
        if (!Take('{')) return false;
        if (Take('}')) return true;
        std::string key;
        do {
            if (!String(key) || !Take(':')) return Syntax();
            if (!onKey(key)) return false;
        } while (Take(','));
        return Take('}') || Syntax();
    }

    // Walks an array: onElement() must read one element.
    template <class OnElement>
    bool Array(OnElement&& onElement) {
        if (!Take('[')) return false;
        if (Take(']')) return true;
        do {
            if (!onElement()) return false;
        } while (Take(','));
        return Take(']') || Syntax();
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    bool Hex4(unsigned& v) {
        if (end_ - p_ < 4) return false;
        v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = *p_++;
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<unsigned>(c - 'A' + 10);
            else return false;
        }
        return true;
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    std::string error_;
};

// Where a value sits ("friendDataList[3].friendLevel"), spelled out only for
// an error message, so reading builds no strings.
struct Where {
    const Where* parent = nullptr;
    const char* name = nullptr;
    long index = -1;

    std::string Str() const {
        std::string s = parent ? parent->Str() : std::string();
        if (name) {
            if (!s.empty()) s += '.';
            s += name;
        }
        if (index >= 0) s += "[" + std::to_string(index) + "]";
        return s;
    }
};

// A value that is not JSON is a syntax fault; one of the wrong type, a type fault.
bool TypeFault(Cursor& c, const Where& at, const char* wanted) {
    return c.Failed() ? false : c.Fail(at.Str() + ": expected " + wanted);
}

bool ReadInt(Cursor& c, int& out, const Where& at) {
    constexpr double kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    const char first = c.Peek();
    if (first != '-' && !(first >= '0' && first <= '9')) return TypeFault(c, at, "a whole number in 32 bits");
    Number n;
    if (!c.Num(n)) return false;
    // A whole value written as 3.0 is accepted, as some writers print integers so.
    const double v = n.whole ? static_cast<double>(n.i) : n.d;
    if (!(v >= kMin && v <= kMax) || v != std::trunc(v)) return TypeFault(c, at, "a whole number in 32 bits");
    out = static_cast<int>(v);
    return true;
}

bool ReadFloat(Cursor& c, float& out, const Where& at) {
    const char first = c.Peek();
    if (first != '-' && !(first >= '0' && first <= '9')) return TypeFault(c, at, "a finite float");
    Number n;
    if (!c.Num(n)) return false;
    // Narrowing is done only where it is defined: within the float range.
    if (!(std::fabs(n.d) <= static_cast<double>(std::numeric_limits<float>::max())))
        return TypeFault(c, at, "a finite float");
    out = static_cast<float>(n.d);
    return true;
}

bool ReadString(Cursor& c, std::string& out, const Where& at) {
    if (c.Peek() != '"') return TypeFault(c, at, "a string");
    return c.String(out);
}

// Reads the value of `key` into the field of that name, if one has it.
class KeyReader {
public:
    KeyReader(Cursor& c, const std::string& key, const Where* parent) : c_(c), key_(key), parent_(parent) {}

    bool Matched() const { return matched_; }
    bool Ok() const { return ok_; }

    void operator()(const char* name, int& f) {
        if (Mine(name)) ok_ = ReadInt(c_, f, Where{parent_, name});
    }
    void operator()(const char* name, std::string& f) {
        if (Mine(name)) ok_ = ReadString(c_, f, Where{parent_, name});
    }
    void operator()(const char* name, LocalDateTime& f) {
        if (!Mine(name)) return;
        const Where at{parent_, name};
        std::string s;
        ok_ = ReadString(c_, s, at);
        if (!ok_) return;
        if (auto t = LocalDateTime::Parse(s))
            f = *t;
        else
            ok_ = TypeFault(c_, at, "a date as MM/dd/yyyy HH:mm:ss");
    }
    void operator()(const char* name, DamageSet& f) {
        if (!Mine(name)) return;
        const Where at{parent_, name};
        if (c_.Peek() != '{') {
            ok_ = TypeFault(c_, at, "an object with rate and damage");
            return;
        }
        ok_ = c_.Object([&](const std::string& k) {
            if (k == "rate") return ReadFloat(c_, f.rate, Where{&at, "rate"});
            if (k == "damage") return ReadFloat(c_, f.damage, Where{&at, "damage"});
            return c_.Skip();
        });
    }
    void operator()(const char* name, std::vector<int>& f) {
        if (!Mine(name)) return;
        const Where at{parent_, name};
        if (c_.Peek() != '[') {
            ok_ = TypeFault(c_, at, "an array of whole numbers");
            return;
        }
        std::vector<int> v;
        v.reserve(f.size());
        ok_ = c_.Array([&] {
            int x = 0;
            if (!ReadInt(c_, x, Where{parent_, name, static_cast<long>(v.size())})) return false;
            v.push_back(x);
            return true;
        });
        if (ok_) f = std::move(v);
    }
    template <class R>
    void operator()(const char* name, ItemList<R>& f) {
        if (!Mine(name)) return;
        const Where at{parent_, name};
        if (c_.Peek() != '[') {
            ok_ = TypeFault(c_, at, "an array of records or null");
            return;
        }
        ItemList<R> v;
        v.reserve(f.size());
        ok_ = c_.Array([&] {
            const Where entry{parent_, name, static_cast<long>(v.size())};
            if (c_.Peek() == 'n') {
                v.emplace_back();  // an empty entry stays empty
                return c_.Literal("null");
            }
            if (c_.Peek() != '{') return TypeFault(c_, entry, "a record or null");
            R record{};
            const bool ok = c_.Object([&](const std::string& k) {
                KeyReader inner(c_, k, &entry);
                VisitRecord(record, inner);
                return inner.Matched() ? inner.Ok() : c_.Skip();
            });
            v.emplace_back(record);
            return ok;
        });
        if (ok_) f = std::move(v);
    }

private:
    bool Mine(const char* name) {
        if (matched_ || key_ != name) return false;
        matched_ = true;
        return true;
    }
    Cursor& c_;
    const std::string& key_;
    const Where* parent_;
    bool matched_ = false;
    bool ok_ = true;
};

// ---- bounds of loaded values ----
//
// What the game can reach, field by field; a loaded value outside is clamped
// to the nearest end. Counts are 0..INT_MAX (they saturate there, see
// SaturatingAdd); flags 0..1; the new-badge states 0..2; times game-clock
// seconds, never negative. The others:
//   bgmVolume, seVolume            0..10 (the volume buttons' steps)
//   levelUpTani                    1..201 (1, 11, 101, 201 "MAX")
//   setBossNumber                  0..199 (a map, or 100 + a boss row; the server's range)
//   heroAvatarNumber               0..49, getAvatarAmount 1..50 (50 avatars)
//   soubiSlotList                  -10 locked, -1 empty, 0..99 an item; -9..-2 read as
//                                  empty by the menu and become -1
//   tapCount 0..3999, crystalGetCount 500..3999 (a new record waits 500 taps, later
//                                  gifts 1000..3999)
//   mugenStageMax, stageNumberList 0..999990 (the endless map's last stage)
//   bossWinList                    0..2 (1 beaten; 2 the test seed)
//   nowMapNumber                   0..99 (rows of the enemy table)
//   heroLevel 1..1000000, friendLevel 0..1000000 (SaveBounds::kLevelMax)
//   kyokaLevel 0..100, skillLevel 0..30, treasure level 0..65536
//   goldSet                        rate 0..2^24 (past it adding 1 to the float does
//                                  nothing), mantissa not negative
//   soubiStokList                  entries 0..99; others are no equipment and are dropped
// Not bounded: beforeDougaKoukokuCount (nothing reads it), the texts and the date.
// The uploads the server accepts follow: every count it takes is >= 0, the
// avatar 0..49 and the defender 0..199.

struct IntBound {
    std::string_view field;  // "name", or "list.field" for a per-item record
    int min, max;
};

constexpr int kIntMax = INT_MAX;
constexpr IntBound kIntBounds[] = {
    {"firstGameSceneBoolInt", 0, 1},
    {"bgmVolume", 0, 10},
    {"seVolume", 0, 10},
    {"friendImageBoolInt", 0, 1},
    {"levelUpTani", 1, SaveBounds::kLevelUpTaniMax},
    {"tutorialBoolIntList", 0, 1},
    {"reviewBoolInt", 0, 1},
    {"koukokuAmount", 0, kIntMax},
    {"dougaGetBoolInt", 0, 1},
    {"crystal", 0, kIntMax},
    {"stone", 0, kIntMax},
    {"whiteBall", 0, kIntMax},
    {"preStageStone", 0, kIntMax},
    {"oldPlayTime", 0, kIntMax},
    {"taisenPlayTime", 0, kIntMax},
    {"setBossNumber", 0, 2 * SaveBounds::kTableRowsMax - 1},
    {"isTaisenEndBoolInt", 0, 1},
    {"isAreaBossKakeraEnabled", 0, 1},
    {"isTaisenEnableBoolInt", 0, 1},
    {"totalPlayTime", 0, kIntMax},
    {"zakoGekihaCount", 0, kIntMax},
    {"rareGekihaCount", 0, kIntMax},
    {"superRareGekihaCount", 0, kIntMax},
    {"ultraRareGekihaCount", 0, kIntMax},
    {"bossGekihaCount", 0, kIntMax},
    {"areaBossGekihaCount", 0, kIntMax},
    {"pvpResultList", 0, kIntMax},
    {"totalDragonStone", 0, kIntMax},
    {"preStageCount", 0, kIntMax},
    {"heroAvatarNumber", 0, SaveBounds::kAvatarCount - 1},
    {"getAvatarAmount", 1, SaveBounds::kAvatarCount},
    {"heroAvatarGetBoolIntList", 0, 1},
    {"dropAvatorItemList", 0, 1},
    {"dropSoubiList", 0, 1},
    {"soubiDataList.showBoolInt", 0, 2},
    {"soubiDataList.level", 0, kIntMax},
    {"soubiSlotList", -10, SaveBounds::kTableRowsMax - 1},
    {"hihouDataList.showBoolInt", 0, 2},
    {"hihouDataList.level", 0, SaveBounds::kHihouLevelMax},
    {"bossKakeraList.showBoolInt", 0, 2},
    {"bossKakeraList.kakera", 0, kIntMax},
    {"areaBossKakeraList.showBoolInt", 0, 2},
    {"areaBossKakeraList.kakera", 0, kIntMax},
    {"tapCount", 0, 3999},
    {"totalTapCount", 0, kIntMax},
    {"crystalGetCount", 500, 3999},
    {"mugenStageMax", 0, SaveBounds::kStageMax},
    {"heroLevel", 1, SaveBounds::kLevelMax},
    {"friendDataList.friendLevel", 0, SaveBounds::kLevelMax},
    {"friendDataList.isEnableBoolInt", 0, 1},
    {"friendDataList.kyokaLevel", 0, SaveBounds::kKyokaLevelMax},
    {"skillDataList.skillLevel", 0, SaveBounds::kSkillLevelMax},
    {"skillDataList.usedTime", 0, kIntMax},
    {"nowMapNumber", 0, SaveBounds::kTableRowsMax - 1},
    {"stageNumberList", 0, SaveBounds::kStageMax},
    {"bossWinList", 0, 2},
    {"soubiStokList", 0, SaveBounds::kTableRowsMax - 1},
};
constexpr float kGoldRateMax = 16777216.0f;  // 2^24

const IntBound* BoundOf(std::string_view field) {
    for (const IntBound& b : kIntBounds)
        if (b.field == field) return &b;
    return nullptr;
}

// A hostile record can hold millions of bad values: past this many lines the
// rest are counted in one.
constexpr std::size_t kMaxClampLines = 32;

class Bounder {
public:
    // `defaults`: the fields of a record of defaults, in visiting order.
    Bounder(const std::vector<const void*>& defaults, bool filled) : defaults_(defaults), filled_(filled) {}
    ~Bounder() {
        if (changes_ > kMaxClampLines)
            Log::Warn("SaveData: {} more loaded values were out of range and were brought within it",
                      changes_ - kMaxClampLines);
    }
    std::size_t Changes() const { return changes_; }

    void operator()(const char* name, int& f) {
        Next();
        if (const IntBound* b = BoundOf(name)) Clamp(name, -1, f, *b);
    }
    void operator()(const char*, std::string&) { Next(); }
    void operator()(const char*, LocalDateTime&) { Next(); }
    void operator()(const char* name, DamageSet& f) {
        Next();
        const DamageSet was = f;
        f.rate = std::clamp(f.rate, 0.0f, kGoldRateMax);
        f.damage = std::max(f.damage, 0.0f);
        if (!(f == was))
            Note(fmt::format("{} {{{}, {}}} is out of range; loaded as {{{}, {}}}", name, was.rate, was.damage, f.rate,
                             f.damage));
    }
    void operator()(const char* name, std::vector<int>& f) {
        const auto& d = *static_cast<const std::vector<int>*>(Next());
        const std::string_view n = name;
        if (n == "soubiStokList") {
            // A number that names no equipment is no item at all: dropped, not made into one.
            const IntBound& b = *BoundOf(n);
            const auto bad = [&](int x) { return x < b.min || x > b.max; };
            for (std::size_t i = 0; i < f.size(); ++i)
                if (bad(f[i])) Note(fmt::format("{}[{}] {} names no equipment; dropped", name, i, f[i]));
            f.erase(std::remove_if(f.begin(), f.end(), bad), f.end());
            return;
        }
        Pad(name, f, d);
        const IntBound* b = BoundOf(n);
        if (!b) return;
        for (std::size_t i = 0; i < f.size(); ++i) {
            if (n == "soubiSlotList" && f[i] > -10 && f[i] < -1) {
                Note(fmt::format("{}[{}] {} is neither locked nor open; loaded as -1", name, i, f[i]));
                f[i] = -1;
            }
            Clamp(name, static_cast<long>(i), f[i], *b);
        }
    }
    template <class R>
    void operator()(const char* name, ItemList<R>& f) {
        const auto& d = *static_cast<const ItemList<R>*>(Next());
        if (f.size() < d.size()) {
            Note(fmt::format("{} has {} entries; padded to {}", name, f.size(), d.size()));
            // After the first-run set-up every entry holds a record; the padding keeps that true.
            f.resize(d.size(), filled_ ? std::optional<R>(R{}) : std::nullopt);
        }
        for (std::size_t i = 0; i < f.size(); ++i) {
            if (!f[i]) continue;
            VisitRecord(*f[i], [&](const char* sub, int& v) {
                const std::string key = std::string(name) + "." + sub;
                if (const IntBound* b = BoundOf(key)) Clamp(key.c_str(), static_cast<long>(i), v, *b);
            });
        }
    }

private:
    const void* Next() { return defaults_.at(index_++); }

    void Pad(const char* name, std::vector<int>& f, const std::vector<int>& d) {
        if (f.size() >= d.size()) return;
        Note(fmt::format("{} has {} entries; padded to {}", name, f.size(), d.size()));
        f.insert(f.end(), d.begin() + static_cast<std::ptrdiff_t>(f.size()), d.end());
    }
    void Clamp(const char* name, long index, int& v, const IntBound& b) {
        if (v >= b.min && v <= b.max) return;
        const int was = v;
        v = std::clamp(v, b.min, b.max);
        const std::string at = index < 0 ? std::string(name) : fmt::format("{}[{}]", name, index);
        Note(fmt::format("{} {} is out of range {}..{}; loaded as {}", at, was, b.min, b.max, v));
    }
    void Note(const std::string& line) {
        if (++changes_ <= kMaxClampLines) Log::Warn("SaveData: {}", line);
    }

    const std::vector<const void*>& defaults_;
    std::size_t index_ = 0;
    bool filled_;
    std::size_t changes_ = 0;
};

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && IsLeap(y)) ? 29 : kDays[m - 1];
}

bool Valid(const LocalDateTime& t) {
    return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= DaysIn(t.year, t.month) && t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 &&
           t.second >= 0 && t.second <= 59;
}

}  // namespace

// ---- LocalDateTime ----

LocalDateTime LocalDateTime::FromTm(const std::tm& t) {
    LocalDateTime d{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
    if (d.second == 60) d.second = 59;  // a leap second has no stored form
    return Valid(d) ? d : LocalDateTime{};
}

std::string LocalDateTime::ToString() const {
    char buf[20];
    auto two = [&](int at, int v) {
        buf[at] = static_cast<char>('0' + (v / 10) % 10);
        buf[at + 1] = static_cast<char>('0' + v % 10);
    };
    two(0, month);
    buf[2] = '/';
    two(3, day);
    buf[5] = '/';
    two(6, year / 100);
    two(8, year % 100);
    buf[10] = ' ';
    two(11, hour);
    buf[13] = ':';
    two(14, minute);
    buf[16] = ':';
    two(17, second);
    return std::string(buf, 19);
}

std::optional<LocalDateTime> LocalDateTime::Parse(std::string_view s) {
    if (s.size() != 19 || s[2] != '/' || s[5] != '/' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    auto num = [&](std::size_t at, std::size_t len, int& out) {
        out = 0;
        for (std::size_t k = at; k < at + len; ++k) {
            if (s[k] < '0' || s[k] > '9') return false;
            out = out * 10 + (s[k] - '0');
        }
        return true;
    };
    LocalDateTime t;
    if (!num(0, 2, t.month) || !num(3, 2, t.day) || !num(6, 4, t.year) || !num(11, 2, t.hour) ||
        !num(14, 2, t.minute) || !num(17, 2, t.second) || !Valid(t))
        return std::nullopt;
    return t;
}

// ---- SaveData ----

void SaveData::AddData() {
    nowMapNumber = 15;
    for (int& s : stageNumberList) s = 1;
    for (int& b : bossWinList) b = 2;
}

void SaveData::AppendStoredText(std::string& out) const {
    out += '{';
    {
        Sink sink(out);
        VisitFields(*this, FieldWriter(sink));
    }
    out += '}';
}

std::string SaveData::ToStoredText() const {
    std::string out;
    out.reserve(16384);
    AppendStoredText(out);
    return out;
}

std::size_t SaveData::BoundLoaded() {
    static const SaveData kDefaults;
    std::vector<const void*> defaults;
    VisitFields(kDefaults, [&](const char*, const auto& f) { defaults.push_back(&f); });
    Bounder bounder(defaults, firstGameSceneBoolInt != 0);
    VisitFields(*this, bounder);
    return bounder.Changes();
}

bool SaveData::Continues(const SaveData& earlier, const SaveData& later) {
    return (earlier.userId.empty() || earlier.userId == later.userId) && later.totalTapCount >= earlier.totalTapCount &&
           later.totalPlayTime >= earlier.totalPlayTime;
}

std::optional<SaveData> SaveData::FromStoredText(std::string_view text, std::string* why) {
    Cursor c(text);
    SaveData record;
    bool ok = c.Peek() == '{' ? c.Object([&](const std::string& key) {
        KeyReader reader(c, key, nullptr);
        VisitFields(record, reader);
        return reader.Matched() ? reader.Ok() : c.Skip();
    })
                              : c.Fail("not a JSON object");
    if (ok && !c.AtEnd()) ok = c.Syntax();
    if (!ok) {
        if (why) *why = c.Error().empty() ? "not valid JSON" : c.Error();
        return std::nullopt;
    }
    return record;
}

}  // namespace qv

namespace qv {
SavableSlot<SaveData>& SaveData::Slot() { return ModelState::Current().record; }
}  // namespace qv
