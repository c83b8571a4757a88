// The game's pictures, made by code: every name the scenes use is there at its size, not blank,
// pictures of one kind look apart, drawing again gives the same pixels, and none is drawn before
// it is first needed.
#include "engine/media/PixelImage.hpp"
#include "engine/media/ui/PictureLibrary.hpp"
#include "menus/GeneratedPictures.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ts;

namespace {

// Mean difference of two same-sized pictures, 0..255 per channel.
double meanDifference(const PixelImage& a, const PixelImage& b) {
    // Walks a's bytes and reads b at the same index, so b must hold at least as many; the caller
    // checks the sizes first. Two empty pictures give 0/0, which is not a number and fails a
    // greater-than check.
    double sum = 0;
    // The bytes are widened to int before subtracting, so 10 against 250 counts as 240 whichever
    // picture comes first.
    for (std::size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return sum / double(a.rgba.size());
}

} // namespace

// One library serves every test of this fixture, so a picture drawn by one test is already there
// for the next. Tests that care whether a picture has been drawn yet make a library of their own
// instead.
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
    // Hands out a reference that outlives the local pointer, which works because the library keeps
    // the picture too. A missing name is recorded as a failure and yields a static empty image, so
    // the caller still gets a valid reference.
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
    // With the lookups below, the equal count makes the list exact both ways: a picture registered
    // but not listed fails here, and one listed but not registered fails in the loop.
    EXPECT_EQ(library->names().size(), std::size(names));
    for (const char* name : names) {
        const Picture* p = library->find(name);
        ASSERT_NE(p, nullptr) << name;
        // Asking for the pixels is what draws the picture and fills in p->pixels, so this has to
        // come before the lines that read through it.
        ASSERT_NE(library->pixels(name), nullptr) << name;
        // The size given before drawing is the size drawn.
        EXPECT_EQ(p->width, p->pixels->width) << name;
        EXPECT_EQ(p->height, p->pixels->height) << name;
        // Four bytes a pixel: a 64 by 64 picture holds 16384.
        EXPECT_EQ(p->pixels->rgba.size(), std::size_t(p->width) * std::size_t(p->height) * 4) << name;
        EXPECT_GE(std::min(p->width, p->height), 64) << name;
        EXPECT_LE(std::max(p->width, p->height), 512) << name;
        // The border is kept on both sides, so twice its width must leave something between: on a
        // 64 pixel side 31 passes (62) and 32 does not (64).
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
    // Each pair within a kind is compared once, since j starts after i: six logos make 15 pairs.
    // Pictures of different kinds are not compared.
    for (const auto& kind : kinds)
        for (std::size_t i = 0; i < kind.size(); ++i)
            for (std::size_t j = i + 1; j < kind.size(); ++j) {
                const PixelImage &a = pixels(kind[i]), &b = pixels(kind[j]);
                // Stops the test on a mismatch, because meanDifference would read past the end of
                // a shorter second picture.
                ASSERT_EQ(a.rgba.size(), b.rgba.size()) << kind[i] << " " << kind[j];
                // The mean is over all four channels: a change of 16 in just one channel of every
                // pixel averages exactly 4 and is still too alike.
                EXPECT_GT(meanDifference(a, b), 4.0) << kind[i] << " and " << kind[j] << " look alike";
            }
}

TEST_F(GeneratedPicturesTest, DrawingAgainGivesTheSamePixels) {
    // Compares a fresh drawing with the one the library holds, so a drawing that depended on
    // chance or on what was drawn before would show up here.
    for (const std::string& name : GeneratedPictures::names())
        EXPECT_EQ(GeneratedPictures::draw(name).rgba, pixels(name).rgba) << name;
    EXPECT_TRUE(GeneratedPictures::draw("NoSuchPicture").empty());
}

TEST(PicturesMadeWhenNeeded, NoneIsDrawnAtRegistrationAndEachOnlyOnce) {
    PictureLibrary library;
    registerGeneratedPictures(library);
    for (const std::string& name : GeneratedPictures::names()) {
        const Picture* p = library.find(name);
        ASSERT_NE(p, nullptr) << name;
        // Looking a picture up with find must not draw it; only pixels does.
        EXPECT_EQ(p->pixels, nullptr) << name << " was drawn at registration";
        EXPECT_GT(p->width * p->height, 0) << name << ": its size is known before it is drawn";
    }
    const auto star = library.pixels("IconStar");
    ASSERT_NE(star, nullptr);
    // Compares pointers, not contents: the second request must return the very same image, which a
    // redraw would not.
    EXPECT_EQ(library.pixels("IconStar"), star);
    EXPECT_EQ(library.find("IconStar")->pixels, star);
    EXPECT_EQ(library.find("IconCoin")->pixels, nullptr) << "one picture asked for, one drawn";
    EXPECT_EQ(library.pixels("NoSuchPicture"), nullptr);
    // An entry with a size but nothing to draw it is allowed, and asking for its pixels gives
    // null, as for an unknown name.
    library.add({"known-by-size", 8, 8});
    EXPECT_EQ(library.pixels("known-by-size"), nullptr);
}

TEST(PicturesMadeWhenNeeded, MadeOnTheBackgroundThreadTheyAreTheSamePixels) {
    PictureLibrary library;
    registerGeneratedPictures(library);
    library.makeInBackground();
    // Asked for in the reverse order while the background goes forward: each comes out as when
    // drawn on its own.
    std::vector<std::string> names = GeneratedPictures::names();
    // Going backwards makes the two threads meet somewhere along the list, so some pictures may be
    // asked for before the background has reached them.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const auto made = library.pixels(*it);
        ASSERT_NE(made, nullptr) << *it;
        // This draws on the test's thread while the background may still be drawing, so drawing
        // has to work on two threads at once.
        EXPECT_EQ(made->rgba, GeneratedPictures::draw(*it).rgba) << *it;
    }
}
