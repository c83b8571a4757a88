// AudioClip: what the game knows of a sound before the window's sound device plays it.
// Clips are made by code (the game's audio set-up) and registered in AudioClipLibrary by name,
// so scene files can name them with a string.
#pragma once

#include <string>

namespace ts {

struct AudioClip {
    std::string name;
    double length = 0.0;       // seconds
    bool loopsCleanly = false;  // its end joins its start without a click (music beds)
};

} // namespace ts
