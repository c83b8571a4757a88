// FramePacer: where swaps do not wait for the display, when each frame goes out: 60 a second on
// absolute deadlines of the high-resolution counter (SDL_GetPerformanceCounter), the k-th of a
// second at k/60 s exactly, so neither a sleep rounded to whole milliseconds nor a late wake-up
// moves the ones after it. A frame ready past its deadline by more than kLateSlack goes out at
// once and the deadlines start again from it: one long interval, not a burst of short ones to
// catch up.
//
// Call deadline() once per frame when it is ready to go out, then waitUntil() that reading, then
// swap. Main thread only; nothing here reads the clock but waitUntil().
#pragma once

#include <cstdint>

namespace ts {

class FramePacer {
public:
    static constexpr int kRate = 60;
    // How far before a deadline the sleep stops and the wait yields instead: a sleep can wake a
    // little late, a yield returns at once when nothing else is waiting for the core.
    static constexpr double kSpinSeconds = 0.001;
    static constexpr double kLateSlack = 0.0005;

    // `frequency`: the counter's ticks per second (0: no counter; every deadline is now).
    explicit FramePacer(std::uint64_t frequency) : frequency_(frequency) {}

    // The counter reading the frame ready at `now` goes out at: the next deadline, or `now` for
    // the first frame and for one that missed its deadline.
    std::uint64_t deadline(std::uint64_t now);
    // Returns once SDL_GetPerformanceCounter() reads `at` or later: sleeps to about kSpinSeconds
    // before it, then yields the core until then.
    static void waitUntil(std::uint64_t at);

private:
    // The deadline `frame` frames after origin_ (frame 0..kRate).
    std::uint64_t at(std::uint64_t frame) const { return origin_ + frame * frequency_ / kRate; }

    std::uint64_t frequency_;
    bool started_ = false;      // a frame has gone out
    std::uint64_t origin_ = 0;  // the start of this second's deadlines
    std::uint64_t frame_ = 0;   // the last deadline given, counted from origin_ (0..kRate-1)
};

} // namespace ts
