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

#include <cstddef>
#include <span>
#include <vector>

namespace ts {

class Loudness {
public:
    // Below this a sound counts as silent: integrated() returns it for silence and no samples.
    static constexpr double kSilence = -70.0;

    static double integrated(const PcmBuffer& pcm);
    // The gain that brings `pcm` to `targetLufs`; 0 for a silent sound.
    static float gainTo(const PcmBuffer& pcm, double targetLufs);

    // The same measure of a mono sound handed over piece by piece, first to last, for a sound
    // too long to hold whole as floats: the same figures as integrated() and gainTo() of the
    // whole, to the bit.
    class Meter {
    public:
        Meter();
        void add(std::span<const float> samples);
        double integrated() const;
        float gainTo(double targetLufs) const;

    private:
        struct Stage {
            double b0, b1, b2, a1, a2;
            double z1 = 0, z2 = 0;
        };
        Stage shelf_, cut_;
        std::vector<double> steps_;  // the K-weighted power of each 100 ms
        std::size_t frames_ = 0;
    };
};

} // namespace ts
