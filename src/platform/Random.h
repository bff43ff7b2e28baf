#pragma once
// Random numbers. One generator per game, seeded from --seed (tests, replays)
// or from the device. Rules take it by reference and never seed it themselves.
#include <cstdint>
#include <random>

namespace qv {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
    void Seed(std::uint64_t seed) { engine_.seed(seed); }
    // Uniform in the closed range [min, max].
    float Range(float min, float max);
    // Uniform in the half-open range [min, max); returns min when max <= min.
    int Range(int min, int max);
    std::mt19937_64& Generator() { return engine_; }

private:
    std::mt19937_64 engine_;
};

}  // namespace qv
