/*
 * Holds interleaved samples in one of two vectors, picked by the format, while the other stays
 * empty. Reading and writing single samples goes through floats whatever the format, and
 * conversion builds a new buffer on top of that, except for one common case that it copies
 * directly.
 */
#include "engine/media/PcmBuffer.hpp"

#include <algorithm>
#include <cmath>

namespace ts {
namespace {

// Clamping comes first so that the result fits: -1 gives -32767, never -32768, and 0.5 gives
// 16383.5, which rounds to 16384.
std::int16_t toInt16(float v) { return std::int16_t(std::lround(std::clamp(v, -1.f, 1.f) * 32767.f)); }

} // namespace

PcmBuffer::PcmBuffer(std::size_t frames, int channels, SampleFormat format)
    : frames_(frames), channels_(std::clamp(channels, 1, 2)), format_(format) {
    // Counts with the clamped channels_, not the argument, so the storage matches the index
    // arithmetic below.
    const std::size_t n = frames_ * std::size_t(channels_);
    if (format_ == SampleFormat::Float32)
        floats_.assign(n, 0.f);
    else
        ints_.assign(n, 0);
}

float PcmBuffer::sample(std::size_t frame, int channel) const {
    // Frame 3, channel 1 of a stereo buffer is index 3 * 2 + 1 = 7; nothing here checks the range.
    const std::size_t i = frame * std::size_t(channels_) + std::size_t(channel);
    return format_ == SampleFormat::Float32 ? floats_[i] : float(ints_[i]) / 32767.f;
}

void PcmBuffer::setSample(std::size_t frame, int channel, float value) {
    const std::size_t i = frame * std::size_t(channels_) + std::size_t(channel);
    if (format_ == SampleFormat::Float32)
        floats_[i] = value;
    else
        ints_[i] = toInt16(value);
}

const void* PcmBuffer::bytes() const {
    if (format_ == SampleFormat::Float32) return floats_.data();
    return ints_.data();
}

std::size_t PcmBuffer::byteCount() const {
    return format_ == SampleFormat::Float32 ? floats_.size() * sizeof(float) : ints_.size() * sizeof(std::int16_t);
}

PcmBuffer PcmBuffer::converted(SampleFormat format, int channels) const {
    PcmBuffer out(frames_, channels, format);
    // Compares with out.channels_ because the constructor may have clamped the count asked for.
    if (format_ == SampleFormat::Float32 && format == SampleFormat::Int16 && channels_ == out.channels_) {
        // How every clip the game makes is stored: one pass, sample for sample.
        std::transform(floats_.begin(), floats_.end(), out.ints_.begin(), toInt16);
        return out;
    }
    for (std::size_t f = 0; f < frames_; ++f) {
        if (channels_ == out.channels_) {
            for (int c = 0; c < channels_; ++c) out.setSample(f, c, sample(f, c));
        } else if (out.channels_ == 2) {
            const float v = sample(f, 0);
            out.setSample(f, 0, v);
            out.setSample(f, 1, v);
        } else {
            // Halving the sum keeps two full-scale sides at full scale instead of doubling them.
            out.setSample(f, 0, (sample(f, 0) + sample(f, 1)) * 0.5f);
        }
    }
    return out;
}

float PcmBuffer::peak() const {
    float p = 0.f;
    // One of the two loops runs over an empty vector; a float buffer can give a peak above 1.
    for (float v : floats_) p = std::max(p, std::abs(v));
    for (std::int16_t v : ints_) p = std::max(p, std::abs(float(v)) / 32767.f);
    return p;
}

} // namespace ts
