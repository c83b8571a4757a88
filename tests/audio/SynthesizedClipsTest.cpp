// The game's music and sounds, made by code: each clip's length, kind and loudness, music that
// loops without a seam and varies across its sections, jingles of tones, the same samples every
// run, and none made before it is first asked for.
#include "audio/SynthesizedClips.hpp"
#include "engine/media/AudioClipLibrary.hpp"
#include "engine/media/Loudness.hpp"
#include "engine/media/PcmBuffer.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

using namespace ts;

class SynthesizedClipsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library = new AudioClipLibrary;
        registerSynthesizedClips(*library);
    }
    static void TearDownTestSuite() {
        delete library;
        library = nullptr;
    }
    static const PcmBuffer& samples(const std::string& name) { return *library->samples(name); }
    static AudioClipLibrary* library;
};
AudioClipLibrary* SynthesizedClipsTest::library = nullptr;

TEST_F(SynthesizedClipsTest, EveryClipHasItsLengthKindAndLoudness) {
    struct Case {
        const char* name;
        double shortest, longest;  // seconds
        AudioKind kind;
    };
    const Case cases[] = {
        {"MenuMusic", 30.0, 45.0, AudioKind::Music},       {"RaceMusic", 30.0, 45.0, AudioKind::Music},
        {"Click", 0.005, 0.1, AudioKind::Effect},          {"LevelComplete", 1.2, 1.8, AudioKind::Jingle},
        {"LevelFailed", 1.2, 1.8, AudioKind::Jingle},
    };
    EXPECT_EQ(library->names().size(), std::size(cases));
    for (const Case& c : cases) {
        const AudioClip* clip = library->find(c.name);
        ASSERT_NE(clip, nullptr) << c.name;
        EXPECT_EQ(clip->kind, c.kind) << c.name;
        EXPECT_EQ(clip->loopsCleanly, c.kind == AudioKind::Music) << c.name;
        ASSERT_NE(library->samples(c.name), nullptr) << c.name;
        const PcmBuffer& pcm = samples(c.name);
        // Held as it is played: 16-bit, half what floats take.
        EXPECT_EQ(pcm.format(), SampleFormat::Int16) << c.name;
        EXPECT_EQ(pcm.byteCount(), pcm.frames() * 2) << c.name;
        EXPECT_DOUBLE_EQ(clip->length, double(pcm.frames()) / PcmBuffer::kRate) << c.name;
        EXPECT_GE(clip->length, c.shortest) << c.name;
        EXPECT_LE(clip->length, c.longest) << c.name;
        // Matched by how loud they are heard, with room left under full scale.
        EXPECT_NEAR(Loudness::integrated(pcm), SynthesizedClips::targetLoudness(c.kind), 1.0) << c.name;
        EXPECT_LE(pcm.peak(), 0.9f) << c.name << " comes close to clipping at its loudness";
        if (c.kind != AudioKind::Music) {  // a one-shot fades in and out rather than clicking
            EXPECT_LT(std::abs(pcm.sample(0)), 0.05f) << c.name;
            EXPECT_LT(std::abs(pcm.sample(pcm.frames() - 1)), 0.01f) << c.name;
        }
    }
    // Music sits under the jingles, effects under the music.
    EXPECT_LT(SynthesizedClips::targetLoudness(AudioKind::Music), SynthesizedClips::targetLoudness(AudioKind::Jingle));
    EXPECT_LT(SynthesizedClips::targetLoudness(AudioKind::Effect), SynthesizedClips::targetLoudness(AudioKind::Music));
}

TEST(SynthesizedClipsMaking, EachClipIsMadeOnlyWhenFirstAskedFor) {
    AudioClipLibrary library;
    registerSynthesizedClips(library);
    for (const std::string& name : SynthesizedClips::names()) {
        EXPECT_EQ(library.find(name)->samples, nullptr) << name << " was made at registration";
        const auto made = library.samples(name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(library.samples(name), made) << name << " is made once";
        EXPECT_DOUBLE_EQ(library.find(name)->length, made->seconds()) << name;
    }
    EXPECT_EQ(library.samples("NoSuchClip"), nullptr);
}

TEST_F(SynthesizedClipsTest, MusicJoinsAtTheLoopPointAndPlaysThroughout) {
    for (const char* name : {"MenuMusic", "RaceMusic"}) {
        const PcmBuffer& pcm = samples(name);
        const std::size_t n = pcm.frames();
        // The step across the seam is no bigger than the steps just before and after it: no
        // click where the loop starts again.
        const std::size_t near = PcmBuffer::kRate / 200;  // 5 ms
        float localStep = 0.f;
        for (std::size_t i = 1; i < near; ++i)
            localStep = std::max({localStep, std::abs(pcm.sample(i) - pcm.sample(i - 1)),
                                  std::abs(pcm.sample(n - i) - pcm.sample(n - i - 1))});
        EXPECT_LE(std::abs(pcm.sample(0) - pcm.sample(n - 1)), localStep) << name;
        // No dead stretch: every half second has sound in it, the last one too.
        const std::size_t half = PcmBuffer::kRate / 2;
        for (std::size_t start = 0; start + half <= n; start += half) {
            double energy = 0;
            for (std::size_t i = start; i < start + half; ++i) energy += double(pcm.sample(i)) * pcm.sample(i);
            EXPECT_GT(std::sqrt(energy / double(half)), 0.02)
                << name << " is quiet from " << double(start) / PcmBuffer::kRate << " s";
        }
    }
}

TEST_F(SynthesizedClipsTest, MusicVariesAcrossItsSections) {
    // Sixteen bars: the tune (1-8), a second part (9-12), a break with no drums (13-14), a way
    // back (15-16).
    for (const char* name : {"MenuMusic", "RaceMusic"}) {
        const PcmBuffer& pcm = samples(name);
        const std::size_t bar = pcm.frames() / 16;
        auto rms = [&](std::size_t fromBar, std::size_t bars) {
            double e = 0;
            for (std::size_t i = fromBar * bar; i < (fromBar + bars) * bar; ++i) e += double(pcm.sample(i)) * pcm.sample(i);
            return std::sqrt(e / double(bars * bar));
        };
        auto difference = [&](std::size_t a, std::size_t b, std::size_t bars) {
            double e = 0;
            for (std::size_t i = 0; i < bars * bar; ++i) {
                const double d = double(pcm.sample(a * bar + i)) - pcm.sample(b * bar + i);
                e += d * d;
            }
            return std::sqrt(e / double(bars * bar));
        };
        // Not one phrase over and over: the second part and the second time round differ.
        EXPECT_GT(difference(0, 8, 4), 0.7 * rms(0, 4)) << name << ": the second part sounds like the first";
        EXPECT_GT(difference(0, 4, 4), 0.3 * rms(0, 4)) << name << ": the tune repeats unchanged";
        // The break drops the drums: far less of the bright noise of hats and snares.
        auto brightness = [&](std::size_t fromBar, std::size_t bars) {
            double e = 0;
            for (std::size_t i = fromBar * bar + 1; i < (fromBar + bars) * bar; ++i) {
                const double d = double(pcm.sample(i)) - pcm.sample(i - 1);
                e += d * d;
            }
            return std::sqrt(e / double(bars * bar));
        };
        EXPECT_LT(brightness(12, 2), 0.65 * brightness(8, 4)) << name << ": no break";
    }
}

TEST_F(SynthesizedClipsTest, TheLevelCompleteGlittersWithTonesNotHiss) {
    // Over the held chord (0.38 s on) the glitter is the only thing above the chord's own
    // harmonics; as tones it stays below 4.2 kHz, where hiss would reach up to the top.
    const PcmBuffer& pcm = samples("LevelComplete");
    const int n = 4096;
    const std::size_t from = std::size_t(0.4 * PcmBuffer::kRate);
    double high = 0, all = 0;
    for (int k = 1; k < n / 2; ++k) {
        double re = 0, im = 0;
        for (int i = 0; i < n; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1));
            const double a = 2 * std::numbers::pi * k * i / n;
            re += w * pcm.sample(from + std::size_t(i)) * std::cos(a);
            im -= w * pcm.sample(from + std::size_t(i)) * std::sin(a);
        }
        const double power = re * re + im * im;
        all += power;
        if (k * double(PcmBuffer::kRate) / n > 8500) high += power;
    }
    EXPECT_LT(high / all, 5e-5) << "energy above 8.5 kHz: hiss";
}

TEST_F(SynthesizedClipsTest, SynthesizingAgainGivesTheSameSamples) {
    for (const std::string& name : SynthesizedClips::names()) {
        const PcmBuffer again = SynthesizedClips::synthesize(name);
        const auto before = samples(name).int16s(), after = again.int16s();
        ASSERT_FALSE(before.empty()) << name;
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin(), after.end())) << name;
    }
    EXPECT_TRUE(SynthesizedClips::synthesize("NoSuchClip").empty());
    EXPECT_TRUE(SynthesizedClips::render("NoSuchClip").empty());
}

TEST_F(SynthesizedClipsTest, EachHeldSampleIsTheRenderedOneRoundedTo16Bits) {
    for (const std::string& name : SynthesizedClips::names()) {
        const PcmBuffer exact = SynthesizedClips::render(name);
        const PcmBuffer& held = samples(name);
        ASSERT_EQ(exact.format(), SampleFormat::Float32) << name;
        ASSERT_EQ(held.format(), SampleFormat::Int16) << name;
        ASSERT_EQ(held.frames(), exact.frames()) << name;
        const auto floats = exact.floats();
        const auto ints = held.int16s();
        float worst = 0.f;
        for (std::size_t i = 0; i < floats.size(); ++i) worst = std::max(worst, std::abs(float(ints[i]) - floats[i] * 32767.f));
        EXPECT_LE(worst, 0.5f + 1e-3f) << name << ": a sample is further than rounding from its render";
        // Made a window at a time, never whole as floats, yet to the bit what rounding the
        // whole render gives.
        const PcmBuffer rounded = exact.converted(SampleFormat::Int16, 1);
        EXPECT_TRUE(std::equal(ints.begin(), ints.end(), rounded.int16s().begin(), rounded.int16s().end())) << name;
    }
}
