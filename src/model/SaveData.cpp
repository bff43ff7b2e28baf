#include "model/SaveData.h"

#include <charconv>
#include <cmath>
#include <concepts>
#include <limits>
#include <type_traits>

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

void AppendInt(std::string& out, int v) {
    char buf[16];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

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

// Decodes one UTF-8 sequence at s[i]; a malformed one yields U+FFFD and one byte.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned c = b(i);
    std::size_t len;
    char32_t cp;
    if (c < 0x80) {
        ++i;
        return c;
    } else if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + len > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned cc = b(i + k);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        ++i;
        return 0xFFFD;
    }
    i += len;
    return cp;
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
        const char32_t cp = NextCodePoint(s, i);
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

class FieldWriter {
public:
    explicit FieldWriter(std::string& out) : out_(out) {}

    void operator()(const char* name, const int& v) {
        Key(name);
        AppendInt(out_, v);
    }
    void operator()(const char* name, const std::string& v) {
        Key(name);
        AppendString(out_, v);
    }
    void operator()(const char* name, const LocalDateTime& v) {
        Key(name);
        AppendString(out_, v.ToString());
    }
    void operator()(const char* name, const DamageSet& v) {
        Key(name);
        out_ += "{\"rate\":";
        AppendFloat(out_, v.rate);
        out_ += ",\"damage\":";
        AppendFloat(out_, v.damage);
        out_ += '}';
    }
    void operator()(const char* name, const std::vector<int>& v) {
        Key(name);
        out_ += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out_ += ',';
            AppendInt(out_, v[i]);
        }
        out_ += ']';
    }
    template <class R>
    void operator()(const char* name, const ItemList<R>& v) {
        Key(name);
        out_ += '[';
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) out_ += ',';
            if (!v[i]) {
                out_ += "null";
                continue;
            }
            out_ += '{';
            FieldWriter inner(out_);
            VisitRecord(*v[i], inner);
            out_ += '}';
        }
        out_ += ']';
    }

private:
    void Key(const char* name) {
        if (!first_) out_ += ',';
        first_ = false;
        out_ += '"';
        out_ += name;
        out_ += "\":";
    }
    std::string& out_;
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
                const std::size_t at = i;
                if (NextCodePoint(all, i) == 0xFFFD && !IsEncodedReplacement(all, at)) return Syntax();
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
                    AppendUtf8(out, cp);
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
    // NextCodePoint also yields U+FFFD for the character itself, written as EF BF BD.
    static bool IsEncodedReplacement(std::string_view s, std::size_t at) {
        return s.substr(at, 3) == "\xEF\xBF\xBD";
    }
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
    static void AppendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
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
        ok_ = ok_ && Long(v.size(), f.size(), at);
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
        ok_ = ok_ && Long(v.size(), f.size(), at);
        if (ok_) f = std::move(v);
    }

private:
    bool Mine(const char* name) {
        if (matched_ || key_ != name) return false;
        matched_ = true;
        return true;
    }
    // The rules index these arrays up to their default length.
    bool Long(std::size_t found, std::size_t needed, const Where& at) {
        return found >= needed || c_.Fail(at.Str() + ": expected at least " + std::to_string(needed) +
                                          " entries, found " + std::to_string(found));
    }

    Cursor& c_;
    const std::string& key_;
    const Where* parent_;
    bool matched_ = false;
    bool ok_ = true;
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
    VisitFields(*this, FieldWriter(out));
    out += '}';
}

std::string SaveData::ToStoredText() const {
    std::string out;
    out.reserve(16384);
    AppendStoredText(out);
    return out;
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
