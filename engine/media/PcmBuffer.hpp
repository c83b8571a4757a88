// PcmBuffer: sampled sound at 44100 frames a second, mono or stereo, as 16-bit integers or
// floats. Channels of a frame are interleaved (left, right). Float samples are meant to stay
// within -1..1; 16-bit ones are that range scaled by 32767.
//
// A buffer handed to a clip is shared and read only from then on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ts {

enum class SampleFormat { Int16 = 0, Float32 = 1 };

class PcmBuffer {
public:
    static constexpr int kRate = 44100;

    PcmBuffer() = default;
    // `frames` of silence; channels other than 1 or 2 are taken as the nearest.
    explicit PcmBuffer(std::size_t frames, int channels = 1, SampleFormat format = SampleFormat::Float32);

    std::size_t frames() const { return frames_; }
    int channels() const { return channels_; }
    SampleFormat format() const { return format_; }
    bool empty() const { return frames_ == 0; }
    double seconds() const { return double(frames_) / kRate; }

    // One sample as -1..1 whatever the format; the caller keeps frame and channel inside.
    float sample(std::size_t frame, int channel = 0) const;
    // 16-bit buffers clamp to their range; float ones keep what they are given.
    void setSample(std::size_t frame, int channel, float value);

    // The interleaved samples; empty unless the buffer is of that format.
    std::span<float> floats() { return floats_; }
    std::span<const float> floats() const { return floats_; }
    std::span<const std::int16_t> int16s() const { return ints_; }
    const void* bytes() const;
    std::size_t byteCount() const;

    // The same sound in another format or channel count: mono goes to both sides, stereo is
    // averaged into mono, floats beyond -1..1 are clamped on the way to 16 bits.
    PcmBuffer converted(SampleFormat format, int channels) const;
    // The largest |sample|.
    float peak() const;

private:
    std::size_t frames_ = 0;
    int channels_ = 1;
    SampleFormat format_ = SampleFormat::Float32;
    std::vector<float> floats_;
    std::vector<std::int16_t> ints_;
};

} // namespace ts
