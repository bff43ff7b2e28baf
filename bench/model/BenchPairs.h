#pragma once
// The operand pool shared by the big-number benchmarks (and mirrored in the
// JavaScript side of bignum-vs-js.sh): 1,024 pairs drawn by a 32-bit LCG.
//
// A pair is what the game combines: hit points and damage, gold and a cost or
// a reward. Their exponents lie a few thousands-steps apart, so the second
// exponent is the first plus -2..+2, which reaches every case of every rule;
// exponents run 0..39, mantissas 1..1000.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/DamageSet.h"

namespace qv::bench {

struct Pairs {
    std::vector<DamageSet> a, b;
};

inline Pairs MakePairs(std::uint32_t seed = 12345) {
    Pairs p;
    std::uint32_t x = seed;
    auto next = [&] { return x = x * 1664525u + 1013904223u; };
    for (int i = 0; i < 1024; ++i) {
        const std::uint32_t r1 = next(), r2 = next();
        const int rate = static_cast<int>((r1 >> 8) % 40u);
        const int rate2 = std::max(0, rate + static_cast<int>((r2 >> 8) % 5u) - 2);
        p.a.push_back({static_cast<float>(rate), 1.0f + static_cast<float>((r1 >> 12) % 999000u) / 1000.0f});
        p.b.push_back({static_cast<float>(rate2), 1.0f + static_cast<float>((r2 >> 12) % 999000u) / 1000.0f});
    }
    return p;
}

}  // namespace qv::bench
