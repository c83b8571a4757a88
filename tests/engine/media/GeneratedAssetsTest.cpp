// Pictures and sounds made by code at start-up: the drawing and sample helpers they are made
// with, then every picture and clip the game names: there, the right size or length, not
// blank, within range, loops without a seam, and the same every run.
#include "engine/media/AudioClipLibrary.hpp"
#include "engine/media/GeneratedPictures.hpp"
#include "engine/media/Loudness.hpp"
#include "engine/media/PcmBuffer.hpp"
#include "engine/media/PixelImage.hpp"
#include "engine/media/SynthesizedClips.hpp"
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

// Mean difference of two same-sized pictures, 0..255 per channel.
double meanDifference(const PixelImage& a, const PixelImage& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return sum / double(a.rgba.size());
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

// ---- The generated pictures ----

class GeneratedPicturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library = new PictureLibrary;
        registerGeneratedPictures(*library);
    }
    static void TearDownTestSuite() {
        delete library;
        library = nullptr;
    }
    static const PixelImage& pixels(const std::string& name) {
        const auto made = library->pixels(name);
        EXPECT_TRUE(made) << name;
        static const PixelImage none;
        return made ? *made : none;
    }
    static PictureLibrary* library;
};
PictureLibrary* GeneratedPicturesTest::library = nullptr;

TEST_F(GeneratedPicturesTest, EveryNamedPictureIsThereWithItsPixels) {
    const char* names[] = {
        "LogoTolvane", "LogoQuarrow", "LogoMeddick", "LogoOstrevan", "LogoPallisyn", "LogoDefault",
        "Consent0", "Consent1", "Consent2", "Consent3", "Consent4",
        "IconCoin", "IconLock", "IconPause", "IconPlay", "IconHome", "IconRestart", "IconNext", "IconSoundOn",
        "IconSoundOff", "IconSettings", "IconStar", "IconBack", "IconArrowLeft", "IconArrowRight", "IconGift", "IconVideo",
        "Countdown0", "Countdown1", "Countdown2", "Countdown3", "Countdown4",
        "Panel", "PanelDark", "ButtonGreen", "ButtonRed", "ButtonBlue", "ProgressBack", "ProgressFill", "White", "Disc",
    };
    EXPECT_EQ(library->names().size(), std::size(names));
    for (const char* name : names) {
        const Picture* p = library->find(name);
        ASSERT_NE(p, nullptr) << name;
        ASSERT_NE(library->pixels(name), nullptr) << name;
        // The size given before drawing is the size drawn.
        EXPECT_EQ(p->width, p->pixels->width) << name;
        EXPECT_EQ(p->height, p->pixels->height) << name;
        EXPECT_EQ(p->pixels->rgba.size(), std::size_t(p->width) * std::size_t(p->height) * 4) << name;
        EXPECT_GE(std::min(p->width, p->height), 64) << name;
        EXPECT_LE(std::max(p->width, p->height), 512) << name;
        EXPECT_LT(p->border * 2, std::min(p->width, p->height)) << name << ": its kept border meets itself";
        if (std::string_view(name) != "White") {
            EXPECT_FALSE(p->pixels->uniform()) << name << " is blank";
        }
    }
    const PixelImage& white = pixels("White");
    EXPECT_TRUE(white.uniform());
    EXPECT_EQ(white.at(0, 0), (Color{1, 1, 1, 1}));
}

TEST_F(GeneratedPicturesTest, PicturesOfOneKindLookApart) {
    const std::vector<std::vector<std::string>> kinds = {
        {"LogoTolvane", "LogoQuarrow", "LogoMeddick", "LogoOstrevan", "LogoPallisyn", "LogoDefault"},
        {"Consent0", "Consent1", "Consent2", "Consent3", "Consent4"},
        {"Countdown0", "Countdown1", "Countdown2", "Countdown3", "Countdown4"},
        {"IconArrowLeft", "IconArrowRight", "IconBack"},
        {"IconSoundOn", "IconSoundOff"},
        {"ButtonGreen", "ButtonRed", "ButtonBlue"},
    };
    for (const auto& kind : kinds)
        for (std::size_t i = 0; i < kind.size(); ++i)
            for (std::size_t j = i + 1; j < kind.size(); ++j) {
                const PixelImage &a = pixels(kind[i]), &b = pixels(kind[j]);
                ASSERT_EQ(a.rgba.size(), b.rgba.size()) << kind[i] << " " << kind[j];
                EXPECT_GT(meanDifference(a, b), 4.0) << kind[i] << " and " << kind[j] << " look alike";
            }
}

TEST_F(GeneratedPicturesTest, DrawingAgainGivesTheSamePixels) {
    for (const std::string& name : GeneratedPictures::names())
        EXPECT_EQ(GeneratedPictures::draw(name).rgba, pixels(name).rgba) << name;
    EXPECT_TRUE(GeneratedPictures::draw("NoSuchPicture").empty());
}

// ---- Pictures made when first needed ----

TEST(PicturesMadeWhenNeeded, NoneIsDrawnAtRegistrationAndEachOnlyOnce) {
    PictureLibrary library;
    registerGeneratedPictures(library);
    for (const std::string& name : GeneratedPictures::names()) {
        const Picture* p = library.find(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->pixels, nullptr) << name << " was drawn at registration";
        EXPECT_GT(p->width * p->height, 0) << name << ": its size is known before it is drawn";
    }
    const auto star = library.pixels("IconStar");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(library.pixels("IconStar"), star);
    EXPECT_EQ(library.find("IconStar")->pixels, star);
    EXPECT_EQ(library.find("IconCoin")->pixels, nullptr) << "one picture asked for, one drawn";
    EXPECT_EQ(library.pixels("NoSuchPicture"), nullptr);
    library.add({"known-by-size", 8, 8});
    EXPECT_EQ(library.pixels("known-by-size"), nullptr);
}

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

TEST(PicturesMadeWhenNeeded, MadeOnTheBackgroundThreadTheyAreTheSamePixels) {
    PictureLibrary library;
    registerGeneratedPictures(library);
    library.makeInBackground();
    // Asked for in the reverse order while the background goes forward: each comes out as when
    // drawn on its own.
    std::vector<std::string> names = GeneratedPictures::names();
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const auto made = library.pixels(*it);
        ASSERT_NE(made, nullptr) << *it;
        EXPECT_EQ(made->rgba, GeneratedPictures::draw(*it).rgba) << *it;
    }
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

// ---- The synthesized clips ----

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
        EXPECT_EQ(pcm.format(), SampleFormat::Float32) << c.name;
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

TEST(SynthesizedClipsMaking, AClipReplacedWhileTheBackgroundThreadMakesItHoldsNothingUp) {
    AudioClipLibrary library;
    library.makeInBackground();
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    library.add({"slow", 1.0, true, nullptr, AudioKind::Music, [held] {
                     held.wait();
                     return PcmBuffer(10);
                 }});
    // Returns although the first maker is still held, and the new maker's samples are the clip's.
    library.add({"slow", 1.0, true, nullptr, AudioKind::Music, [] { return PcmBuffer(20); }});
    EXPECT_EQ(library.samples("slow")->frames(), 20u);
    release.set_value();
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
        const auto before = samples(name).floats(), after = again.floats();
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin(), after.end())) << name;
    }
    EXPECT_TRUE(SynthesizedClips::synthesize("NoSuchClip").empty());
}
