// Random: the game's seedable random numbers (xoshiro256**, seeded through splitmix64).
// The same seed gives the same numbers on every compiler and platform.
#pragma once

#include <array>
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

    // The whole state: setState(state()) goes on with the very numbers that would have come.
    // A recorded race keeps it as its scene began. An all-zero state, which the generator
    // never leaves, is taken as seed 0.
    std::array<std::uint64_t, 4> state() const { return s_; }
    void setState(const std::array<std::uint64_t, 4>& state);

private:
    std::array<std::uint64_t, 4> s_{};
};

} // namespace ts
