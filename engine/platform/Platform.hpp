// Platform: what a backend gives the loop. Three backends implement it: headless/ (no window,
// fixed 1/60 s frames, silent), sdl/ (window, GL, sound) and web/ (sdl/ in a browser page).
//
// The loop per frame: pollEvents() (false once the user quit), then World::runFrame with
// frameUnits(), with draw() as step 7.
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
    // How long the frame that starts now lasts, in Clock units.
    virtual std::int64_t frameUnits() = 0;
    // Step 7 of the frame.
    virtual void draw(World& world) = 0;
    // Writes the last drawn frame as a PNG; false with a log line when there is none.
    virtual bool screenshot(const std::string& path) = 0;
};

} // namespace ts
