/*
 * Works out the counter reading each frame goes out at and holds the thread until it comes.
 */
#include "engine/platform/sdl/FramePacer.hpp"

#include <SDL.h>
#include <chrono>
#include <thread>

namespace ts {

std::uint64_t FramePacer::deadline(std::uint64_t now) {
    if (frequency_ == 0) return now;
    const auto slack = std::uint64_t(kLateSlack * double(frequency_));
    // The division comes last, so rounding does not add up: at 10,000,000 ticks a second, frames
    // 1, 2 and 3 fall 166666, 333333 and 500000 ticks after the origin.
    const std::uint64_t next = at(frame_ + 1);
    if (!started_ || now > next + slack) {
        started_ = true;
        origin_ = now;
        frame_ = 0;
        return now;
    }
    // A whole second of deadlines is exactly `frequency_` ticks: the next second starts there.
    if (++frame_ == kRate) {
        origin_ += frequency_;
        frame_ = 0;
    }
    // Read before the wrap above, which only renames the same instant from frame 60 to frame 0.
    return next;
}

void FramePacer::waitUntil(std::uint64_t at) {
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    if (frequency == 0) return;
    const auto spin = std::uint64_t(kSpinSeconds * double(frequency));
    for (std::uint64_t now = SDL_GetPerformanceCounter(); now < at; now = SDL_GetPerformanceCounter()) {
        const std::uint64_t left = at - now;
        if (left > spin)
            std::this_thread::sleep_for(std::chrono::nanoseconds(std::int64_t(double(left - spin) * 1e9 / double(frequency))));
        else
            std::this_thread::yield();
    }
}

} // namespace ts
