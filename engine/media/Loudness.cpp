/*
 * Measures loudness in two stages. Samples first run through the two K-weighting filters and their
 * squares are summed per 100 ms step; gated() then forms overlapping blocks from those steps and
 * averages the ones loud enough to count. The whole-buffer measure and the piecewise Meter share
 * the filters and gated(), and differ only in how the steps are filled.
 */
#include "engine/media/Loudness.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace ts {
namespace {

// A second-order filter whose coefficients are already divided by a0. z1 and z2 carry its memory
// from sample to sample, so one instance serves one channel, fed in order.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double run(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages, made for our sample rate from their analogue corner, gain and Q
// (the published 48 kHz coefficients come out of these same figures).
Biquad presenceShelf(double rate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad lowCut(double rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(std::numbers::pi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    // The first three coefficients sum to 0, so a constant offset in the samples fades out of the
    // result.
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// The logarithm of 0 is avoided with a figure far below every gate. A mean square of 0.5 gives
// about -3.7.
double lufs(double meanSquare) { return meanSquare > 0 ? -0.691 + 10.0 * std::log10(meanSquare) : -1e9; }

// Blocks of 400 ms every 100 ms: the K-weighted power (channels summed) is added up per
// 100 ms step, and a block is four steps. A few hundred sums, not a value per frame: a music
// loop is 1.7 million frames.
const std::size_t kHop = std::size_t(0.1 * PcmBuffer::kRate);

double gated(const std::vector<double>& steps, std::size_t frames);

} // namespace

double Loudness::integrated(const PcmBuffer& pcm) {
    const std::size_t frames = pcm.frames();
    if (frames == 0) return kSilence;
    const std::size_t hop = kHop;
    // Rounded up, so a last step that is only partly filled has its entry: 2.5 hops make 3 steps.
    std::vector<double> steps((frames + hop - 1) / hop, 0.0);
    for (int c = 0; c < pcm.channels(); ++c) {
        // New filters for each channel, so that no memory leaks from one into the next; their
        // powers meet in the same steps.
        Biquad shelf = presenceShelf(PcmBuffer::kRate), cut = lowCut(PcmBuffer::kRate);
        for (std::size_t f = 0; f < frames; ++f) {
            const double y = cut.run(shelf.run(pcm.sample(f, c)));
            steps[f / hop] += y * y;
        }
    }
    return gated(steps, frames);
}

Loudness::Meter::Meter() {
    const Biquad shelf = presenceShelf(PcmBuffer::kRate), cut = lowCut(PcmBuffer::kRate);
    shelf_ = {shelf.b0, shelf.b1, shelf.b2, shelf.a1, shelf.a2};
    cut_ = {cut.b0, cut.b1, cut.b2, cut.a1, cut.a2};
}

void Loudness::Meter::add(std::span<const float> samples) {
    // The filters resume from the memory the previous piece left, and it is stored back below.
    // Without that, each piece would begin with a filter transient and the result would depend on
    // how the sound was cut.
    Biquad shelf{shelf_.b0, shelf_.b1, shelf_.b2, shelf_.a1, shelf_.a2, shelf_.z1, shelf_.z2};
    Biquad cut{cut_.b0, cut_.b1, cut_.b2, cut_.a1, cut_.a2, cut_.z1, cut_.z2};
    // Growing keeps the sums so far, including a last step that the previous piece left half
    // filled.
    steps_.resize((frames_ + samples.size() + kHop - 1) / kHop, 0.0);
    for (float v : samples) {
        const double y = cut.run(shelf.run(double(v)));
        steps_[frames_++ / kHop] += y * y;
    }
    shelf_.z1 = shelf.z1, shelf_.z2 = shelf.z2, cut_.z1 = cut.z1, cut_.z2 = cut.z2;
}

double Loudness::Meter::integrated() const { return frames_ == 0 ? kSilence : gated(steps_, frames_); }

float Loudness::Meter::gainTo(double targetLufs) const {
    // Reading does not disturb the running state, so more pieces may follow.
    const double now = integrated();
    return now <= kSilence ? 0.f : float(std::pow(10.0, (targetLufs - now) / 20.0));
}

namespace {

double gated(const std::vector<double>& steps, std::size_t frames) {
    const std::size_t hop = kHop, block = 4 * hop;
    std::vector<double> blocks;
    if (frames < block) {
        double sum = 0;
        for (double p : steps) sum += p;
        blocks.push_back(sum / double(frames));
    } else {
        // Only whole blocks count: 0.65 s gives blocks starting at 0, 100 and 200 ms, and the last
        // 50 ms is left out.
        for (std::size_t first = 0; (first + 4) * hop <= frames; ++first)
            blocks.push_back((steps[first] + steps[first + 1] + steps[first + 2] + steps[first + 3]) / double(block));
    }
    // Averages power, not LUFS figures, over the blocks above the floor; 0 when none is.
    auto gatedMean = [&](double floorLufs) {
        double sum = 0;
        std::size_t n = 0;
        for (double b : blocks)
            if (lufs(b) > floorLufs) sum += b, ++n;
        return n ? sum / double(n) : 0.0;
    };
    const double ungated = gatedMean(Loudness::kSilence);
    if (ungated <= 0) return Loudness::kSilence;
    // The second floor follows from the first mean: blocks averaging -20 LUFS set it at -30, so a
    // quiet break at -35 is dropped.
    return std::max(Loudness::kSilence, lufs(gatedMean(lufs(ungated) - 10.0)));
}

}  // namespace

float Loudness::gainTo(const PcmBuffer& pcm, double targetLufs) {
    const double now = integrated(pcm);
    // Divided by 20 because the gain applies to amplitude: from -20 to -14 LUFS is a factor of
    // about 2.
    return now <= kSilence ? 0.f : float(std::pow(10.0, (targetLufs - now) / 20.0));
}

} // namespace ts
