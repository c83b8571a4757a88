// FrameAccumulator: how many world frames (Clock::kHeadlessFrame each) a display frame runs,
// from the real time since the display frame before it.
//
// Real time adds up, and each whole 1/60 s of it is one world frame, so the world keeps to the
// wall clock while every world frame lasts exactly what a headless one does. Near 60 Hz the
// display's own jitter must not show as 0-or-2 patterns: a duration within kSnap of a whole
// number of world frames counts as exactly that many (a 59.9 or 60.1 Hz display, or frames a
// millisecond early and late in turn, run one world frame each), and the time kept over counts
// as a frame once it is within kSnap of one (so a 120 Hz display runs one every other display
// frame, never two in a row after two with none). The world is thus never more than kSnap ahead
// of real time. At most kMaxFrames run in one display frame: the rest of a stall is dropped, and
// the game goes on from where it was rather than leap. With fixedStep every display frame runs
// exactly one world frame, whatever the clock did.
#pragma once

#include "engine/core/Clock.hpp"

#include <cstdint>

namespace ts {

class FrameAccumulator {
public:
    static constexpr std::int64_t kFrame = Clock::kHeadlessFrame;
    static constexpr std::int64_t kSnap = Clock::kUnitsPerSecond * 3 / 2000;  // 1.5 ms
    static constexpr int kMaxFrames = 6;                                      // 0.1 s

    explicit FrameAccumulator(bool fixedStep = false) : fixedStep_(fixedStep) {}

    // The world frames due once `units` more of real time have passed (Clock units, 0 or more):
    // 0 while the display runs ahead of the world, at most kMaxFrames.
    int add(std::int64_t units);
    // Real time still to pass before the next world frame is due; 0 when one is.
    std::int64_t untilDue() const;
    bool fixedStep() const { return fixedStep_; }

private:
    bool fixedStep_;
    std::int64_t kept_ = 0;  // real time not yet run: -kSnap up to kFrame - kSnap
};

} // namespace ts
