// The 3D pass drawn for real (offscreen, by whatever GL the machine has): where meshes land on
// the picture, the sky, lighting, shadows, and the same shaders on OpenGL ES 3.0.
#include "engine/media/Camera.hpp"
#include "engine/media/Light.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "engine/media/RenderSettings.hpp"
#include "engine/platform/sdl/SdlPlatform.hpp"
#include "engine/runtime/World.hpp"
#include "tests/support/OffscreenGl.hpp"
#include "tests/support/Pixel.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

class GlRendererTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        std::string why;
        platform = test::openOffscreen(64, 96, GetParam(), why);
        if (!platform) GTEST_SKIP() << "no GL context on this machine: " << why;

        SceneObject& camera = world.createObject("Camera");  // at the origin, looking down -Z
        camera.addComponent<Camera>().isMain = true;
        SceneObject& sun = world.createObject("Sun");  // shining the way the camera looks
        sun.addComponent<Light>();
        auto& settings = world.createObject("Settings").addComponent<RenderSettings>();
        settings.skyColor = {0, 0, 1, 1};
        settings.ambient = {0, 0, 0, 1};
        settings.fogStart = 500;
        settings.fogEnd = 600;
        platform->connect(world);
        world.setDraw([this] { platform->draw(world); });
    }

    MeshRenderer& add(const char* mesh, glm::vec3 at, glm::vec3 scale, Color color, bool shadow = false) {
        SceneObject& o = world.createObject(mesh);
        o.transform().setPosition(at);
        o.transform().setLocalScale(scale);
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = mesh;
        r.color = color;
        r.castShadow = shadow;
        return r;
    }

    // x and y as fractions of the picture from its top-left corner.
    Pixel at(float x, float y) const {
        const FramePixels& image = platform->lastFrame();
        const int px = std::min(int(x * float(image.width)), image.width - 1), py = std::min(int(y * float(image.height)), image.height - 1);
        const std::uint8_t* p = &image.rgba[(std::size_t(py) * std::size_t(image.width) + std::size_t(px)) * 4];
        return {p[0], p[1], p[2]};
    }

    World world;
    std::unique_ptr<SdlPlatform> platform;
};

void expectPixel(Pixel got, Pixel want, const char* where, int tolerance = 3) {
    SCOPED_TRACE(where);
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

} // namespace

TEST_P(GlRendererTest, MeshesLandWhereTheCameraSeesThemInTheirColourOverTheSky) {
    add("box", {0, 1.2f, -5}, {1.5f, 1.5f, 1.5f}, {1, 0, 0, 1});    // above the middle
    add("sphere", {0, -1.2f, -5}, {1.f, 1.f, 1.f}, {0, 1, 0, 1});   // below it
    world.runFrame();
    const FramePixels& image = platform->lastFrame();
    ASSERT_EQ(image.width, 64);
    ASSERT_EQ(image.height, 96);
    // The box's face turned to the light: its full colour. Top of the picture is up.
    expectPixel(at(0.5f, 0.3f), {255, 0, 0}, "box");
    expectPixel(at(0.5f, 0.71f), {0, 255, 0}, "sphere's middle", 16);  // seen a little from above
    expectPixel(at(0.05f, 0.05f), {0, 0, 255}, "sky");
    EXPECT_EQ(platform->renderer().stats().drawCalls, 2u);  // one per mesh
}

TEST_P(GlRendererTest, FacesAwayFromTheLightGetOnlyTheAmbientAndFogTakesTheFar) {
    world.find("Sun")->transform().setEulerAngles({0, 180, 0});  // shining back at the camera
    world.findComponent<RenderSettings>()->ambient = {0.5f, 0.5f, 0.5f, 1};
    add("box", {0, 0, -5}, glm::vec3(1.f), {1, 1, 1, 1});  // its face 4.5 from the camera
    world.runFrame();
    // The ambient is brighter on faces that look up; a side face gets three quarters of it.
    expectPixel(at(0.5f, 0.5f), {96, 96, 96}, "unlit face");

    auto& settings = *world.findComponent<RenderSettings>();
    settings.fogColor = {1, 1, 0, 1};
    settings.fogStart = 1;
    settings.fogEnd = 8;  // half way into the fog
    world.runFrame();
    expectPixel(at(0.5f, 0.5f), {175, 175, 48}, "half fog", 4);
    settings.fogEnd = 4;  // past the fog's end: not drawn at all
    world.runFrame();
    expectPixel(at(0.5f, 0.5f), {0, 0, 255}, "sky behind the fog");
}

TEST_P(GlRendererTest, CastersDarkenTheGroundBelowThemOnly) {
    // Looking down at a white floor; the caster stands to one side of the picture's middle.
    world.find("Camera")->transform().setPosition({0, 8, 0});
    world.find("Camera")->transform().setEulerAngles({-90, 0, 0});
    world.find("Sun")->transform().setEulerAngles({-90, 0, 0});
    world.findComponent<RenderSettings>()->ambient = {0.3f, 0.3f, 0.3f, 1};
    add("box", {0, -0.5f, 0}, {30, 1, 30}, {1, 1, 1, 1});
    auto& caster = add("sphere", {1.5f, 1.5f, 0}, glm::vec3(1.f), {1, 0, 0, 1});
    auto darkFloorPixels = [&] {
        world.runFrame();
        const FramePixels& image = platform->lastFrame();
        int count = 0;
        for (std::size_t i = 0; i < image.rgba.size(); i += 4)
            if (image.rgba[i] == image.rgba[i + 1] && image.rgba[i] < 240) ++count;  // grey, not the red ball
        return count;
    };
    EXPECT_EQ(darkFloorPixels(), 0);
    caster.castShadow = true;
    EXPECT_GT(darkFloorPixels(), 20);
    expectPixel(at(0.1f, 0.5f), {255, 255, 255}, "floor far from the caster");
}

// Translucent renderers blend over what is behind them, farthest first whatever order they
// run in, are hidden by a nearer opaque thing, and hide nothing themselves.
TEST_P(GlRendererTest, TranslucentThingsBlendOverWhatIsBehindThemFarthestFirst) {
    // Faces turned to the light, as in the first test: each its full colour, over a blue sky.
    auto& nearGreen = add("box", {-0.6f, 0, -4}, {1.f, 3.f, 0.2f}, {0, 1, 0, 1});
    nearGreen.opacity = 0.5f;
    auto& farRed = add("box", {0, 0, -6}, {3.f, 3.f, 0.2f}, {1, 0, 0, 1});
    farRed.opacity = 0.5f;
    world.runFrame();
    // The far red alone over the sky; the near green over both (drawn last, over the red).
    expectPixel(at(0.75f, 0.5f), {128, 0, 128}, "red over the sky", 4);
    expectPixel(at(0.35f, 0.5f), {64, 128, 64}, "green over red over the sky", 4);
    EXPECT_EQ(platform->renderer().stats().translucent, 2u);

    // An opaque box in front of the green hides it; one behind the red shows through both.
    add("box", {-0.6f, 0.55f, -3}, {1.f, 0.6f, 0.2f}, {1, 1, 1, 1});
    add("box", {0, -1.2f, -8}, {6.f, 1.5f, 0.2f}, {1, 1, 0, 1});
    world.runFrame();
    expectPixel(at(0.35f, 0.34f), {255, 255, 255}, "opaque in front", 4);
    expectPixel(at(0.75f, 0.62f), {255, 128, 0}, "red over the yellow behind", 4);
    expectPixel(at(0.35f, 0.62f), {128, 191, 0}, "green over red over the yellow", 4);

    // Fully opaque again: drawn as any opaque renderer, hiding the red behind it.
    nearGreen.opacity = 1.f;
    world.runFrame();
    expectPixel(at(0.35f, 0.5f), {0, 255, 0}, "opaque green");
    EXPECT_EQ(platform->renderer().stats().translucent, 1u);
}

INSTANTIATE_TEST_SUITE_P(GlFlavours, GlRendererTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "OpenGlEs30" : "OpenGl33"; });
