// Pictures and sounds made by code: the drawing and sample helpers they are made with, the
// loudness they are matched by, and the libraries that make each once, when first needed (the
// game's own pictures and clips are tested with the game).
#include "engine/media/AudioClipLibrary.hpp"
#include "engine/media/Loudness.hpp"
#include "engine/media/PcmBuffer.hpp"
#include "engine/media/PixelImage.hpp"
#include "engine/media/ui/PictureLibrary.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <gtest/gtest.h>
#include <numbers>
#include <thread>

using namespace ts;

namespace {

float alphaSum(const PixelImage& img) {
    float sum = 0.f;
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) sum += float(img.rgba[i]) / 255.f;
    return sum;
}

} // namespace

// ---- Drawing helpers ----

TEST(PixelImageDrawing, EdgesAreAntiAliasedByCoverage) {
    PixelImage img = PixelImage::blank(40, 40);
    img.fillCircle({20.f, 20.f}, 10.f, {1.f, 0.f, 0.f, 1.f});
    // The covered area is the circle's, to a fraction of a pixel, with soft pixels on the rim.
    EXPECT_NEAR(alphaSum(img), std::numbers::pi * 100.0, 1.0);
    int partial = 0;
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) partial += img.rgba[i] > 0 && img.rgba[i] < 255;
    EXPECT_GT(partial, 20);
    EXPECT_EQ(img.at(20, 20).a, 1.f);
    EXPECT_EQ(img.at(20, 20).r, 1.f);
    EXPECT_EQ(img.at(2, 2).a, 0.f);
}

TEST(PixelImageDrawing, BlendsStraightAlphaOverWhatIsThere) {
    struct Case {
        const char* what;
        Color under, over;
        float coverage;
        Color expected;
    };
    const Case cases[] = {
        {"half red over blue", {0, 0, 1, 1}, {1, 0, 0, 1}, 0.5f, {0.5f, 0, 0.5f, 1}},
        {"half red over clear keeps red", {0, 0, 0, 0}, {1, 0, 0, 1}, 0.5f, {1, 0, 0, 0.5f}},
        {"translucent over translucent", {0, 0, 1, 0.5f}, {1, 0, 0, 0.5f}, 1.f, {2.f / 3, 0, 1.f / 3, 0.75f}},
        {"no coverage leaves it", {0, 1, 0, 1}, {1, 0, 0, 1}, 0.f, {0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        PixelImage img = PixelImage::blank(1, 1, c.under);
        img.blend(0, 0, c.over, c.coverage);
        const Color got = img.at(0, 0);
        EXPECT_NEAR(got.r, c.expected.r, 0.01f) << c.what;
        EXPECT_NEAR(got.g, c.expected.g, 0.01f) << c.what;
        EXPECT_NEAR(got.b, c.expected.b, 0.01f) << c.what;
        EXPECT_NEAR(got.a, c.expected.a, 0.01f) << c.what;
    }
}

TEST(PixelImageDrawing, StrokeGlyphsStayInTheirBoxAndUnknownOnesLeaveAGap) {
    for (char c : std::string_view("0123456789GOQTMP")) {
        PixelImage img = PixelImage::blank(40, 60);
        img.strokeText(std::string(1, c), {10.f, 10.f}, 40.f, 4.f, {1, 1, 1, 1});
        // The box is 24 x 40 at (10, 10), widened by the stroke's half and its soft edge.
        float inside = 0.f, outside = 0.f;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                (x >= 6 && x < 38 && y >= 6 && y < 54 ? inside : outside) += img.at(x, y).a;
        EXPECT_GT(inside, 60.f) << c;
        EXPECT_LT(outside, 1.f) << c;
    }
    PixelImage img = PixelImage::blank(40, 60);
    EXPECT_FLOAT_EQ(img.strokeText("?", {10.f, 10.f}, 40.f, 4.f, {1, 1, 1, 1}), PixelImage::textWidth("?", 40.f));
    EXPECT_TRUE(img.uniform());
}

// ---- Sample buffers ----

TEST(PcmBufferFormats, ConvertsBetweenFormatsAndChannels) {
    PcmBuffer mono(3, 1, SampleFormat::Float32);
    mono.setSample(0, 0, 0.5f);
    mono.setSample(1, 0, -1.5f);  // beyond range: clamped on the way to 16 bits
    mono.setSample(2, 0, 1.f);

    const PcmBuffer stereo = mono.converted(SampleFormat::Int16, 2);
    ASSERT_EQ(stereo.frames(), 3u);
    EXPECT_EQ(stereo.byteCount(), 3u * 2u * 2u);
    EXPECT_EQ(stereo.int16s()[0], 16384);
    EXPECT_EQ(stereo.int16s()[1], 16384);
    EXPECT_EQ(stereo.int16s()[2], -32767);
    EXPECT_EQ(stereo.int16s()[5], 32767);
    EXPECT_TRUE(stereo.floats().empty());

    PcmBuffer lr(1, 2, SampleFormat::Float32);
    lr.setSample(0, 0, 0.8f);
    lr.setSample(0, 1, -0.2f);
    EXPECT_FLOAT_EQ(lr.converted(SampleFormat::Float32, 1).sample(0), 0.3f);
    EXPECT_FLOAT_EQ(mono.peak(), 1.5f);
    EXPECT_DOUBLE_EQ(PcmBuffer(44100 / 2).seconds(), 0.5);
}

// ---- Pictures made when first needed ----

TEST(PicturesMadeWhenNeeded, ThePictureTheBackgroundThreadHasInHandIsWaitedForNotDrawnAgain) {
    std::atomic<int> heldMade{0}, nextMade{0};
    std::promise<void> started, release;
    std::shared_future<void> held = release.get_future().share();
    {
        PictureLibrary library;
        library.add({"a-held", 2, 2, nullptr, 0, [&] {
                         ++heldMade;
                         started.set_value();
                         held.wait();
                         return PixelImage::blank(2, 2, {1, 0, 0, 1});
                     }});
        library.add({"b-next", 2, 2, nullptr, 0, [&] {
                         ++nextMade;
                         return PixelImage::blank(2, 2, {0, 1, 0, 1});
                     }});
        library.makeInBackground();
        started.get_future().wait();  // the background thread is inside the first maker
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release.set_value();
        });
        const auto first = library.pixels("a-held");  // waits for the background's
        releaser.join();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->at(0, 0), (Color{1, 0, 0, 1}));
        // The second: made by the background or here, whichever came first, but once.
        ASSERT_NE(library.pixels("b-next"), nullptr);
        EXPECT_EQ(library.pixels("b-next")->at(1, 1), (Color{0, 1, 0, 1}));
    }
    EXPECT_EQ(heldMade.load(), 1);
    EXPECT_EQ(nextMade.load(), 1);
}

TEST(PicturesMadeWhenNeeded, PicturesAskedForSoonAreMadeOnceWhicheverThreadComesFirst) {
    // A frame about to draw these has another thread make them, last first, while it goes
    // through them first to last: the two meet, and neither draws one the other drew.
    std::array<std::atomic<int>, 24> made{};
    std::vector<std::string> names;
    PictureLibrary library;
    for (std::size_t i = 0; i < made.size(); ++i) {
        names.push_back("soon-" + std::to_string(i));
        library.add({names.back(), 32, 32, nullptr, 0, [&made, i] {
                         ++made[i];
                         return PixelImage::blank(32, 32, {float(i) / 32.f, 0, 0, 1});
                     }});
    }
    library.makeSoon(names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto pixels = library.pixels(names[i]);
        ASSERT_NE(pixels, nullptr) << names[i];
        EXPECT_EQ(pixels->at(0, 0).r, PixelImage::blank(1, 1, {float(i) / 32.f, 0, 0, 1}).at(0, 0).r) << names[i];
    }
    library.stopBackground();
    for (std::size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i].load(), 1) << names[i];
}

TEST(PicturesMadeWhenNeeded, UploadedPicturesLeaveMemoryAndAreMadeAgainWhenAskedFor) {
    std::atomic<int> made{0};
    PictureLibrary library;
    library.add({"drawn", 4, 4, nullptr, 0, [&] {
                     ++made;
                     return PixelImage::blank(4, 4, {0, 0, 1, 1});
                 }});
    auto given = std::make_shared<const PixelImage>(PixelImage::blank(2, 2, {1, 0, 0, 1}));
    library.add({"given", 2, 2, given});
    const std::uint64_t serial = library.serial("drawn");
    EXPECT_NE(serial, 0u);
    EXPECT_EQ(library.serial("nothing"), 0u);

    std::weak_ptr<const PixelImage> first = library.pixels("drawn");
    library.letGo("drawn");
    library.letGo("given");  // nothing to make it again from: kept
    library.letGo("nothing");
    EXPECT_EQ(library.find("drawn")->pixels, nullptr);
    EXPECT_TRUE(first.expired()) << "the library still holds what was uploaded";
    EXPECT_EQ(library.pixels("given"), given);
    EXPECT_EQ(library.serial("drawn"), serial) << "the same picture, not a replacement";

    // The background leaves it for whoever needs it next (a new window), which makes it again.
    library.makeInBackground();
    library.stopBackground();
    EXPECT_EQ(made.load(), 1);
    const auto again = library.pixels("drawn");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->at(3, 3), (Color{0, 0, 1, 1}));
    EXPECT_EQ(made.load(), 2);

    library.add({"drawn", 4, 4, nullptr, 0, [] { return PixelImage::blank(4, 4); }});
    EXPECT_GT(library.serial("drawn"), serial) << "a replacement reads as one";
}

TEST(SynthesizedClipsMaking, MusicIsLeftForItsFirstPlayWhileTheRestIsMadeAhead) {
    std::atomic<int> music{0}, jingle{0};
    AudioClipLibrary library;
    library.add({"loop", 1.0, true, nullptr, AudioKind::Music, [&] {
                     ++music;
                     return PcmBuffer(30);
                 }});
    library.add({"jingle", 1.0, false, nullptr, AudioKind::Jingle, [&] {
                     ++jingle;
                     return PcmBuffer(10);
                 }});
    library.makeInBackground();
    for (int i = 0; i < 200 && !library.ready("jingle"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(library.ready("jingle"));
    library.add({"later-loop", 1.0, true, nullptr, AudioKind::Music, [&] {
                     ++music;
                     return PcmBuffer(40);
                 }});
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(music.load(), 0) << "a loop was made before anything played it";
    EXPECT_FALSE(library.ready("loop"));
    // Played: made then, once.
    library.makeSoon("loop");
    EXPECT_EQ(library.samples("loop")->frames(), 30u);
    EXPECT_EQ(music.load(), 1);
    EXPECT_EQ(jingle.load(), 1);
}

// ---- Loudness ----

namespace {

PcmBuffer sine(double hz, float amplitude, double seconds, int channels = 1) {
    PcmBuffer pcm(std::size_t(seconds * PcmBuffer::kRate), channels);
    for (std::size_t i = 0; i < pcm.frames(); ++i)
        for (int c = 0; c < channels; ++c)
            pcm.setSample(i, c, amplitude * float(std::sin(2 * std::numbers::pi * hz * double(i) / PcmBuffer::kRate)));
    return pcm;
}

} // namespace

TEST(LoudnessMeasure, ReadsTheBroadcastReferencesAndWeighsBassLess) {
    // The broadcast calibration: a 997 Hz sine at -23 dBFS on both channels reads -23 LUFS; one
    // channel of it reads 3 dB less.
    const float a23 = float(std::pow(10.0, -23.0 / 20.0));
    EXPECT_NEAR(Loudness::integrated(sine(997, a23, 3.0, 2)), -23.0, 0.1);
    EXPECT_NEAR(Loudness::integrated(sine(997, a23, 3.0, 1)), -26.0, 0.1);
    EXPECT_NEAR(Loudness::integrated(sine(997, 1.f, 3.0)), -3.0, 0.1);
    // The weighting: deep bass counts for far less, the presence range for more.
    const double at1k = Loudness::integrated(sine(1000, 0.3f, 2.0));
    EXPECT_LT(Loudness::integrated(sine(25, 0.3f, 2.0)), at1k - 6.0);
    EXPECT_GT(Loudness::integrated(sine(4000, 0.3f, 2.0)), at1k + 2.0);
    EXPECT_EQ(Loudness::integrated(PcmBuffer(44100)), Loudness::kSilence);
    EXPECT_EQ(Loudness::integrated(PcmBuffer()), Loudness::kSilence);
}

TEST(LoudnessMeasure, ASoundHandedOverInPiecesMeasuresAsWhole) {
    // Two seconds of tone, a second of silence and a quieter tone: pieces of every size, ones
    // that split the 100 ms steps and the filters' memory anywhere, give the same figure.
    PcmBuffer pcm(std::size_t(4.3 * PcmBuffer::kRate));
    for (std::size_t i = 0; i < pcm.frames(); ++i) {
        const double t = double(i) / PcmBuffer::kRate;
        const float level = t < 2.0 ? 0.3f : t < 3.0 ? 0.f
                                                     : 0.05f;
        pcm.setSample(i, 0, level * float(std::sin(2 * std::numbers::pi * 330.0 * t)));
    }
    const double whole = Loudness::integrated(pcm);
    const auto samples = pcm.floats();
    for (std::size_t piece : {std::size_t(1), std::size_t(999), std::size_t(4410), std::size_t(65536), samples.size()}) {
        Loudness::Meter meter;
        for (std::size_t at = 0; at < samples.size(); at += piece) meter.add(samples.subspan(at, std::min(piece, samples.size() - at)));
        EXPECT_EQ(meter.integrated(), whole) << "pieces of " << piece;
        EXPECT_EQ(meter.gainTo(-18.0), Loudness::gainTo(pcm, -18.0)) << "pieces of " << piece;
    }
    EXPECT_EQ(Loudness::Meter().integrated(), Loudness::kSilence);
    EXPECT_EQ(Loudness::Meter().gainTo(-18.0), 0.f);
}

TEST(LoudnessMeasure, SilenceAroundASoundDoesNotPullItDown) {
    const PcmBuffer tone = sine(440, 0.2f, 2.0);
    PcmBuffer padded(tone.frames() * 3);
    for (std::size_t i = 0; i < tone.frames(); ++i) padded.setSample(tone.frames() + i, 0, tone.sample(i));
    // (Blocks that straddle an edge still count, a little under the tone.)
    EXPECT_NEAR(Loudness::integrated(padded), Loudness::integrated(tone), 1.0);
    // Shorter than a block: measured over its own length.
    EXPECT_NEAR(Loudness::integrated(sine(997, 1.f, 0.05)), -3.0, 0.3);
    // And the gain it gives lands there.
    PcmBuffer scaled = tone;
    const float k = Loudness::gainTo(tone, -20.0);
    for (float& v : scaled.floats()) v *= k;
    EXPECT_NEAR(Loudness::integrated(scaled), -20.0, 0.01);
    EXPECT_EQ(Loudness::gainTo(PcmBuffer(100), -20.0), 0.f);
}

TEST(SynthesizedClipsMaking, AClipReplacedWhileTheBackgroundThreadMakesItHoldsNothingUp) {
    AudioClipLibrary library;
    library.makeInBackground();
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    library.add({"slow", 1.0, false, nullptr, AudioKind::Jingle, [held] {
                     held.wait();
                     return PcmBuffer(10);
                 }});
    // Returns although the first maker is still held, and the new maker's samples are the clip's.
    library.add({"slow", 1.0, false, nullptr, AudioKind::Jingle, [] { return PcmBuffer(20); }});
    EXPECT_EQ(library.samples("slow")->frames(), 20u);
    release.set_value();
}

