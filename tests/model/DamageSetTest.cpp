/*
 * Pins down the display text and the arithmetic of DamageSet, a number worth damage times 1000 to
 * the power rate. Tables of worked cases run through parameterised tests first. Then a seeded
 * random run compares each operation with a plain version of the same rules in the literal
 * namespace, where a result must match in its bits. The last tests cover comparison, the gauge,
 * copying into a shared number, and operands so extreme that a simple loop over them would not
 * end.
 */
#include "model/DamageSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace qv {
namespace {

using M = DamageCalcMaster;

// ---- the display text: every worked example and the rounding edges ----

struct TaniCase {
    float rate;
    float damage;
    const char* text;
};

class CalcTaniTest : public ::testing::TestWithParam<TaniCase> {};

TEST_P(CalcTaniTest, Text) {
    const TaniCase& c = GetParam();
    EXPECT_EQ(M::CalcTani(DamageSet(c.rate, c.damage)).View(), c.text) << "(" << c.rate << ", " << c.damage << ")";
}

// Exponents 1 to 3 show K, M and T, and letters start at 4. One letter covers 4 to 29, two letters
// the next 26 x 26 = 676 exponents, 30 to 705, and three letters the next 17576, 706 to 18281. The
// cases sit on both sides of these borders, where an error of one would show.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, CalcTaniTest,
    ::testing::Values(TaniCase{0, 7.4f, "7 "}, TaniCase{0, 2.5f, "2 "}, TaniCase{1, 0.5f, "500 "},
                      TaniCase{1, 12.5f, "12.5 K"}, TaniCase{2, 3, "3 M"}, TaniCase{3, 1.25f, "1.25 T"},
                      TaniCase{4, 1, "1 a"}, TaniCase{29, 5, "5 z"}, TaniCase{30, 1, "1 aa"},
                      TaniCase{31, 1, "1 ab"}, TaniCase{55, 1, "1 az"}, TaniCase{56, 1, "1 ba"},
                      TaniCase{705, 1, "1 zz"}, TaniCase{706, 1, "1 aaa"}, TaniCase{731, 1, "1 aaz"},
                      TaniCase{732, 1, "1 aba"}, TaniCase{1382, 1, "1 baa"}, TaniCase{18281, 1, "1 zzz"}));

// 3.5, 1.125 and 1.375 are exact in binary, so they are true ties and really test the half-to-even
// rule; a value such as 1.005 would already lie to one side of the half.
INSTANTIATE_TEST_SUITE_P(
    Rounding, CalcTaniTest,
    ::testing::Values(
        TaniCase{0, 3.5f, "4 "},            // half to even, upward
        TaniCase{0, 0.5f, "0 "},            // half to even, down to zero
        TaniCase{1, 999.996f, "1000 K"},    // no carry into the next suffix
        TaniCase{1, 999.99f, "999.99 K"},   // two decimals kept
        TaniCase{1, 1.125f, "1.12 K"},      // exactly half at the second decimal: to even
        TaniCase{1, 1.375f, "1.38 K"},      // ... and the other way
        TaniCase{2, 100.0f, "100 M"},       // whole values have no point
        TaniCase{1, 1.1f, "1.1 K"},         // no float noise ("1.1000000238...")
        TaniCase{2, 0.0015f, "2 K"},        // below 1: x1000, one step down, whole
        TaniCase{4, 0.0005f, "1 T"},        // the x1000 in double: the float 0.0005 lies above half
        TaniCase{0, 123456.7f, "123457 "},  // an unnormalised mantissa keeps all its digits
        TaniCase{18282, 1.5f, "1.5 e18282"},  // past zzz: exponent in thousands
        TaniCase{-3, 5, "5 "}));            // a damaged negative exponent shows no suffix

TEST(CalcTani, TheLargestTextFitsInline) {
    const TaniText t = M::CalcTani(DamageSet(1e9f, std::numeric_limits<float>::max()));
    // 39 digits, a space, the letter e and a ten-digit exponent make 51 characters, which the
    // inline buffer has to hold.
    EXPECT_EQ(t.View(), "340282346638528859811704183484516925440 e1000000000");
    EXPECT_LE(t.Size(), TaniText::kCapacity);
    EXPECT_EQ(M::CalcTani(DamageSet(0, std::numeric_limits<float>::infinity())).View(), "inf ");
}

// ---- arithmetic: the edge cases of every rule, compared bit for bit ----

struct OpCase {
    const char* name;
    // Kept as a function so that the operation runs inside its test, not while the parameter list
    // is being built.
    std::function<DamageSet()> op;
    DamageSet expected;
};

class ArithmeticTest : public ::testing::TestWithParam<OpCase> {};

TEST_P(ArithmeticTest, ExactFloat32Result) {
    const OpCase& c = GetParam();
    const DamageSet r = c.op();
    EXPECT_EQ(r.rate, c.expected.rate) << c.name;
    EXPECT_EQ(r.damage, c.expected.damage) << c.name;
}

// Expected values that are not exact are written as the float steps that lead to them, so they
// round as the operation does. For 900 + 999.5 K, 900 / 1000 + 999.5 gives 1000.4 at exponent 1,
// which normalises to 1.0004 at exponent 2. The names hold spaces and signs that a test name may
// not contain, so the index names each case.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArithmeticTest,
    ::testing::Values(
        OpCase{"zero at exponent 5 plus 3 K is 3 K", [] { return M::CalcPlus({5, 0}, {1, 3}); }, {1, 3}},
        OpCase{"999 K + 1 K normalises to 1 M", [] { return M::CalcPlus({1, 999}, {1, 1}); }, {2, 1}},
        OpCase{"900 + 999.5 K is 1.0004 M", [] { return M::CalcPlus({0, 900}, {1, 999.5f}); },
               {2, (900.0f / 1000.0f + 999.5f) / 1000.0f}},
        OpCase{"5 M + 3 drops the small term", [] { return M::CalcPlus({2, 5}, {0, 3}); }, {2, 5}},
        OpCase{"5 + 3 M takes the large term", [] { return M::CalcPlus({0, 5}, {2, 3}); }, {2, 3}},
        OpCase{"one step smaller is folded in", [] { return M::CalcPlus({2, 5}, {1, 500}); }, {2, 5.5f}},
        OpCase{"negative first term counts as 0", [] { return M::CalcPlus({0, -5}, {0, 3}); }, {0, 3}},
        OpCase{"vanishing first term shifts down first", [] { return M::CalcPlus({2, 0.0005f}, {0, 1}); },
               {1, 0.0005f * 1000.0f + 1.0f / 1000.0f}},
        OpCase{"mantissa between 0.001 and 1 is not shifted", [] { return M::CalcPlus({1, 0.5f}, {1, 0.25f}); },
               {1, 0.75f}},
        OpCase{"1.5 K - 1.4 K keeps the exponent", [] { return M::CalcMainasu({1, 1.5f}, {1, 1.4f}); },
               {1, 1.5f - 1.4f}},
        OpCase{"5 T - 2 scales by a million for any gap", [] { return M::CalcMainasu({3, 5}, {0, 2}); },
               {3, 5.0f - 2.0f / 1000000.0f}},
        OpCase{"one step smaller subtrahend", [] { return M::CalcMainasu({2, 5}, {1, 500}); }, {2, 4.5f}},
        OpCase{"one step larger subtrahend", [] { return M::CalcMainasu({1, 3}, {2, 0.002f}); },
               {1, 3.0f - 0.002f * 1000.0f}},
        OpCase{"3 K - 1 M is zero", [] { return M::CalcMainasu({1, 3}, {2, 1}); }, {0, 0}},
        OpCase{"3 K - 1 T is zero", [] { return M::CalcMainasu({1, 3}, {3, 1}); }, {0, 0}},
        OpCase{"3 K - 3 K is zero at exponent 0", [] { return M::CalcMainasu({1, 3}, {1, 3}); }, {0, 0}},
        OpCase{"2 K x 11 is 22 K", [] { return M::CalcBairitu({1, 2}, 10); }, {1, 22}},
        OpCase{"100 K x 11 is 1.1 M", [] { return M::CalcBairitu({1, 100}, 10); }, {2, 1100.0f / 1000.0f}},
        OpCase{"a tenth stays at its exponent", [] { return M::CalcBairitu({1, 5}, -0.9f); },
               {1, (-0.9f + 1.0f) * 5.0f}},
        OpCase{"hero growth factor", [] { return M::CalcBairitu({0, 9.1f}, 0.097f); }, {0, 1.097f * 9.1f}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The rules written out literally, step by step, to hold the inline
// arithmetic to them bit for bit: it clamps exponents, bounds its loops and
// shortcuts the zero shift, and any faster form tried later must agree too.
namespace literal {
// Truncates toward zero. The rate must fit in an int, which holds for the 0 to 23 generated below.
int E(float r) { return static_cast<int>(r); }
void Up(DamageSet& r) {
    while (r.damage >= 1000.0f) {
        r.damage /= 1000.0f;
        r.rate += 1.0f;
    }
}
DamageSet Plus(DamageSet r, const DamageSet& d2) {
    if (r.damage < 0) r.damage = 0;
    // A tiny first term moves down until it exceeds 0.001 or reaches exponent 0. Zero never grows,
    // so it goes all the way: {5, 0} becomes {0, 0}.
    while (r.damage <= 0.001f && E(r.rate) >= 1) {
        r.damage *= 1000.0f;
        r.rate -= 1.0f;
    }
    // Taken after the shift, since the shift changes the exponent. For {5, 0} + {1, 3} the gap is
    // now 1 and the sum {1, 3}; measured earlier it would be -4 and the 3 K would be dropped.
    const int diff = E(d2.rate) - E(r.rate);
    if (diff == 0) {
        r.damage += d2.damage;
    } else if (diff == -1) {
        r.damage += d2.damage / 1000.0f;
    } else if (diff <= -2) {
        // Returns without normalising, so a first term of 1000 or more keeps its form when the
        // second is too small to count.
        return r;
    } else if (diff == 1) {
        r.rate += 1.0f;
        r.damage = r.damage / 1000.0f + d2.damage;
    } else {
        return {r.rate + static_cast<float>(diff), d2.damage};
    }
    Up(r);
    return r;
}
DamageSet Mainasu(const DamageSet& d1, const DamageSet& d2) {
    const int diff = E(d2.rate) - E(d1.rate);
    float s;
    // Brings the second number to the first one's exponent. Any gap of two or more steps down
    // divides by a million, even where the true factor is smaller still; two or more steps up
    // means the result is zero.
    if (diff == 0) s = d2.damage;
    else if (diff == -1) s = d2.damage / 1000.0f;
    else if (diff <= -2) s = d2.damage / 1000000.0f;
    else if (diff == 1) s = d2.damage * 1000.0f;
    else return {};
    const float m = d1.damage - s;
    // A zero result drops its exponent, so there is one form of zero for CalcBool to compare with.
    // A positive remainder keeps the first exponent even when it falls below 1.
    return m <= 0 ? DamageSet{} : DamageSet{d1.rate, m};
}
// b is an increase, not a factor: 10 multiplies by 11, 0 changes nothing and -1 gives a zero that
// keeps its exponent.
DamageSet Bairitu(const DamageSet& d, float b) {
    DamageSet r{d.rate, (b + 1.0f) * d.damage};
    Up(r);
    return r;
}
}  // namespace literal

TEST(Arithmetic, AgreesBitForBitWithTheLiteralRules) {
    std::uint32_t x = 2024;
    // Wraps modulo 2 to the 32nd from a fixed seed, so a failure repeats with the same operands on
    // the next run.
    auto next = [&] { return x = x * 1664525u + 1013904223u; };
    auto number = [&] {
        const std::uint32_t r = next();
        const float rate = static_cast<float>(r % 24u);
        switch ((r >> 5) % 6u) {
            case 0: return DamageSet{rate, 0.0f};
            case 1: return DamageSet{rate, static_cast<float>(next() % 1000u) / 1e6f};       // below 0.001
            case 2: return DamageSet{rate, static_cast<float>(next() % 100000u) / 1e5f};     // below 1
            case 3: return DamageSet{rate, static_cast<float>(next() % 5000000u) / 1e3f};    // unnormalised
            default: return DamageSet{rate, 1.0f + static_cast<float>(next() % 999000u) / 1e3f};
        }
    };
    // Stricter than ==, which takes 0 and -0 as equal. The cast compiles only while a DamageSet is
    // exactly 64 bits wide.
    auto same = [](const DamageSet& a, const DamageSet& b) {
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    };
    for (int i = 0; i < 200000; ++i) {
        const DamageSet a = number(), b = number();
        const float f = static_cast<float>(next() % 2000u) / 100.0f - 1.0f;
        ASSERT_TRUE(same(M::CalcPlus(a, b), literal::Plus(a, b))) << a.rate << "," << a.damage << " + " << b.rate << "," << b.damage;
        ASSERT_TRUE(same(M::CalcMainasu(a, b), literal::Mainasu(a, b))) << a.rate << "," << a.damage << " - " << b.rate << "," << b.damage;
        ASSERT_EQ(M::CalcBool(a, b), literal::Mainasu(a, b) != DamageSet{}) << a.rate << "," << a.damage;
        ASSERT_TRUE(same(M::CalcBairitu(a, f), literal::Bairitu(a, f))) << a.rate << "," << a.damage << " x " << f;
    }
}

TEST(CalcMainasu, ShowsTheRemainderBelowOneAsWholeUnits) {
    EXPECT_EQ(M::CalcTani(M::CalcMainasu({1, 1.5f}, {1, 1.4f})).View(), "100 ");
}

TEST(CalcBool, StrictlyGreater) {
    const DamageSet x{2, 12.5f};
    EXPECT_FALSE(M::CalcBool(x, x));
    // 999 becomes 0.999 at exponent 1, and 1 - 0.999 leaves a remainder, so the first is greater.
    EXPECT_TRUE(M::CalcBool({1, 1}, {0, 999}));
    EXPECT_FALSE(M::CalcBool({0, 999}, {1, 1}));
    EXPECT_FALSE(M::CalcBool({1, 999}, {3, 1}));  // two steps below
    EXPECT_TRUE(M::CalcBool({3, 1}, {0, 999}));
}

TEST(CalcGage, FractionsAndTheFarGap) {
    EXPECT_FLOAT_EQ(M::CalcGage({1, 10}, {1, 2.5f}), 0.25f);
    EXPECT_FLOAT_EQ(M::CalcGage({1, 10}, {0, 500}), 0.05f);
    EXPECT_EQ(M::CalcGage({2, 10}, {0, 5}), 100.0f);
    // Empty health has to be caught before the exponents are compared, or this gap of two would
    // give 100 like the line above.
    EXPECT_EQ(M::CalcGage({2, 10}, {}), 0.0f);
}

TEST(CalcInput, EveryHolderSeesTheCopy) {
    DamageSet hp{1, 3};
    DamageSet& shown = hp;  // e.g. the header bar and the panel share the number
    M::CalcInput(hp, DamageSet{4, 7.5f});
    EXPECT_EQ(shown, (DamageSet{4, 7.5f}));
}

TEST(DamagedNumbers, EveryOperationTerminates) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In a float 1e30 - 1 is still 1e30 and infinity / 1000 is still infinity, so shifting or
    // normalising step by step would never finish. Most results are discarded because returning at
    // all is what counts.
    const DamageSet odd[] = {{1e30f, 0}, {1e30f, 5}, {-1e30f, 5}, {0, inf}, {3, nan}, {nan, 1}, {2, 1e-40f}};
    for (const DamageSet& a : odd) {
        for (const DamageSet& b : odd) {
            (void)M::CalcPlus(a, b);
            (void)M::CalcMainasu(a, b);
            (void)M::CalcBool(a, b);
            (void)M::CalcGage(a, b);
        }
        (void)M::CalcBairitu(a, 1e30f);
        EXPECT_LE(M::CalcTani(a).Size(), TaniText::kCapacity);
    }
    EXPECT_EQ(M::CalcPlus({1e30f, 0}, {0, 1}), (DamageSet{0, 1}));  // the zero still drops to exponent 0
}

}  // namespace
}  // namespace qv
