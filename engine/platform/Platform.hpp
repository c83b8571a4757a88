// Platform: what a backend gives the loop. Three backends implement it: headless/ (no window,
// fixed 1/60 s frames, silent), sdl/ (window, GL, sound) and web/ (sdl/ in a browser page).
//
// The loop per display frame: framesDue() (a window may wait there for the next world frame),
// then pollEvents() (false once the user quit), then that many World::runFrame of 1/60 s each,
// with draw() as step 7 of the last of them only.
#pragma once

#include <cstdint>
#include <string>

namespace ts {

class World;

class Platform {
public:
    virtual ~Platform() = default;
    virtual const char* name() const = 0;
    virtual bool headless() const = 0;
    // Called before the first frame, with the world the backend serves.
    virtual void connect(World& world) = 0;
    // Gathers window and device events; false once the user asked to quit.
    virtual bool pollEvents() = 0;
    // How many world frames (Clock::kHeadlessFrame each) the display frame that starts now runs:
    // as many as the real time since the last one calls for (headless: 1). 0 only where the
    // display runs ahead of the world and the backend may not wait for it (the browser's frame
    // callback): that display frame runs and draws nothing.
    virtual int framesDue() = 0;
    // Step 7 of the frame.
    virtual void draw(World& world) = 0;
    // Writes the last drawn frame as a PNG; false with a log line when there is none.
    virtual bool screenshot(const std::string& path) = 0;
};

} // namespace ts
