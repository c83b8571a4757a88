/*
 * Counts long frames and moves the scale's level at most once per full window.
 */
#include "engine/platform/sdl/RenderScaleController.hpp"

#include <algorithm>

namespace ts {

bool RenderScaleController::frameTook(double seconds) {
    ++frames_;
    if (seconds > budget_ * 1.25) ++longFrames_;
    if (frames_ < kWindow) return false;
    // The counters are copied and reset here so that each return below starts a fresh window.
    const int longFrames = longFrames_;
    frames_ = longFrames_ = 0;
    const bool raised = justRaised_;
    justRaised_ = false;
    const int lastLevel = int(kLevels.size()) - 1;

    if (longFrames * 2 >= kWindow) {
        calmWindows_ = 0;
        if (raised) calmNeeded_ = std::min(calmNeeded_ * 2, kMaxCalmWindows);
        if (level_ == lastLevel) return false;
        ++level_;
        return true;
    }
    // Between 2 and 14 long frames of 30 hold the level but break the calm run.
    if (longFrames > 1) {
        calmWindows_ = 0;
        return false;
    }
    if (++calmWindows_ < calmNeeded_ || level_ == 0) return false;
    calmWindows_ = 0;
    --level_;
    justRaised_ = true;
    return true;
}

} // namespace ts
