// AudioClip: what the game knows of a sound before the window's sound device plays it.
// Clips are made by code (the game's audio set-up) and registered in AudioClipLibrary by name,
// so scene files can name them with a string.
#pragma once

#include <memory>
#include <string>

namespace ts {

class PcmBuffer;

struct AudioClip {
    std::string name;
    double length = 0.0;       // seconds
    bool loopsCleanly = false;  // its end joins its start without a click (music beds)
    // What the sound device plays; shared, never changed once added. Null for a clip known by
    // name and length only (tests, headless tools): it then plays as silence.
    std::shared_ptr<const PcmBuffer> samples{};
};

} // namespace ts
