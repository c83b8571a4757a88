/*
 * Stretches one seed into four state words and draws every number from next(), so integer and
 * float draws advance the same sequence and their order decides the results.
 */
#include "engine/services/Random.hpp"

namespace ts {
namespace {

// k must be 1 to 63: at 0 the right shift would be by 64, which is undefined.
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

} // namespace

void Random::setSeed(std::uint64_t seed) {
    for (auto& s : s_) s = splitmix(seed);
}

void Random::setState(const std::array<std::uint64_t, 4>& state) {
    // From all zeros next() would give 0 for ever.
    if (state == std::array<std::uint64_t, 4>{}) {
        setSeed(0);
        return;
    }
    s_ = state;
}

std::uint64_t Random::next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    // Widened first, because b - a can overflow int.
    const std::uint64_t span = std::uint64_t(std::int64_t(b) - std::int64_t(a));
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r;
    do r = next();
    while (r >= limit);
    return int(std::int64_t(a) + std::int64_t(r % span));
}

// The top 24 bits fit a float exactly; dividing by 16777215 makes both 0 and 1 reachable.
float Random::value() { return float(next() >> 40) / float((1u << 24) - 1); }

float Random::range(float a, float b) { return a + (b - a) * value(); }

} // namespace ts
