// The big-number mix of the game's busiest paths, timed as a whole:
// per iteration one CalcPlus, one CalcMainasu, one CalcBairitu by 0.097 (the
// hero's growth) and one CalcBool, plus one CalcTani every 1,000 iterations,
// over the fixed pool of 1,024 input pairs of BenchPairs.h. Then CalcTani
// alone over the same pool. bignum-vs-js.sh runs the same mix with
// break_infinity.js; keep the two in step.
//
//   bignum [iterations=5000000] [taniCalls=1000000]
// prints "mix_ns_per_iter X", "tani_ns_per_call Y" and a checksum.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchPairs.h"
#include "model/DamageSet.h"

int main(int argc, char** argv) {
    using qv::DamageCalcMaster;
    using Clock = std::chrono::steady_clock;
    const long iterations = argc > 1 ? std::atol(argv[1]) : 5000000;
    const long taniCalls = argc > 2 ? std::atol(argv[2]) : 1000000;
    const qv::bench::Pairs pool = qv::bench::MakePairs();

    double checksum = 0;
    long greater = 0;
    const auto t0 = Clock::now();
    for (long i = 0; i < iterations; ++i) {
        const qv::DamageSet& x = pool.a[static_cast<std::size_t>(i & 1023)];
        const qv::DamageSet& y = pool.b[static_cast<std::size_t>(i & 1023)];
        const qv::DamageSet s = DamageCalcMaster::CalcPlus(x, y);
        const qv::DamageSet d = DamageCalcMaster::CalcMainasu(x, y);
        const qv::DamageSet m = DamageCalcMaster::CalcBairitu(s, 0.097f);
        greater += DamageCalcMaster::CalcBool(m, d) ? 1 : 0;
        checksum += m.damage;
        if (i % 1000 == 0) checksum += static_cast<double>(DamageCalcMaster::CalcTani(m).Size());
    }
    const auto t1 = Clock::now();
    for (long i = 0; i < taniCalls; ++i)
        checksum += static_cast<double>(DamageCalcMaster::CalcTani(pool.a[static_cast<std::size_t>(i & 1023)]).Size());
    const auto t2 = Clock::now();

    const double mixNs = std::chrono::duration<double, std::nano>(t1 - t0).count() / static_cast<double>(iterations);
    const double taniNs = std::chrono::duration<double, std::nano>(t2 - t1).count() / static_cast<double>(taniCalls);
    std::printf("mix_ns_per_iter %.3f\ntani_ns_per_call %.3f\nchecksum %.6g %ld\n", mixNs, taniNs, checksum, greater);
    return 0;
}
