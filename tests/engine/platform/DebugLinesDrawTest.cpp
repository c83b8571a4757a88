// Debug lines drawn for real (offscreen): in their colour over the sky, hidden behind a nearer
// mesh, and not at all while the list is disabled; on OpenGL 3.3 and OpenGL ES 3.0.
#include "engine/media/Camera.hpp"
#include "engine/media/DebugLines.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "engine/media/RenderSettings.hpp"
#include "engine/platform/sdl/SdlPlatform.hpp"
#include "engine/runtime/World.hpp"
#include "tests/support/OffscreenGl.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace ts;

namespace {

class DebugLinesDrawTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        std::string why;
        platform = test::openOffscreen(64, 96, GetParam(), why);
        if (!platform) GTEST_SKIP() << "no GL context on this machine: " << why;

        world.createObject("Camera").addComponent<Camera>().isMain = true;  // at the origin, looking down -Z
        auto& settings = world.createObject("Settings").addComponent<RenderSettings>();
        settings.skyColor = {0, 0, 1, 1};
        settings.fogStart = 500;
        settings.fogEnd = 600;
        platform->connect(world);
        world.setDraw([this] { platform->draw(world); });
    }

    // Pure green pixels in the picture's column at fraction `x` from the left.
    int greenInColumn(float x) const {
        const FramePixels& image = platform->lastFrame();
        const int px = std::min(int(x * float(image.width)), image.width - 1);
        int count = 0;
        for (int y = 0; y < image.height; ++y) {
            const std::uint8_t* p = &image.rgba[(std::size_t(y) * std::size_t(image.width) + std::size_t(px)) * 4];
            if (p[0] < 8 && p[1] > 247 && p[2] < 8) ++count;
        }
        return count;
    }

    World world;
    std::unique_ptr<SdlPlatform> platform;
};

} // namespace

TEST_P(DebugLinesDrawTest, AcrossThePictureInItsColourButBehindANearerMesh) {
    SceneObject& box = world.createObject("box");  // in the middle, in front of the line
    box.transform().setPosition({0, 0, -4});
    box.addComponent<MeshRenderer>().mesh = "box";
    auto& lines = world.system<DebugLines>();
    lines.add({-10, 0.3f, -8}, {10, 0.3f, -8}, {0, 1, 0, 1});
    world.runFrame();
    EXPECT_EQ(platform->renderer().stats().lines, 1u);
    EXPECT_GE(greenInColumn(0.1f), 1);
    EXPECT_LE(greenInColumn(0.1f), 2);  // a line, one pixel wide
    EXPECT_GE(greenInColumn(0.9f), 1);
    EXPECT_EQ(greenInColumn(0.5f), 0);

    world.runFrame();  // nothing added again: nothing drawn
    EXPECT_EQ(greenInColumn(0.1f), 0);
    EXPECT_EQ(platform->renderer().stats().lines, 0u);
}

TEST_P(DebugLinesDrawTest, DisabledDrawsNothing) {
    auto& lines = world.system<DebugLines>();
    lines.add({-10, 0.3f, -8}, {10, 0.3f, -8}, {0, 1, 0, 1});
    lines.enabled = false;  // turned off after the add: the window still skips it
    world.runFrame();
    EXPECT_EQ(greenInColumn(0.1f), 0);
    EXPECT_EQ(platform->renderer().stats().drawCalls, 0u);
}

INSTANTIATE_TEST_SUITE_P(GlFlavours, DebugLinesDrawTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "OpenGlEs30" : "OpenGl33"; });
