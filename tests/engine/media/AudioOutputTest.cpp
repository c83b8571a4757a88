// The output stage: voices mixed at their volumes, from where they are, looping or running
// out; volume changes that glide; and a sum that never passes full scale.
#include "engine/core/Clock.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/media/AudioOutput.hpp"
#include "engine/media/PcmBuffer.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

using namespace ts;

namespace {

// A ramp 0, 1/n, 2/n ... scaled by `level`: every sample tells where in the clip it is.
std::shared_ptr<const PcmBuffer> ramp(std::size_t frames, float level) {
    PcmBuffer pcm(frames);
    for (std::size_t i = 0; i < frames; ++i) pcm.setSample(i, 0, level * float(i) / float(frames));
    return std::make_shared<const PcmBuffer>(std::move(pcm));
}

AudioVoice voice(std::uint32_t id, float volume, bool loop, double atSeconds = 0) {
    AudioVoice v;
    v.id = id;
    v.volume = volume;
    v.loop = loop;
    v.position = Clock::toUnits(atSeconds);
    return v;
}

std::vector<float> render(AudioOutput& out, std::size_t frames, int channels = 2) {
    std::vector<float> block(frames * std::size_t(channels));
    out.render(block, channels);
    return block;
}

} // namespace

TEST(AudioOutputLimiter, PassesTheQuietBendsTheLoudAndNeverPassesFullScale) {
    const float k = AudioOutput::kKnee;
    for (float x : {0.f, 0.1f, -0.5f, k, -k}) EXPECT_FLOAT_EQ(AudioOutput::limit(x), x) << x;
    float last = AudioOutput::limit(k);
    for (float x = k + 0.01f; x < 20.f; x += 0.01f) {
        const float y = AudioOutput::limit(x);
        EXPECT_GE(y, last) << x;
        EXPECT_LE(y, 1.f) << x;
        EXPECT_LT(y, x) << x;
        EXPECT_FLOAT_EQ(AudioOutput::limit(-x), -y) << x;
        last = y;
    }
    // Smooth at the knee: just over it, the curve still follows x closely.
    EXPECT_NEAR(AudioOutput::limit(k + 0.01f), k + 0.01f, 0.001f);
    EXPECT_LE(AudioOutput::limit(std::numeric_limits<float>::infinity()), 1.f);
    EXPECT_EQ(AudioOutput::limit(std::numeric_limits<float>::quiet_NaN()), 0.f);
}

TEST(AudioOutputMixing, VoicesSumAtTheirVolumesFromWhereTheyAre) {
    AudioOutput out;
    const std::size_t n = 1000;
    out.start(voice(1, 0.5f, false), ramp(n, 1.f));
    out.start(voice(2, 1.f, false, 100.0 / PcmBuffer::kRate), ramp(n, 0.5f));  // handed over 100 frames in
    const std::vector<float> block = render(out, 10);
    for (std::size_t f = 0; f < 10; ++f) {
        const float sum = 0.5f * float(f) / n + 0.5f * float(100 + f) / n;
        EXPECT_NEAR(block[2 * f], AudioOutput::kHeadroom * sum, 1e-6f) << f;
        EXPECT_EQ(block[2 * f], block[2 * f + 1]) << "a mono clip plays on both sides";
    }
    // The second runs out first and stops sounding by itself; the first a little later.
    render(out, n - 100 - 10);
    EXPECT_FALSE(out.sounding(2));
    EXPECT_TRUE(out.sounding(1));
    const std::vector<float> tail = render(out, 200);
    EXPECT_FALSE(out.sounding(1));
    EXPECT_EQ(tail.back(), 0.f);
    // Not sounding: no samples, started past its end, or stopped.
    out.start(voice(3, 1.f, false), nullptr);
    out.start(voice(4, 1.f, false, 1.0), ramp(n, 1.f));
    out.start(voice(5, 1.f, true), ramp(n, 1.f));
    out.stop(voice(5, 1.f, true));
    EXPECT_EQ(out.soundingCount(), 0u);
}

TEST(AudioOutputMixing, LoopsWrapWithoutAGapAndStartWhereTheyWere) {
    AudioOutput out;
    const std::size_t n = 500;
    out.start(voice(1, 1.f, true, 1.25 * n / PcmBuffer::kRate), ramp(n, 1.f));  // a quarter into its second round
    const std::vector<float> block = render(out, 2 * n, 1);
    for (std::size_t f = 0; f < block.size(); ++f)
        ASSERT_NEAR(block[f], AudioOutput::kHeadroom * float((f + n / 4) % n) / n, 1e-6f) << f;
    EXPECT_TRUE(out.sounding(1));
}

TEST(AudioOutputMixing, VolumeChangesGlideInAFewMilliseconds) {
    AudioOutput out;
    PcmBuffer level(PcmBuffer::kRate);
    for (std::size_t i = 0; i < level.frames(); ++i) level.setSample(i, 0, 1.f);
    out.start(voice(1, 1.f, true), std::make_shared<const PcmBuffer>(std::move(level)));
    EXPECT_NEAR(render(out, 1, 1)[0], AudioOutput::kHeadroom, 1e-6f) << "starts at its volume at once";
    out.setVolume(voice(1, 0.25f, true));
    EXPECT_FLOAT_EQ(out.volumeOf(1), 0.25f);
    const std::vector<float> glide = render(out, PcmBuffer::kRate / 20, 1);  // 50 ms
    float largestStep = 0.f;
    for (std::size_t i = 1; i < glide.size(); ++i) largestStep = std::max(largestStep, std::abs(glide[i] - glide[i - 1]));
    EXPECT_LT(largestStep, 0.01f) << "no step a speaker would click on";
    EXPECT_NEAR(glide[PcmBuffer::kRate / 40], AudioOutput::kHeadroom * 0.25f, 0.01f) << "there within 25 ms";
}

TEST(AudioOutputMixing, ASumOfLoudVoicesStaysWithinFullScale) {
    AudioOutput out;
    PcmBuffer loud(4410);
    for (std::size_t i = 0; i < loud.frames(); ++i) loud.setSample(i, 0, i % 2 ? 1.f : -1.f);
    auto shared = std::make_shared<const PcmBuffer>(std::move(loud));
    for (std::uint32_t id = 1; id <= 12; ++id) out.start(voice(id, 1.f, false), shared);
    float peak = 0.f;
    for (float v : render(out, 4410)) peak = std::max(peak, std::abs(v));
    EXPECT_LE(peak, 1.f);
    EXPECT_GT(peak, AudioOutput::kKnee) << "loud, not silenced";
}

TEST(AudioOutputMixing, SixteenBitClipsPlayAsTheirFloatsWithinRounding) {
    // The game's clips are held at 16 bits: each form and layout plays as the float mono ramp
    // it came from, looping included, on one channel and on two.
    const std::size_t n = 700;
    const auto exact = ramp(n, 0.9f);
    struct Case {
        const char* what;
        PcmBuffer pcm;
    };
    const Case cases[] = {
        {"16-bit mono", exact->converted(SampleFormat::Int16, 1)},
        {"16-bit stereo", exact->converted(SampleFormat::Int16, 2)},
        {"float stereo", exact->converted(SampleFormat::Float32, 2)},
    };
    for (int channels : {1, 2}) {
        AudioOutput reference;
        reference.start(voice(1, 0.8f, true), exact);
        const std::vector<float> want = render(reference, 2 * n, channels);
        for (const Case& c : cases) {
            AudioOutput out;
            out.start(voice(1, 0.8f, true), std::make_shared<const PcmBuffer>(c.pcm));
            const std::vector<float> got = render(out, 2 * n, channels);
            float worst = 0.f;
            for (std::size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - want[i]));
            EXPECT_LE(worst, AudioOutput::kHeadroom * 0.8f * 0.5f / 32767.f + 1e-6f) << c.what << " on " << channels << " channels";
        }
    }
}
