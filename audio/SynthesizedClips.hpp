// SynthesizedClips: the game's music and sounds, made by code: two music loops ("MenuMusic",
// "RaceMusic", each over 30 s with a second part, a break and fills), a button "Click" and the
// "LevelComplete" / "LevelFailed" jingles. Mono samples at 44100 Hz, the same every run;
// nothing is read from or cached on disk. Each is mixed as floats a window at a time, scaled
// to the loudness of its kind and kept as 16-bit samples, the form the output stage plays them
// in (half the memory: a music loop held as floats would take 5 to 7 MB). Each is made when a
// sound device first needs it (see AudioClipLibrary), never where none plays.
//
// The loops are whole bars, rendered round the loop point (a note still sounding at the end
// carries on from the start), so they repeat without a seam. registerSynthesizedClips() must
// run before any scene naming these clips loads or is validated. Main thread only.
#pragma once

#include "engine/media/AudioClip.hpp"
#include "engine/media/PcmBuffer.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace ts {

class AudioClipLibrary;

class SynthesizedClips {
public:
    // Every clip name this makes.
    static std::vector<std::string> names();
    // Whether the clip is a loop (music).
    static bool loops(std::string_view name);
    // Music, effect or jingle; an unknown name reads as an effect.
    static AudioKind kind(std::string_view name);
    // Every clip is scaled to the integrated loudness of its kind (LUFS, see Loudness): music
    // and effects a little under the jingles, which stand out as rewards.
    static double targetLoudness(AudioKind kind);
    // The clip's samples as the library holds them (16-bit), made now; empty when none has
    // that name.
    static PcmBuffer synthesize(std::string_view name);
    // The same before rounding to 16 bits: floats at the clip's loudness.
    static PcmBuffer render(std::string_view name);
};

// Adds every clip with its maker (not made yet), replacing any of the same name.
void registerSynthesizedClips(AudioClipLibrary& library);
void registerSynthesizedClips();

} // namespace ts
