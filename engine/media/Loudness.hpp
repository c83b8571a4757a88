// Loudness: how loud a sound is heard, as integrated loudness in LUFS (loudness units relative
// to full scale; -23 is broadcast level, a full-scale sine reads about -3).
//
// The measure is the broadcast one: every channel through the K-weighting filter (a shelf that
// lifts the presence range by 4 dB and a high-pass below about 40 Hz, so bass counts for less
// than a plain RMS would give it), mean square over 400 ms blocks every 100 ms, blocks below
// -70 LUFS dropped, then blocks more than 10 LU under the mean of the rest dropped. So the
// silent tail of a jingle or a break in a loop does not pull its figure down. A sound shorter
// than one block is measured as one block of its own length. Channels are summed by power,
// each with weight 1.
#pragma once

#include "engine/media/PcmBuffer.hpp"

namespace ts {

class Loudness {
public:
    // Below this a sound counts as silent: integrated() returns it for silence and no samples.
    static constexpr double kSilence = -70.0;

    static double integrated(const PcmBuffer& pcm);
    // The gain that brings `pcm` to `targetLufs`; 0 for a silent sound.
    static float gainTo(const PcmBuffer& pcm, double targetLufs);
};

} // namespace ts
