#include "platform/Random.h"

namespace qv {

float Random::Range(float min, float max) {
    if (max <= min) return min;
    // 24 random bits map exactly onto the float grid of [0, 1], both ends included.
    const auto bits = static_cast<std::uint32_t>(engine_() >> 40);
    const float t = static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
    return min + (max - min) * t;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(engine_);
}

}  // namespace qv
