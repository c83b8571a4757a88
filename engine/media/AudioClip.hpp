// AudioClip: what the game knows of a sound before the window's sound device plays it.
// Clips are made by code (the game's audio set-up) and registered in AudioClipLibrary by name,
// so scene files can name them with a string.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ts {

class PcmBuffer;

// What a clip is to the mix: jingles duck the music while they play (AudioMixer).
enum class AudioKind { Effect = 0, Music = 1, Jingle = 2 };

struct AudioClip {
    std::string name;
    double length = 0.0;       // seconds
    bool loopsCleanly = false;  // its end joins its start without a click (music beds)
    // What the sound device plays; shared, never changed once set. Null for a clip known by
    // name and length only (tests, headless tools): it then plays as silence.
    std::shared_ptr<const PcmBuffer> samples{};
    AudioKind kind = AudioKind::Effect;
    // For a clip that takes a while to make: makes `samples` when first asked for
    // (AudioClipLibrary::samples) or in the background. It must touch no main-thread state.
    std::function<PcmBuffer()> make{};
};

} // namespace ts
