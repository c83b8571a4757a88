#include "engine/platform/sdl/FrameAccumulator.hpp"

#include <algorithm>
#include <cstdlib>

namespace ts {

int FrameAccumulator::add(std::int64_t units) {
    if (fixedStep_) return 1;
    units = std::clamp<std::int64_t>(units, 0, kMaxFrames * kFrame);
    // A display frame that lasted about a whole number of world frames lasted exactly that.
    if (const std::int64_t whole = (units + kFrame / 2) / kFrame; whole >= 1 && std::abs(units - whole * kFrame) <= kSnap)
        units = whole * kFrame;
    kept_ = std::min(kept_ + units, kMaxFrames * kFrame);
    const int due = int((kept_ + kSnap) / kFrame);
    kept_ -= due * kFrame;
    return due;
}

std::int64_t FrameAccumulator::untilDue() const {
    if (fixedStep_) return 0;
    return std::max<std::int64_t>(kFrame - kSnap - kept_, 0);
}

} // namespace ts
