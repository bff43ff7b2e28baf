// The fast forms of the big-number arithmetic against the forms they replace,
// bit for bit: every float through the scalings by 1/1000 and 1/1000000, and
// millions of odd and ordinary operands through every operation.
#include "model/DamageSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

namespace qv {
namespace {

using M = DamageCalcMaster;

std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Equal bit for bit, except that any two NaNs count as equal: a NaN's payload
// is not part of the rules.
bool Same(float a, float b) { return Bits(a) == Bits(b) || (a != a && b != b); }
bool Same(const DamageSet& a, const DamageSet& b) { return Same(a.rate, b.rate) && Same(a.damage, b.damage); }

// ---- every float: the multiplications equal the divisions ----

// The whole range, always: the loop touches no memory, so it runs at the same
// speed under AddressSanitizer, and split over the cores it takes a couple of
// seconds. A sample could miss the one float that rounds the other way.
TEST(Scaling, MultiplicationsEqualTheDivisionsForEveryFloat) {
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
    const std::uint64_t total = std::uint64_t{1} << 32;
    std::atomic<std::uint64_t> mismatches{0};
    std::atomic<std::uint32_t> example{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            const std::uint64_t begin = total * t / threads, end = total * (t + 1) / threads;
            std::uint64_t bad = 0;
            std::uint32_t first = 0;
            for (std::uint64_t u = begin; u < end; ++u) {
                const float x = std::bit_cast<float>(static_cast<std::uint32_t>(u));
                const bool ok = Same(detail::Thousandth(x), x / 1000.0f) && Same(detail::Millionth(x), x / 1000000.0f);
                if (!ok && bad++ == 0) first = static_cast<std::uint32_t>(u);
            }
            if (bad != 0) {
                mismatches += bad;
                example = first;
            }
        });
    }
    for (std::thread& th : pool) th.join();
    EXPECT_EQ(mismatches.load(), 0u) << "for example the float with bits 0x" << std::hex << example.load();
}

// ---- the operations against the forms they replaced ----

namespace before {
constexpr float kFloatMax = 3.40282347e38f;
constexpr float kExponentLimit = 1073741760.0f;

int Exponent(float rate) {
    const std::uint32_t magnitude = std::bit_cast<std::uint32_t>(rate) & 0x7fffffffu;
    if (magnitude < 0x4e800000u) return static_cast<int>(rate);
    if (rate != rate) return 0;
    const int limit = static_cast<int>(kExponentLimit);
    return rate > 0.0f ? limit : -limit;
}
void NormaliseUp(DamageSet& r) {
    while (r.damage >= 1000.0f && r.damage <= kFloatMax) {
        r.damage /= 1000.0f;
        r.rate += 1.0f;
    }
}
void ShiftVanishingDown(float& rate, float& m, int& e) {
    if (m == 0.0f) {
        rate -= std::trunc(rate);
        e = Exponent(rate);
        return;
    }
    while (m <= 0.001f && e >= 1) {
        m *= 1000.0f;
        rate -= 1.0f;
        --e;
    }
}
DamageSet CalcPlus(const DamageSet& d, const DamageSet& d2) {
    DamageSet r = d;
    if (r.damage < 0.0f) r.damage = 0.0f;
    int e = Exponent(r.rate);
    if (r.damage <= 0.001f && e >= 1) ShiftVanishingDown(r.rate, r.damage, e);
    const int diff = Exponent(d2.rate) - e;
    if (diff == 0) {
        r.damage += d2.damage;
    } else if (diff == -1) {
        r.damage += d2.damage / 1000.0f;
    } else if (diff <= -2) {
        return r;
    } else if (diff == 1) {
        r.rate += 1.0f;
        r.damage = r.damage / 1000.0f + d2.damage;
    } else {
        return {r.rate + static_cast<float>(diff), d2.damage};
    }
    NormaliseUp(r);
    return r;
}
DamageSet CalcMainasu(const DamageSet& d1, const DamageSet& d2) {
    const int diff = Exponent(d2.rate) - Exponent(d1.rate);
    float scaled;
    if (diff == 0) {
        scaled = d2.damage;
    } else if (diff == -1) {
        scaled = d2.damage / 1000.0f;
    } else if (diff <= -2) {
        scaled = d2.damage / 1000000.0f;
    } else if (diff == 1) {
        scaled = d2.damage * 1000.0f;
    } else {
        return {};
    }
    const float m = d1.damage - scaled;
    if (m <= 0.0f) return {};
    return {d1.rate, m};
}
DamageSet CalcBairitu(const DamageSet& d, float bairitu) {
    DamageSet r{d.rate, (bairitu + 1.0f) * d.damage};
    NormaliseUp(r);
    return r;
}
bool CalcBool(const DamageSet& d1, const DamageSet& d2) {
    const DamageSet r = CalcMainasu(d1, d2);
    return r.damage != 0.0f || r.rate != 0.0f;
}
float CalcGage(const DamageSet& maxHp, const DamageSet& nowHp) {
    if (nowHp.damage <= 0.0f && nowHp.rate <= 0.0f) return 0.0f;
    const int diff = Exponent(maxHp.rate) - Exponent(nowHp.rate);
    if (diff == 0) return nowHp.damage / maxHp.damage;
    if (diff == 1) return nowHp.damage / (maxHp.damage * 1000.0f);
    return 100.0f;
}
}  // namespace before

// Operands as play makes them (whole exponents a few steps apart, mantissas
// of every size the rules produce) mixed with what only a damaged record
// holds: fractional, negative and huge exponents, the clamp's edges,
// infinities, NaNs, subnormals and raw bit patterns.
class Operands {
public:
    explicit Operands(std::uint32_t seed) : x_(seed) {}

    std::uint32_t Next() {
        x_ ^= x_ << 13;
        x_ ^= x_ >> 17;
        x_ ^= x_ << 5;
        return x_;
    }
    float Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; }

    float Rate(float near) {
        const std::uint32_t r = Next();
        switch (r % 16u) {
            case 0: return std::bit_cast<float>(Next());
            case 1: return kOddRates[Next() % std::size(kOddRates)];
            case 2: return static_cast<float>(Next() % 40u) + Unit();  // fractional
            case 3: return -static_cast<float>(Next() % 4u);
            default: return std::max(0.0f, near + static_cast<float>(static_cast<int>(r >> 8) % 7 - 3));
        }
    }
    float Damage() {
        switch (Next() % 12u) {
            case 0: return std::bit_cast<float>(Next());
            case 1: return kOddDamages[Next() % std::size(kOddDamages)];
            case 2: return Unit() * 0.002f;                       // around the shift's 0.001
            case 3: return Unit();                                // below 1
            case 4: return 1000.0f + Unit() * 999000.0f;          // unnormalised
            case 5: return 999.0f + Unit() * 2.0f;                // around 1000
            default: return 1.0f + Unit() * 999.0f;
        }
    }
    DamageSet Number(float near) { return {Rate(near), Damage()}; }

private:
    static constexpr float kInf = std::numeric_limits<float>::infinity();
    static constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    static constexpr float kOddRates[] = {0.0f, -0.0f, 1073741760.0f, 1073741824.0f, -1073741824.0f,
                                          2147483648.0f, 1e30f, -1e30f, kInf, -kInf, kNaN, 0.5f, -0.5f};
    static constexpr float kOddDamages[] = {0.0f, -0.0f, 0.001f, 1000.0f, 3.40282347e38f, kInf, -kInf, kNaN,
                                            -5.0f, 1e-40f, -1e-40f, 1e30f, 1.4e-45f};
    std::uint32_t x_;
};

TEST(FastForms, AgreeBitForBitWithTheFormsTheyReplaced) {
    Operands gen(20240611u);
    for (int i = 0; i < 3000000; ++i) {
        const float near = static_cast<float>(gen.Next() % 40u);
        const DamageSet a = gen.Number(near), b = gen.Number(near);
        const float f = (gen.Next() & 15u) == 0 ? std::bit_cast<float>(gen.Next()) : gen.Unit() * 2.0f - 1.0f;
        const auto show = [&] {
            return ::testing::Message() << std::hex << "a {0x" << Bits(a.rate) << ", 0x" << Bits(a.damage) << "} b {0x"
                                        << Bits(b.rate) << ", 0x" << Bits(b.damage) << "} f 0x" << Bits(f);
        };
        ASSERT_TRUE(Same(M::CalcPlus(a, b), before::CalcPlus(a, b))) << "CalcPlus " << show();
        ASSERT_TRUE(Same(M::CalcMainasu(a, b), before::CalcMainasu(a, b))) << "CalcMainasu " << show();
        ASSERT_EQ(M::CalcBool(a, b), before::CalcBool(a, b)) << "CalcBool " << show();
        ASSERT_TRUE(Same(M::CalcBairitu(a, f), before::CalcBairitu(a, f))) << "CalcBairitu " << show();
        ASSERT_TRUE(Same(M::CalcGage(a, b), before::CalcGage(a, b))) << "CalcGage " << show();
    }
}

}  // namespace
}  // namespace qv
