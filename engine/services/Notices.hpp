// Notices: short messages the engine itself gives the player ("progress cannot be saved"),
// over everything else, for a few seconds of real time. The window draws the newest one that
// is still due; every notice is recorded, so headless runs and tests can see what was shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class Clock;

class Notices {
public:
    // Real (unscaled) time a notice stays on screen.
    static constexpr double kShownSeconds = 4.0;

    struct Shown {
        std::string text;
        std::uint64_t frame;     // the frame it was given in
        std::int64_t untilUnits; // unscaled clock units
    };

    explicit Notices(const Clock& clock) : clock_(clock) {}

    void show(std::string_view text);
    // As show(), unless the same text was already shown in this run: a fault that repeats
    // (every save failing) tells the player once.
    void showOnce(std::string_view text);

    // The notice to draw now, or null.
    const std::string* current() const;
    // Every notice given, oldest first.
    const std::vector<Shown>& shown() const { return shown_; }
    bool wasShown(std::string_view text) const;

private:
    const Clock& clock_;
    std::vector<Shown> shown_;
    std::vector<std::string> once_;  // texts given through showOnce
};

} // namespace ts
