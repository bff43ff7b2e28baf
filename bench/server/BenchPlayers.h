#pragma once
// The made-up population of the store benchmarks: player i's user id and
// upload, shaped as bench/server-load.lua sends them.
#include <cstdio>
#include <string>

#include "Store.h"

namespace qv::bench {

inline std::string BenchUid(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "b%011d", i);
    return buf;
}

inline server::Upload BenchUpload(int i, int tap) {
    server::Upload u;
    u.uid = BenchUid(i);
    u.name = "Bench";
    u.tenseicount = 1 + i % 200;
    u.mugenstage = i % 500;
    u.tap = tap;
    u.now = 1700000000;
    return u;
}

}  // namespace qv::bench
