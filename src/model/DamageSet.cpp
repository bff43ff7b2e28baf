#include "model/DamageSet.h"

#include <charconv>

namespace qv {
namespace {

// Decimal digits of n >= 0; the usual shown values (below 1000) without a call.
char* WriteDigits(char* p, long long n) {
    if (n < 10) {
        *p++ = static_cast<char>('0' + n);
    } else if (n < 100) {
        *p++ = static_cast<char>('0' + n / 10);
        *p++ = static_cast<char>('0' + n % 10);
    } else if (n < 1000) {
        *p++ = static_cast<char>('0' + n / 100);
        *p++ = static_cast<char>('0' + n / 10 % 10);
        *p++ = static_cast<char>('0' + n % 10);
    } else {
        p = std::to_chars(p, p + 24, n).ptr;
    }
    return p;
}

// Writes a whole number held in a double (|v| < 1e15) as decimal digits.
char* WriteWhole(char* p, double v) {
    auto n = static_cast<long long>(v);
    if (n < 0) {
        *p++ = '-';
        n = -n;
    }
    return WriteDigits(p, n);
}

// Writes n / 100 (|n| < 1e15) in its shortest form: "12.5", "7", "999.99".
// For such n the shortest decimal that reads back as the double n / 100.0 is
// n / 100 itself with trailing zeros dropped, so integer digits suffice.
char* WriteHundredths(char* p, double v) {
    auto n = static_cast<long long>(v);
    if (n < 0) {
        *p++ = '-';
        n = -n;
    }
    p = WriteDigits(p, n / 100);
    const int frac = static_cast<int>(n % 100);
    if (frac != 0) {
        *p++ = '.';
        *p++ = static_cast<char>('0' + frac / 10);
        if (frac % 10 != 0) *p++ = static_cast<char>('0' + frac % 10);
    }
    return p;
}

}  // namespace

namespace detail {
namespace {
// Rare: only a mantissa of 0.001 or less at an exponent of 1 or more.
void ShiftVanishingDown(float& rate, float& m, int& e) {
    if (m == 0.0f) {
        // A zero at any exponent becomes a zero at exponent 0, in one step so
        // that a huge exponent cannot make it loop.
        rate -= std::trunc(rate);
        e = DamageCalcMaster::Exponent(rate);
        return;
    }
    // A positive mantissa passes 0.001 within 15 steps.
    while (m <= 0.001f && e >= 1) {
        m *= 1000.0f;
        rate -= 1.0f;
        --e;
    }
}
}  // namespace

DamageSet PlusSmallFirst(const DamageSet& d, const DamageSet& d2) {
    DamageSet r = d;
    if (r.damage < 0.0f) r.damage = 0.0f;
    int e = DamageCalcMaster::Exponent(r.rate);
    if (r.damage <= 0.001f && e >= 1) ShiftVanishingDown(r.rate, r.damage, e);
    const int diff = DamageCalcMaster::Exponent(d2.rate) - e;
    if (diff == 0) {
        r.damage += d2.damage;
    } else if (diff == -1) {
        r.damage += Thousandth(d2.damage);
    } else if (diff <= -2) {
        return r;  // the smaller term is dropped
    } else if (diff == 1) {
        r.rate += 1.0f;
        r.damage = Thousandth(r.damage) + d2.damage;
    } else {
        return {r.rate + static_cast<float>(diff), d2.damage};  // d is dropped
    }
    return Normalised(r.rate, r.damage);
}
}  // namespace detail

TaniText DamageCalcMaster::Tani(float rate, float damage) {
    TaniText out;
    char* p = out.buf_.data();
    char* const end = p + TaniText::kCapacity;

    int e = Exponent(rate);
    const float m = damage;
    // Rounding is half to even in double precision on the float value,
    // which is what the default floating-point rounding mode gives rint.
    double shown;
    bool hundredths = false;
    if (e < 1) {
        shown = std::rint(static_cast<double>(m));
    } else if (m < 1.0f) {
        shown = std::rint(static_cast<double>(m) * 1000.0);  // the product in double, not float
        e -= 1;
    } else {
        shown = static_cast<double>(m);
        // Two decimals the usual way: scale, round, (write as) unscale.
        // Values of 1e16 and more are left as they are, as is customary.
        if (std::fabs(shown) < 1e16) {
            shown = std::rint(shown * 100.0);
            hundredths = true;
        }
    }
    shown += 0.0;  // -0 becomes 0: no "-0" on screen

    if (std::fabs(shown) < 1e15) {
        p = hundredths ? WriteHundredths(p, shown) : WriteWhole(p, shown);
    } else {
        if (hundredths) shown /= 100.0;
        // Shortest fixed form that reads back exactly; at most 40 digits for a float.
        p = std::to_chars(p, end - 16, shown, std::chars_format::fixed).ptr;
    }
    *p++ = ' ';

    if (e < 0) {
        // Never produced by the arithmetic; a damaged number shows no suffix.
    } else if (e < 30) {
        const std::string_view s = rateTitleList1[static_cast<std::size_t>(e)];  // "" or one letter
        if (!s.empty()) *p++ = s[0];
    } else if (e < 706) {
        const int h = e - 30;
        *p++ = rateTitleList2[static_cast<std::size_t>(h / 26)][0];
        *p++ = rateTitleList2[static_cast<std::size_t>(h % 26)][0];
    } else if (e <= 18281) {
        const int h = e - 706;
        *p++ = rateTitleList2[static_cast<std::size_t>(h / 676)][0];
        *p++ = rateTitleList2[static_cast<std::size_t>((h % 676) / 26)][0];
        *p++ = rateTitleList2[static_cast<std::size_t>(h % 26)][0];
    } else {
        // Past "zzz" there is no suffix; "e" and the exponent in thousands stay readable.
        *p++ = 'e';
        p = std::to_chars(p, end, e).ptr;
    }
    *p = '\0';
    out.len_ = static_cast<std::uint8_t>(p - out.buf_.data());
    return out;
}

}  // namespace qv
