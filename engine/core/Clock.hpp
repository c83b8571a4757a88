// Clock: game time on an integer tick clock.
//
// Time is counted in units of 1/60,000,000 s, so a headless frame of exactly 1/60 s is
// 1,000,000 units and sixty of them are exactly one second: "wait 1 s" fires on frame 60,
// never a frame late from rounding. The scaled clock advances by the frame's units times the
// time scale (rounded once per frame); the unscaled clock by the frame's units.
#pragma once

#include <cstdint>

namespace ts {

class Clock {
public:
    static constexpr std::int64_t kUnitsPerSecond = 60'000'000;
    static constexpr std::int64_t kHeadlessFrame = kUnitsPerSecond / 60;

    static std::int64_t toUnits(double seconds);
    static double toSeconds(std::int64_t units) { return double(units) / double(kUnitsPerSecond); }

    // Starts a frame that lasted `units` of real time.
    void advance(std::int64_t units);

    float timeScale() const { return timeScale_; }
    // Negative scales are taken as 0. At 0 scaled time stands still.
    void setTimeScale(float scale) { timeScale_ = scale < 0.f ? 0.f : scale; }

    std::int64_t now() const { return scaledNow_; }
    std::int64_t unscaledNow() const { return unscaledNow_; }
    std::int64_t deltaUnits() const { return scaledDelta_; }
    std::int64_t unscaledDeltaUnits() const { return unscaledDelta_; }

    float deltaTime() const { return float(toSeconds(scaledDelta_)); }
    float unscaledDeltaTime() const { return float(toSeconds(unscaledDelta_)); }
    double time() const { return toSeconds(scaledNow_); }
    double unscaledTime() const { return toSeconds(unscaledNow_); }
    std::uint64_t frameCount() const { return frames_; }

private:
    float timeScale_ = 1.f;
    std::int64_t scaledNow_ = 0;
    std::int64_t unscaledNow_ = 0;
    std::int64_t scaledDelta_ = 0;
    std::int64_t unscaledDelta_ = 0;
    std::uint64_t frames_ = 0;
};

} // namespace ts
