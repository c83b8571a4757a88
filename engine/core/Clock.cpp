/*
 * Advances the scaled and unscaled clocks by one frame in whole units.
 */
#include "engine/core/Clock.hpp"

#include <cmath>

namespace ts {

std::int64_t Clock::toUnits(double seconds) { return std::llround(seconds * double(kUnitsPerSecond)); }

void Clock::advance(std::int64_t units) {
    // A negative frame length counts as zero, so neither clock runs backwards.
    if (units < 0) units = 0;
    unscaledDelta_ = units;
    scaledDelta_ = std::llround(double(units) * double(timeScale_));
    unscaledNow_ += unscaledDelta_;
    scaledNow_ += scaledDelta_;
    ++frames_;
}

} // namespace ts
