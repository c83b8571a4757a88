// AppLifecycle: the game's place on the device. It is in the background while its window has
// lost focus or is minimised, or its page is hidden; and it may ask to leave (the main menu's
// back key, pressed twice), which ends the run with 0 once the frame that asked is over.
//
// The platform reports every change through World::setInBackground, between frames (a page's
// events come while no frame runs, and none runs while the page is hidden). The world's
// systems hear it first (the mixer silences everything while in the background), then
// `wentToBackground` or `cameBack` is raised, so a race can pause at once. Reporting the same
// state again changes nothing. Main thread only.
#pragma once

#include "engine/core/Event.hpp"

#include <cstdint>

namespace ts {

class AppLifecycle {
public:
    bool inBackground() const { return inBackground_; }
    // How often the game went to the background since the run began.
    std::uint64_t timesInBackground() const { return timesInBackground_; }

    // Raised after each change (handlers subscribe while enabled).
    Event wentToBackground;
    Event cameBack;

    void requestLeave() { leaveRequested_ = true; }
    bool leaveRequested() const { return leaveRequested_; }

private:
    friend class World;
    // True when the state changed.
    bool set(bool inBackground);

    bool inBackground_ = false;
    bool leaveRequested_ = false;
    std::uint64_t timesInBackground_ = 0;
};

} // namespace ts
