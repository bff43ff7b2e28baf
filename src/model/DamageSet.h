#pragma once
// Big numbers: a mantissa and an exponent counted in thousands, with the only
// arithmetic and the one display form the game uses for amounts that grow
// without bound (hit points, damage, gold, costs).
//
// Every operation works in 32-bit floats exactly as written below; the
// coarseness (a term two thousands-steps smaller is dropped) is part of the
// game's rules and shows in play, so do not "improve" it.
// No operation allocates, reads global state or depends on the locale.
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif
#include <string>
#include <string_view>

namespace qv {

// One big number: damage x 1000^rate. A value type: `CalcInput` is the one
// operation that changes a number in place, so everyone holding a reference
// to that DamageSet (for example an enemy's current hit points) sees it.
struct DamageSet {
    float rate = 0.0f;    // exponent in thousands; a whole number >= 0
    float damage = 0.0f;  // mantissa; normally [0, 1000), may lie below 1 after a subtraction

    constexpr DamageSet() = default;
    constexpr DamageSet(float rate_, float damage_) : rate(rate_), damage(damage_) {}

    friend constexpr bool operator==(const DamageSet&, const DamageSet&) = default;
};

// The display text of a DamageSet, held inline: making one never allocates.
class TaniText {
public:
    static constexpr std::size_t kCapacity = 63;

    TaniText() { buf_[0] = '\0'; }  // the rest stays unwritten: making one costs nothing

    std::string_view View() const { return {buf_.data(), len_}; }
    operator std::string_view() const { return View(); }  // NOLINT: meant to read like a string
    std::string Str() const { return std::string(View()); }
    const char* CStr() const { return buf_.data(); }
    std::size_t Size() const { return len_; }
    friend bool operator==(const TaniText& a, std::string_view b) { return a.View() == b; }

private:
    friend class DamageCalcMaster;
    std::array<char, kCapacity + 1> buf_;
    std::uint8_t len_ = 0;
};

class DamageCalcMaster {
public:
    // Suffixes by exponent: "", K, M, T, then a..z for 4..29.
    static constexpr std::array<std::string_view, 30> rateTitleList1 = {
        "",  "K", "M", "T", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k",
        "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    // Letters of the two- and three-letter suffixes.
    static constexpr std::array<std::string_view, 26> rateTitleList2 = {
        "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};

    // Approximately d + d2; never changes its arguments.
    static DamageSet CalcPlus(const DamageSet& d, const DamageSet& d2);
    // Approximately d1 - d2, keeping d1's exponent; zero instead of a negative result.
    static DamageSet CalcMainasu(const DamageSet& d1, const DamageSet& d2);
    // d x (bairitu + 1), normalised upward only (a factor below 1 leaves a small mantissa).
    static DamageSet CalcBairitu(const DamageSet& d, float bairitu);
    // True when d1 is strictly greater than d2 (CalcMainasu(d1, d2) is not zero).
    // CalcBool(gold, cost) is the affordability test: equal gold does not suffice.
    static bool CalcBool(const DamageSet& d1, const DamageSet& d2);
    // Fill fraction of a gauge; 100 when the exponents lie two or more steps apart.
    static float CalcGage(const DamageSet& maxHp, const DamageSet& nowHp);
    // Copies d2 into d1 in place.
    static void CalcInput(DamageSet& d1, const DamageSet& d2) { d1 = d2; }
    // The display text: rounded mantissa, one blank, suffix ("12.5 K", "7 ").
    // Exponents of 18282 and above, past "zzz", are written as the mantissa,
    // one blank, "e" and the exponent in thousands ("1.5 e18282").
    // The two floats go to the out-of-line part in registers, so a caller
    // need not keep its number in memory for a call it rarely makes.
    static TaniText CalcTani(const DamageSet& d) { return Tani(d.rate, d.damage); }

    // The exponent of d as the rules compare it: truncated toward zero.
    // Clamped to about +-2^30 (NaN gives 0) so that a difference of two
    // exponents never overflows, even for garbage read from a damaged record.
    static int Exponent(float rate);

private:
    static TaniText Tani(float rate, float damage);
};

// ---- inline definitions: these run several times per tap and per frame ----

namespace detail {
constexpr float kFloatMax = 3.40282347e38f;
constexpr float kExponentLimit = 1073741760.0f;  // the largest float below 2^30

// x / 1000.0f and x / 1000000.0f, bit for bit for every float (NaNs stay
// NaN): one rounding of the double product by the nearest double to 1/1000
// (1/1000000) always lands on the correctly rounded quotient, which the
// tests check over all 2^32 floats. A multiplication costs a fraction of a
// division.
inline float Thousandth(float x) { return static_cast<float>(static_cast<double>(x) * 0.001); }
inline float Millionth(float x) { return static_cast<float>(static_cast<double>(x) * 0.000001); }

// Exponent of a rate whose magnitude is 2^30 or more, or NaN: NaN 0, else
// the limit with the sign of rate.
inline int ClampedExponent(float rate) {
    if (rate != rate) return 0;
    const int limit = static_cast<int>(kExponentLimit);
    return rate > 0.0f ? limit : -limit;
}

// Exponent(to) - Exponent(from). Each exponent is one truncating conversion
// (on x86 it gives INT_MIN for NaN and for anything beyond int) and one
// test covers the pair: a pair within [0, 2^29) converts as it is, and any
// other (negative, huge, NaN) takes the exact clamped route. That route is
// inline: a call there would make the floats live across it spill to the
// stack on the common path too.
inline int ExponentGap(float from, float to) {
#if defined(__SSE__) || defined(_M_X64)
    const int a = _mm_cvtt_ss2si(_mm_set_ss(from));
    const int b = _mm_cvtt_ss2si(_mm_set_ss(to));
    if ((static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b)) < (1u << 29)) [[likely]]
        return b - a;
#else
    constexpr std::uint32_t kMagnitude = 0x7fffffffu, k2To30 = 0x4e800000u;
    if ((std::bit_cast<std::uint32_t>(from) & kMagnitude) < k2To30 && (std::bit_cast<std::uint32_t>(to) & kMagnitude) < k2To30)
        [[likely]]
        return static_cast<int>(to) - static_cast<int>(from);
#endif
    return DamageCalcMaster::Exponent(to) - DamageCalcMaster::Exponent(from);
}

// {rate, m}, and while the mantissa is 1000 or more: divided by 1000 with the
// exponent raised. The upper bound stops the loop on an infinite mantissa.
// Plain floats in and out keep both in registers once inlined.
inline DamageSet Normalised(float rate, float m) {
    // Positive floats order as their bits, and negative ones and NaNs fall
    // outside the window, so one unsigned test reads 1000 <= m <= kFloatMax.
    constexpr std::uint32_t kLow = std::bit_cast<std::uint32_t>(1000.0f);
    constexpr std::uint32_t kHigh = std::bit_cast<std::uint32_t>(kFloatMax);
    // A float test in front: on the usual path, a mantissa below 1000 (or
    // NaN, which fails both tests), it needs no move of the bits to an
    // integer register.
    if (m >= 1000.0f) [[unlikely]] {
        while (std::bit_cast<std::uint32_t>(m) - kLow <= kHigh - kLow) {
            m = Thousandth(m);
            rate += 1.0f;
        }
    }
    return {rate, m};
}

// A mantissa whose exponent lies gap steps above the one it meets, in the
// units of that one (gap <= 1).
inline float Scaled(float m, int gap) {
    if (gap == 0) return m;
    if (gap == -1) return Thousandth(m);
    if (gap <= -2) return Millionth(m);  // whatever the size of the gap
    return m * 1000.0f;
}

// CalcPlus when d's mantissa is not above 0.001 (or is NaN): the clamp of a
// negative mantissa and the downward shift, then the common rules.
DamageSet PlusSmallFirst(const DamageSet& d, const DamageSet& d2);
}  // namespace detail

// Written as the rules read, case by case: measured against branch-free
// forms (table-driven factors, selects), this is as fast or faster, because
// the cost is in the instructions, not in mispredicted branches.

inline int DamageCalcMaster::Exponent(float rate) {
    // |rate| below 2^30 (which excludes NaN and infinities) converts as it is;
    // one integer test on the bits keeps the common case to a single branch.
    const std::uint32_t magnitude = std::bit_cast<std::uint32_t>(rate) & 0x7fffffffu;
    if (magnitude < 0x4e800000u) [[likely]]
        return static_cast<int>(rate);
    return detail::ClampedExponent(rate);
}

inline DamageSet DamageCalcMaster::CalcPlus(const DamageSet& d, const DamageSet& d2) {
    // One test keeps the clamp and the downward shift off the common path:
    // neither applies to a mantissa above 0.001.
    if (!(d.damage > 0.001f)) [[unlikely]]
        return detail::PlusSmallFirst(d, d2);
    const int diff = detail::ExponentGap(d.rate, d2.rate);
    if (diff == 0) return detail::Normalised(d.rate, d.damage + d2.damage);
    if (diff == -1) return detail::Normalised(d.rate, d.damage + detail::Thousandth(d2.damage));
    if (diff <= -2) return d;  // the smaller term is dropped
    if (diff == 1) return detail::Normalised(d.rate + 1.0f, detail::Thousandth(d.damage) + d2.damage);
    return {d.rate + static_cast<float>(diff), d2.damage};  // d is dropped
}

inline DamageSet DamageCalcMaster::CalcMainasu(const DamageSet& d1, const DamageSet& d2) {
    const int diff = detail::ExponentGap(d1.rate, d2.rate);
    if (diff >= 2) return {};
    const float m = d1.damage - detail::Scaled(d2.damage, diff);
    if (m <= 0.0f) return {};
    return {d1.rate, m};
}

inline DamageSet DamageCalcMaster::CalcBairitu(const DamageSet& d, float bairitu) {
    return detail::Normalised(d.rate, (bairitu + 1.0f) * d.damage);
}

inline bool DamageCalcMaster::CalcBool(const DamageSet& d1, const DamageSet& d2) {
    // CalcMainasu's tests without its result: a difference that is not
    // "<= 0" is positive or NaN, and either is a nonzero mantissa.
    const int diff = detail::ExponentGap(d1.rate, d2.rate);
    if (diff >= 2) return false;
    return !(d1.damage - detail::Scaled(d2.damage, diff) <= 0.0f);
}

inline float DamageCalcMaster::CalcGage(const DamageSet& maxHp, const DamageSet& nowHp) {
    if (nowHp.damage <= 0.0f && nowHp.rate <= 0.0f) return 0.0f;
    const int diff = detail::ExponentGap(nowHp.rate, maxHp.rate);
    if (diff == 0) return nowHp.damage / maxHp.damage;
    if (diff == 1) return nowHp.damage / (maxHp.damage * 1000.0f);
    return 100.0f;
}

}  // namespace qv
