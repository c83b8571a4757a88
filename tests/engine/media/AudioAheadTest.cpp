// Feeding a sink that plays on its own clock: how far ahead it is kept through uneven frames,
// that the blocks it gets are the output stage's one stream with nothing lost or doubled, and
// that nothing is rendered before the sink is there.
#include "engine/media/AudioAhead.hpp"
#include "engine/media/AudioClip.hpp"
#include "engine/media/AudioClipLibrary.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/media/PcmBuffer.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ts;

namespace {

constexpr std::size_t kClipFrames = 20000;

// A ramp, so that every sample tells where in the clip it is; looping music.
const char* rampClip() {
    static const char* name = [] {
        AudioClip clip;
        clip.name = "ahead-test-ramp";
        PcmBuffer pcm(kClipFrames);
        for (std::size_t i = 0; i < kClipFrames; ++i) pcm.setSample(i, 0, 0.5f * float(i) / float(kClipFrames));
        clip.length = pcm.seconds();
        clip.samples = std::make_shared<const PcmBuffer>(std::move(pcm));
        AudioClipLibrary::global().add(std::move(clip));
        return "ahead-test-ramp";
    }();
    return name;
}

AudioVoice music() {
    AudioVoice v;
    v.id = 1;
    v.clip = rampClip();
    v.volume = 1.f;
    v.loop = true;
    return v;
}

std::int64_t framesIn(double ms) { return std::int64_t(ms * PcmBuffer::kRate / 1000.0); }

// A sink draining at the sound card's rate: what it holds, what it was given, how often it ran dry.
struct Sink {
    std::int64_t held = 0;
    std::vector<float> got;
    int dry = 0;
    void drain(std::int64_t frames) {
        if (frames > held) ++dry;
        held = std::max<std::int64_t>(held - frames, 0);
    }
    std::function<void(std::span<const float>)> poster() {
        return [this](std::span<const float> block) {
            got.insert(got.end(), block.begin(), block.end());
            held += std::int64_t(block.size() / 2);
        };
    }
};

} // namespace

TEST(AudioAheadFeeding, KeepsTheSinkFiftyToHundredMsAheadThroughUnevenFrames) {
    struct Case {
        const char* what;
        std::vector<double> frameMs;  // repeated
    };
    const Case cases[] = {{"60 a second", {16.7}},
                          {"30 a second", {33.3}},
                          {"uneven", {8, 25, 12, 30}},
                          {"a hitch of 70 ms", {16.7, 16.7, 70, 16.7}}};
    for (const Case& c : cases) {
        AudioAhead ahead;
        ahead.play(music());
        Sink sink;
        for (int frame = 0; frame < 400; ++frame) {
            const std::int64_t before = sink.held;
            const std::int64_t rendered = ahead.top(sink.held, sink.poster());
            EXPECT_EQ(sink.held, before + rendered) << c.what;
            EXPECT_GE(sink.held, AudioAhead::kAheadFrames) << c.what << ", frame " << frame;
            EXPECT_LE(sink.held, framesIn(100)) << c.what << ", frame " << frame;
            sink.drain(framesIn(c.frameMs[std::size_t(frame) % c.frameMs.size()]));
        }
        EXPECT_EQ(sink.dry, 0) << c.what;
    }
}

TEST(AudioAheadFeeding, BlocksAreTheOutputStagesOneStream) {
    AudioAhead ahead;
    ahead.play(music());
    Sink sink;
    for (double ms : {16.7, 5.0, 40.0, 16.7, 90.0, 1.0, 16.7, 33.3, 16.7, 16.7}) {
        ahead.top(sink.held, sink.poster());
        sink.drain(framesIn(ms));
    }
    // The same voice rendered in one go: the sink got exactly that, frame for frame.
    AudioOutput straight;
    straight.play(music());
    std::vector<float> whole(sink.got.size());
    straight.render(whole, 2);
    ASSERT_GT(sink.got.size(), std::size_t(AudioAhead::kAheadFrames) * 2);
    EXPECT_EQ(sink.got, whole);
}

TEST(AudioAheadFeeding, RendersNothingUntilTheSinkIsThere) {
    AudioAhead ahead;
    ahead.play(music());
    Sink sink;
    for (int frame = 0; frame < 10; ++frame) EXPECT_EQ(ahead.top(-1, sink.poster()), 0);
    EXPECT_TRUE(sink.got.empty());
    // A sink that says it holds far more than it could is not answered with a flood either.
    EXPECT_EQ(ahead.top(-1000000, sink.poster()), 0);
    ahead.top(0, sink.poster());
    ASSERT_FALSE(sink.got.empty());
    // The music begins at its start, not where ten frames of waiting would have put it.
    EXPECT_FLOAT_EQ(sink.got[0], 0.f);
    EXPECT_FLOAT_EQ(sink.got[2], AudioOutput::kHeadroom * 0.5f / float(kClipFrames));
}
