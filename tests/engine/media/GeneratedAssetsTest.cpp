// Pictures and sounds made by code at start-up: the drawing and sample helpers they are made
// with, then every picture and clip the game names: there, the right size or length, not
// blank, within range, loops without a seam, and the same every run.
#include "engine/media/AudioClipLibrary.hpp"
#include "engine/media/GeneratedPictures.hpp"
#include "engine/media/PcmBuffer.hpp"
#include "engine/media/PixelImage.hpp"
#include "engine/media/SynthesizedClips.hpp"
#include "engine/media/ui/PictureLibrary.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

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
        const Picture* p = library->find(name);
        EXPECT_TRUE(p && p->pixels) << name;
        static const PixelImage none;
        return p && p->pixels ? *p->pixels : none;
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
        "Panel", "PanelDark", "ButtonGreen", "ButtonRed", "ButtonBlue", "ProgressBack", "ProgressFill", "White",
    };
    EXPECT_EQ(library->names().size(), std::size(names));
    for (const char* name : names) {
        const Picture* p = library->find(name);
        ASSERT_NE(p, nullptr) << name;
        ASSERT_NE(p->pixels, nullptr) << name;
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
    static AudioClipLibrary* library;
};
AudioClipLibrary* SynthesizedClipsTest::library = nullptr;

TEST_F(SynthesizedClipsTest, EveryClipHasItsLengthAndStaysInRange) {
    struct Case {
        const char* name;
        double shortest, longest;  // seconds
        bool loops;
    };
    const Case cases[] = {
        {"MenuMusic", 8.0, 16.0, true},      {"RaceMusic", 8.0, 16.0, true}, {"Click", 0.005, 0.1, false},
        {"LevelComplete", 1.2, 1.8, false}, {"LevelFailed", 1.2, 1.8, false},
    };
    EXPECT_EQ(library->names().size(), std::size(cases));
    for (const Case& c : cases) {
        const AudioClip* clip = library->find(c.name);
        ASSERT_NE(clip, nullptr) << c.name;
        ASSERT_NE(clip->samples, nullptr) << c.name;
        const PcmBuffer& pcm = *clip->samples;
        EXPECT_EQ(pcm.format(), SampleFormat::Float32) << c.name;
        EXPECT_DOUBLE_EQ(clip->length, double(pcm.frames()) / PcmBuffer::kRate) << c.name;
        EXPECT_GE(clip->length, c.shortest) << c.name;
        EXPECT_LE(clip->length, c.longest) << c.name;
        EXPECT_EQ(clip->loopsCleanly, c.loops) << c.name;
        EXPECT_LE(pcm.peak(), 1.f) << c.name << " clips";
        EXPECT_GT(pcm.peak(), 0.3f) << c.name << " is nearly silent";
        if (!c.loops) {  // a one-shot fades in and out rather than clicking
            EXPECT_LT(std::abs(pcm.sample(0)), 0.05f) << c.name;
            EXPECT_LT(std::abs(pcm.sample(pcm.frames() - 1)), 0.01f) << c.name;
        }
    }
}

TEST_F(SynthesizedClipsTest, MusicJoinsAtTheLoopPointAndPlaysThroughout) {
    for (const char* name : {"MenuMusic", "RaceMusic"}) {
        const PcmBuffer& pcm = *library->find(name)->samples;
        const std::size_t n = pcm.frames();
        float largestStep = 0.f;
        for (std::size_t i = 1; i < n; ++i)
            largestStep = std::max(largestStep, std::abs(pcm.sample(i) - pcm.sample(i - 1)));
        EXPECT_LE(std::abs(pcm.sample(0) - pcm.sample(n - 1)), largestStep) << name;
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

TEST_F(SynthesizedClipsTest, SynthesizingAgainGivesTheSameSamples) {
    for (const std::string& name : SynthesizedClips::names()) {
        const PcmBuffer again = SynthesizedClips::synthesize(name);
        const auto before = library->find(name)->samples->floats(), after = again.floats();
        EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin(), after.end())) << name;
    }
    EXPECT_TRUE(SynthesizedClips::synthesize("NoSuchClip").empty());
}
