// The interface drawn for real over the 3D pass (offscreen): pictures and their tint, fills,
// the order canvases and objects draw in, button states, text placement, text fields, and the
// caches of picture and text textures.
#include "engine/media/Camera.hpp"
#include "engine/media/PixelImage.hpp"
#include "engine/media/RenderSettings.hpp"
#include "engine/media/ui/Button.hpp"
#include "engine/media/ui/Canvas.hpp"
#include "engine/media/ui/Image.hpp"
#include "engine/media/ui/PictureLibrary.hpp"
#include "engine/media/ui/TextField.hpp"
#include "engine/media/ui/TextLabel.hpp"
#include "engine/media/ui/UiPointer.hpp"
#include "engine/media/ui/UiRect.hpp"
#include "engine/platform/sdl/SdlPlatform.hpp"
#include "engine/runtime/World.hpp"
#include "tests/support/OffscreenGl.hpp"
#include "tests/support/Pixel.hpp"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

using namespace ts;
using namespace ts::test;

namespace {

// A disc 100 across in the middle of a clear 128 x 128 picture, as an icon is drawn.
PixelImage disc(Color colour) {
    PixelImage img = PixelImage::blank(128, 128);
    img.fillCircle({64.f, 64.f}, 50.f, colour);
    return img;
}

PixelImage giftPicture() { return disc({1.f, 0.9f, 0.6f, 1.f}); }

// The pictures these tests draw, each with a maker (made when first drawn); again after a test
// replaced one.
void addTestPictures() {
    PictureLibrary& library = PictureLibrary::global();
    library.add({"ui-test-play", 128, 128, nullptr, 0, [] { return disc({1.f, 1.f, 1.f, 1.f}); }});
    library.add({"ui-test-star", 128, 128, nullptr, 0, [] { return disc({1.f, 1.f, 1.f, 1.f}); }});
    library.add({"ui-test-gift", 128, 128, nullptr, 0, [] { return giftPicture(); }});
    library.add({"ui-test-white", 64, 64, nullptr, 0, [] { return PixelImage::blank(64, 64, {1.f, 1.f, 1.f, 1.f}); }});
}

// The layout's reference is the window itself (100 x 200), so rects are window pixels.
class UiRendererTest : public testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() { addTestPictures(); }

    void SetUp() override {
        std::string why;
        // The test parameter picks the GL flavour: false is OpenGL 3.3, true OpenGL ES 3.0. A null
        // platform comes with its reason in `why`.
        platform = test::openOffscreen(100, 200, GetParam(), why);
        // Skipping in SetUp() also keeps the test body from running, so no test reaches the null
        // platform.
        if (!platform) GTEST_SKIP() << "no GL context on this machine: " << why;
        world.createObject("Camera").addComponent<Camera>().isMain = true;
        // An opaque black sky makes untouched pixels read (0, 0, 0), which the checks for empty
        // places and the search for lit pixels rely on.
        world.createObject("Settings").addComponent<RenderSettings>().skyColor = {0, 0, 0, 1};
        canvasObject = &world.createObject("Canvas");
        canvas = &canvasObject->addComponent<Canvas>();
        canvas->referenceResolution = {100.f, 200.f};
        platform->connect(world);
        // From here on runFrame() also draws, so lastFrame() holds the result as soon as it
        // returns.
        world.setDraw([this] { platform->draw(world); });
    }

    // An element whose rect is [at, at + size) in window pixels.
    SceneObject& element(glm::vec2 at, glm::vec2 size, SceneObject* parent = nullptr) {
        SceneObject& o = world.createObject("Element", parent ? parent : canvasObject);
        auto& r = o.addComponent<UiRect>();
        // Anchors and pivot in the top-left corner make anchoredPosition the rect's corner,
        // measured from the parent's corner, and sizeDelta its size.
        r.anchorMin = r.anchorMax = r.pivot = {0.f, 0.f};
        r.anchoredPosition = at;
        r.sizeDelta = size;
        return o;
    }
    // Without a picture name the image is a plain rectangle of its colour. The reference returned
    // is to the live component, so a test can change it between frames.
    Image& image(glm::vec2 at, glm::vec2 size, Color color, std::string picture = {}, SceneObject* parent = nullptr) {
        auto& i = element(at, size, parent).addComponent<Image>();
        i.color = color;
        i.picture = std::move(picture);
        return i;
    }

    // Reads a pixel of the last drawn frame, row 0 at the top. Rows follow one another with four
    // bytes a pixel: in the 100-wide window (50, 50) starts at byte (50 * 100 + 50) * 4 = 20200.
    // Nothing checks the range, so x and y must lie inside the frame.
    Pixel at(int x, int y) const {
        const FramePixels& f = platform->lastFrame();
        const std::uint8_t* p = &f.rgba[(std::size_t(y) * std::size_t(f.width) + std::size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    // Pixels brighter than `level` (any channel) in [x0, x1) x [y0, y1), and their bounds.
    struct Lit {
        int count = 0;
        // Starts inside out, so the first lit pixel sets all four bounds. With nothing lit they
        // stay that way: check count before using them.
        int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
        int brightest = 0;
    };
    Lit lit(int x0, int y0, int x1, int y1, int level = 60) const {
        Lit l;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Pixel p = at(x, y);
                const int v = std::max({p.r, p.g, p.b});
                // Taken before the level test, so brightest also tells how bright a region is in
                // which no pixel counts as lit.
                l.brightest = std::max(l.brightest, v);
                if (v <= level) continue;
                ++l.count;
                // The maxima are the last lit column and row themselves, so maxX - minX is one
                // less than the width in pixels.
                l.minX = std::min(l.minX, x), l.maxX = std::max(l.maxX, x);
                l.minY = std::min(l.minY, y), l.maxY = std::max(l.maxY, y);
            }
        return l;
    }

    // Declared before the platform and so destroyed after it: the platform goes while the world it
    // was connected to still exists.
    World world;
    std::unique_ptr<SdlPlatform> platform;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

// Compares channel by channel with a little room for rounding in the blending and scaling; the
// trace adds the place to each failure.
void expectPixel(Pixel got, Pixel want, const std::string& where, int tolerance = 3) {
    SCOPED_TRACE(where);
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

} // namespace

TEST_P(UiRendererTest, ImagesDrawTheirPicturesTintedAndPlainRectanglesTheirColour) {
    image({10, 10}, {80, 80}, {1, 1, 0, 1}, "ui-test-play");  // white on clear, tinted yellow
    image({10, 100}, {30, 30}, {1, 0, 0, 1});              // no picture
    PictureLibrary::global().add({"ui-test-name-only", 64, 64});
    image({60, 100}, {30, 30}, {0, 0, 1, 1}, "ui-test-name-only");
    image({10, 150}, {30, 30}, {0, 1, 0, 0.5f});          // half see-through
    world.runFrame();

    expectPixel(at(50, 50), {255, 255, 0}, "the disc's middle, tinted");
    expectPixel(at(12, 12), {0, 0, 0}, "the icon's clear corner shows the sky");
    expectPixel(at(25, 115), {255, 0, 0}, "plain rectangle");
    expectPixel(at(75, 115), {0, 0, 255}, "a picture with no pixels draws plain");
    expectPixel(at(25, 165), {0, 128, 0}, "half see-through over black", 2);
    expectPixel(at(50, 95), {0, 0, 0}, "between them");
    EXPECT_EQ(platform->ui().stats().images, 4u);
}

TEST_P(UiRendererTest, FillsCutTheImage) {
    struct Case {
        const char* what;
        FillMethod method;
        int origin;
        float amount;
        std::vector<glm::ivec2> filled, empty;  // percent of the 60 x 60 rect at (20, 40)
    };
    const Case cases[] = {
        {"half from the left", FillMethod::Horizontal, 0, 0.5f, {{10, 50}, {45, 50}}, {{55, 50}, {90, 50}}},
        {"a quarter from the right", FillMethod::Horizontal, 1, 0.25f, {{90, 10}, {80, 90}}, {{70, 50}, {10, 50}}},
        {"a quarter from the top, clockwise", FillMethod::Radial360, 2, 0.25f, {{60, 20}, {90, 40}, {90, 10}},
         {{40, 20}, {60, 80}, {20, 80}, {10, 60}}},
        {"half from the bottom, clockwise", FillMethod::Radial360, 0, 0.5f, {{20, 20}, {20, 80}, {10, 50}},
         {{80, 20}, {80, 80}, {90, 50}}},
        {"full ring", FillMethod::Radial360, 1, 1.f, {{5, 5}, {95, 95}, {5, 95}, {95, 5}}, {}},
        {"empty", FillMethod::Horizontal, 0, 0.f, {}, {{50, 50}, {5, 5}}},
        {"no fill ignores the amount", FillMethod::None, 0, 0.1f, {{95, 50}, {5, 50}}, {}},
    };
    Image& img = image({20, 40}, {60, 60}, {1, 1, 1, 1}, "ui-test-white");
    for (const Case& c : cases) {
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.setFillAmount(c.amount);
        world.runFrame();
        auto point = [](glm::ivec2 pct) { return glm::ivec2{20 + pct.x * 60 / 100, 40 + pct.y * 60 / 100}; };
        for (glm::ivec2 p : c.filled)
            expectPixel(at(point(p).x, point(p).y), {255, 255, 255}, c.what + std::string(" filled"));
        for (glm::ivec2 p : c.empty) expectPixel(at(point(p).x, point(p).y), {0, 0, 0}, c.what + std::string(" empty"));
    }
}

TEST_P(UiRendererTest, StretchedPicturesKeepTheirBorderAndFillsCutThroughIt) {
    // 8 x 8: a red ring 2 pixels wide round blue, its ring kept at its size when stretched.
    PixelImage framed = PixelImage::blank(8, 8, {1, 0, 0, 1});
    // Blue from 2 to 6 leaves the outer two pixels red on each side, matching the border of 2
    // given to the library below.
    framed.fillRoundedRect({2.f, 2.f}, {6.f, 6.f}, 0.f, {0, 0, 1, 1});
    PictureLibrary::global().add({"ui-test-framed", 8, 8, std::make_shared<const PixelImage>(framed), 2});
    Image& img = image({10, 10}, {80, 80}, {1, 1, 1, 1}, "ui-test-framed");
    world.runFrame();
    expectPixel(at(10, 50), {255, 0, 0}, "the border, at its size");
    // Stretched plainly, 8 pixels over 80 would make the border 20 wide, reaching x = 30. Kept at
    // its size it ends at x = 12, so 22 is blue.
    expectPixel(at(22, 50), {0, 0, 255}, "12 pixels in: stretched, this would still be the border");
    expectPixel(at(50, 88), {255, 0, 0}, "the bottom border");
    expectPixel(at(89, 50), {255, 0, 0}, "the right border");

    img.fillMethod = FillMethod::Horizontal;
    img.setFillAmount(0.5f);
    world.runFrame();
    // The fill ends at x = 50. Were the border fitted to the filled part instead of the whole
    // rect, its right edge would show red at 48.
    expectPixel(at(48, 50), {0, 0, 255}, "where the fill ends: the middle, not a border");
    expectPixel(at(89, 50), {0, 0, 0}, "past the fill");
}

TEST_P(UiRendererTest, HigherCanvasesAndLaterChildrenDrawOnTop) {
    // Tree order says green over red; the sort order says red over green.
    SceneObject& front = world.createObject("Front");
    front.addComponent<Canvas>().sortOrder = 1;
    front.getComponent<Canvas>()->referenceResolution = {100.f, 200.f};
    canvas->sortOrder = 0;
    SceneObject& later = world.createObject("Later");  // after Front in the tree, same order as Canvas
    later.addComponent<Canvas>().referenceResolution = {100.f, 200.f};
    image({0, 0}, {50, 50}, {1, 0, 0, 1}, {}, &front);
    image({0, 0}, {50, 50}, {0, 1, 0, 1});
    image({25, 25}, {50, 50}, {0, 0, 1, 1}, {}, &later);  // over Canvas, under Front
    Image& parent = image({0, 100}, {60, 60}, {1, 1, 0, 1});
    // Placed relative to its parent's corner: (10, 10) within a parent at (0, 100) covers (10,
    // 110) to (30, 130) in the window.
    image({10, 10}, {20, 20}, {0, 1, 1, 1}, {}, &parent.object());  // a child over its parent
    Image& hidden = image({70, 100}, {20, 20}, {1, 1, 1, 1});
    // Switches off the whole object, where setEnabled(false) below switches off just the image on
    // an active one; both must keep it from being drawn.
    hidden.object().setActive(false);
    Image& disabled = image({70, 130}, {20, 20}, {1, 1, 1, 1});
    disabled.setEnabled(false);
    world.runFrame();

    expectPixel(at(10, 10), {255, 0, 0}, "the higher sort order on top");
    // The red, green and blue rectangles all cover (40, 40), so this also shows the front canvas
    // above the later one.
    expectPixel(at(40, 40), {255, 0, 0}, "still the front canvas");
    expectPixel(at(60, 60), {0, 0, 255}, "equal orders in tree order");
    expectPixel(at(5, 105), {255, 255, 0}, "parent");
    expectPixel(at(15, 115), {0, 255, 255}, "child over parent");
    expectPixel(at(80, 110), {0, 0, 0}, "inactive object");
    expectPixel(at(80, 140), {0, 0, 0}, "disabled image");
}

TEST_P(UiRendererTest, ButtonsDarkenWhilePressedAndGreyWhileNotInteractable) {
    // In bytes this is (204, 102, 51); three quarters of it is (153, 76.5, 38.25), hence the
    // pressed values below.
    const Color base{0.8f, 0.4f, 0.2f, 1.f};
    Image& img = image({10, 10}, {80, 80}, base);
    Button& button = img.object().addComponent<Button>();
    // Presses go straight to the router, with no SDL events involved; its size is the window's, so
    // positions are window pixels.
    UiPointer pointer(world, {100.f, 200.f});
    world.runFrame();
    expectPixel(at(50, 50), {204, 102, 51}, "resting");

    pointer.down({50.f, 50.f});
    world.runFrame();
    expectPixel(at(50, 50), {153, 77, 38}, "pressed: three quarters");
    pointer.move({50.f, 150.f});  // off the button: shown as not pressed
    world.runFrame();
    expectPixel(at(50, 50), {204, 102, 51}, "dragged off");
    // Ends the press before interactable changes, so the last check sees the grey alone, without a
    // press still in progress.
    pointer.up({50.f, 150.f});

    button.interactable = false;
    world.runFrame();
    // Grey of the same brightness (0.299, 0.587, 0.114), a little dimmed.
    const int grey = int(std::lround((0.299 * 0.8 + 0.587 * 0.4 + 0.114 * 0.2) * 0.8 * 255));
    // The brightness is 0.2392 + 0.2348 + 0.0228 = 0.4968; times 0.8 and 255 that gives 101 in
    // each channel.
    expectPixel(at(50, 50), {grey, grey, grey}, "not interactable");
}

TEST_P(UiRendererTest, TextSitsWhereItsAlignmentSays) {
    struct Case {
        TextAlignment align;
        float column, row;  // 0, 0.5 or 1: where the text's box sits in the rect
    };
    const Case cases[] = {{TextAlignment::TopLeft, 0, 0}, {TextAlignment::Center, 0.5f, 0.5f},
                          {TextAlignment::BottomRight, 1, 1}, {TextAlignment::Left, 0, 0.5f}};
    SceneObject& box = element({5, 50}, {90, 100});
    TextLabel& label = box.addComponent<TextLabel>();
    label.text = "Go";
    label.fontSize = 24;
    for (const Case& c : cases) {
        label.alignment = c.align;
        world.runFrame();
        const Lit l = lit(0, 0, 100, 200);
        SCOPED_TRACE(int(c.align));
        // Stops here when nothing was drawn, since the bounds used below would then be
        // meaningless.
        ASSERT_GT(l.count, 20) << "no text drawn";
        EXPECT_GE(l.minX, 5);
        EXPECT_LT(l.maxX, 95);
        EXPECT_GE(l.minY, 50);
        EXPECT_LT(l.maxY, 150);
        // Glyph boxes keep a little room around the ink: allow for it.
        const float cx = (float(l.minX) + float(l.maxX)) * 0.5f, cy = (float(l.minY) + float(l.maxY)) * 0.5f;
        const float w = float(l.maxX - l.minX), h = float(l.maxY - l.minY);
        // The text's left edge is at 5 plus its share of the spare width. A text 30 wide has 60 to
        // spare: centred, its middle is at 5 + 15 + 30 = 50, and right-aligned at 5 + 15 + 60 =
        // 80.
        EXPECT_NEAR(cx, 5.f + w * 0.5f + (90.f - w) * c.column, 6.f);
        EXPECT_NEAR(cy, 50.f + h * 0.5f + (100.f - h) * c.row, 9.f);
    }
    // Still 1 after four drawn frames, so the statistics describe the latest frame and do not add
    // up.
    EXPECT_EQ(platform->ui().stats().texts, 1u);
}

TEST_P(UiRendererTest, TextFieldsShowTheirTextOrADimmerPlaceholder) {
    SceneObject& box = element({5, 50}, {90, 40});
    // The label on the same object lends the field its font size and colour; its text gives way to
    // the field's.
    TextLabel& style = box.addComponent<TextLabel>();
    style.text = "unused: the field's text shows instead";
    style.fontSize = 20;
    style.color = {1, 1, 1, 1};
    TextField& field = box.addComponent<TextField>();
    field.placeholder = "Name";
    world.runFrame();
    const Lit placeholder = lit(5, 50, 95, 90);
    EXPECT_GT(placeholder.count, 20);
    // White at half strength over black is about 128, below 140 but well above the level of 60 at
    // which lit() counts a pixel.
    EXPECT_LT(placeholder.brightest, 140) << "the placeholder is shown at half strength";

    field.setText("Name");
    world.runFrame();
    const Lit typed = lit(5, 50, 95, 90);
    EXPECT_GT(typed.brightest, 240);
    // Faint edge pixels may pass the level at full strength and miss it at half, hence the one
    // pixel of room.
    EXPECT_NEAR(typed.maxX - typed.minX, placeholder.maxX - placeholder.minX, 1) << "the same word, the same size";
    EXPECT_EQ(platform->ui().stats().texts, 1u);  // the label's own text is not drawn
}

TEST_P(UiRendererTest, EachPictureIsUploadedOnceUntilItChanges) {
    image({0, 0}, {40, 40}, {1, 1, 1, 1}, "ui-test-star");
    image({50, 0}, {40, 40}, {1, 1, 1, 1}, "ui-test-star");
    world.runFrames(3);
    EXPECT_EQ(platform->ui().pictureTextures(), 1u);

    // A picture replaced in the library is drawn with its new pixels; the old texture goes.
    auto red = std::make_shared<const PixelImage>(PixelImage::blank(8, 8, {1, 0, 0, 1}));
    PictureLibrary::global().add({"ui-test-star", 8, 8, red});
    world.runFrame();
    EXPECT_EQ(platform->ui().pictureTextures(), 1u);
    expectPixel(at(20, 20), {255, 0, 0}, "the new pixels");
    addTestPictures();  // the star back for the other tests
}

TEST_P(UiRendererTest, APictureFirstNeededInPlayDrawsAsOneMadeBeforehand) {
    Image& shown = image({10, 10}, {80, 80}, {1, 1, 1, 1}, "ui-test-white");
    world.runFrames(2);
    addTestPictures();  // none drawn yet
    ASSERT_EQ(PictureLibrary::global().find("ui-test-gift")->pixels, nullptr);
    const std::size_t coldBefore = platform->ui().coldUses();

    // Drawn, uploaded and shrunk (80 of its 128 pixels) in the middle of play...
    shown.picture = "ui-test-gift";
    world.runFrame();
    EXPECT_EQ(platform->ui().coldUses(), coldBefore + 1);
    const FramePixels lazily = platform->lastFrame();
    // ...looks as it does drawn before the run.
    const PixelImage drawn = giftPicture();
    PictureLibrary::global().add({"ui-test-gift", drawn.width, drawn.height, std::make_shared<const PixelImage>(drawn)});
    world.runFrame();
    EXPECT_GT(lit(10, 10, 90, 90).count, 500) << "the gift shows";
    EXPECT_EQ(platform->lastFrame().rgba, lazily.rgba);
    addTestPictures();
}

TEST_P(UiRendererTest, APictureLeavesMemoryOnceUploadedAndAWindowMadeAnewMakesItAgain) {
    static std::atomic<int> made{0};
    made = 0;
    PictureLibrary::global().add({"ui-test-counted", 128, 128, nullptr, 0, [] {
                                      ++made;
                                      return giftPicture();
                                  }});
    image({10, 10}, {80, 80}, {1, 1, 1, 1}, "ui-test-counted");
    world.runFrames(2);
    const FramePixels first = platform->lastFrame();
    EXPECT_GT(lit(10, 10, 90, 90).count, 500) << "the gift shows";
    EXPECT_EQ(made.load(), 1);
    EXPECT_EQ(PictureLibrary::global().find("ui-test-counted")->pixels, nullptr) << "its pixels stay in memory beside the texture";
    world.runFrames(2);
    EXPECT_EQ(made.load(), 1) << "made again while its texture stands";

    // The window closed and opened again (a new GL context, as after a lost one): the picture
    // is made again from its maker and looks as before.
    platform.reset();
    std::string why;
    platform = test::openOffscreen(100, 200, GetParam(), why);
    ASSERT_NE(platform, nullptr) << why;
    platform->connect(world);
    world.runFrames(2);
    EXPECT_EQ(made.load(), 2);
    EXPECT_EQ(platform->lastFrame().rgba, first.rgba);
    EXPECT_EQ(PictureLibrary::global().find("ui-test-counted")->pixels, nullptr);
}

// Runs each test of the fixture once per flavour and puts the flavour's name at the end of the
// test's name.
INSTANTIATE_TEST_SUITE_P(GlFlavours, UiRendererTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "OpenGlEs30" : "OpenGl33"; });

// ---- Text textures ----

TEST(TextCache, KeepsOneTexturePerTextSizeAndColourWhileItIsUsed) {
    // The last argument 0 keeps a driver already set in the environment; both are set before
    // create() so that SDL finds them when it starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SdlPlatform::Config config;
    config.width = 32;
    config.height = 32;
    config.feedInput = false;
    std::string why;
    auto platform = SdlPlatform::create(config, why);  // for its GL context
    if (!platform) GTEST_SKIP() << "no GL context on this machine: " << why;
    // Declared after the platform, so it is destroyed first, while the GL context that its
    // textures belong to still exists.
    TextCache cache;
    ASSERT_TRUE(cache.init(why)) << why;

    const Color white{1, 1, 1, 1};
    const TextCache::Texture* a = cache.get("Hello", TextCache::Face::Bold, 20, white);
    ASSERT_NE(a, nullptr);
    const GLuint id = a->id;
    EXPECT_GT(a->size.x, a->size.y);
    // Opacity is not part of the key, so a fading text keeps one texture and whoever draws it
    // applies the alpha.
    EXPECT_EQ(cache.get("Hello", TextCache::Face::Bold, 20, {1, 1, 1, 0.3f})->id, id) << "alpha is the caller's";
    EXPECT_NE(cache.get("Hello", TextCache::Face::Bold, 20, {1, 0, 0, 1})->id, id);
    EXPECT_NE(cache.get("Hello", TextCache::Face::Bold, 30, white)->id, id);
    // White at 20, red at 20 and white at 30; the request with alpha 0.3 added none.
    EXPECT_EQ(cache.size(), 3u);
    // Empty text has no texture, so callers have to expect null.
    EXPECT_EQ(cache.get("", TextCache::Face::Bold, 20, white), nullptr);

    // Wrapped at a width narrower than the line: more lines, no wider than asked.
    const TextCache::Texture* wrapped = cache.get("Hello there world", TextCache::Face::Regular, 20, white, 80);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_LE(wrapped->size.x, 80);
    // At least two lines high, less 4 pixels of room because the single line measured is in the
    // bold face and this one in the regular.
    EXPECT_GE(wrapped->size.y, 2 * a->size.y - 4);

    // Only "Hello" in white at 20 is asked for from now on; the rest goes after a while.
    cache.endFrame();  // the frame all of them were drawn in
    auto frameOfHello = [&] {
        // Asking for the texture is what marks it as used in this frame; without it Hello would
        // age like the others.
        EXPECT_EQ(cache.get("Hello", TextCache::Face::Bold, 20, white)->id, id);
        cache.endFrame();
    };
    // Starts at 1, so it runs kKeepFrames - 1 frames: the other three textures have then gone
    // unused one frame short of the limit, and the single frame after the check takes them over
    // it.
    for (std::uint64_t f = 1; f < TextCache::kKeepFrames; ++f) frameOfHello();
    EXPECT_EQ(cache.size(), 4u) << "not yet unused for kKeepFrames frames";
    frameOfHello();
    EXPECT_EQ(cache.size(), 1u);
    // Fonts go as well: bold at 30 and regular at 20 were needed only by textures now dropped,
    // which leaves bold at 20.
    EXPECT_EQ(cache.fontCount(), 1u);
}
