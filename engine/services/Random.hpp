// Random: the game's seedable random numbers (xoshiro256**, seeded through splitmix64).
// The same seed gives the same numbers on every compiler and platform.
#pragma once

#include <cstdint>

namespace ts {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { setSeed(seed); }
    void setSeed(std::uint64_t seed);

    // An integer from a up to but excluding b; a when b <= a.
    int range(int a, int b);
    // A float from a to b, both included.
    float range(float a, float b);
    // A float in [0, 1].
    float value();
    std::uint64_t next();

private:
    std::uint64_t s_[4] = {};
};

} // namespace ts
