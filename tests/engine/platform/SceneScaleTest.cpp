// The 3D pass drawn below the screen's resolution (offscreen) and stretched onto the window,
// with the interface drawn over it at full resolution; and the controller that picks the scale
// from the frame times.
#include "engine/media/Camera.hpp"
#include "engine/media/Light.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "engine/media/RenderSettings.hpp"
#include "engine/media/ui/Canvas.hpp"
#include "engine/media/ui/Image.hpp"
#include "engine/media/ui/UiRect.hpp"
#include "engine/platform/sdl/RenderScaleController.hpp"
#include "engine/platform/sdl/SdlPlatform.hpp"
#include "engine/runtime/World.hpp"
#include "tests/support/OffscreenGl.hpp"
#include "tests/support/Pixel.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ts;
using namespace ts::test;

namespace {

bool near(Pixel p, Pixel want, int tolerance = 3) {
    return std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance && std::abs(p.b - want.b) <= tolerance;
}

struct ScaleCase {
    float scale;
    bool gles;
};

class SceneScaleDrawTest : public testing::TestWithParam<ScaleCase> {};

} // namespace

// A red box over a blue sky above, a white interface rect with edges on odd pixels below. At
// full resolution the box's edge is hard; stretched from a smaller picture it is blended. The
// rect's edges are hard at every scale, and the picture kept is the window's full size.
TEST_P(SceneScaleDrawTest, TheInterfaceStaysSharpOverAStretched3DPass) {
    const ScaleCase c = GetParam();
    std::string why;
    auto platform = test::openOffscreen(100, 200, c.gles, why, c.scale);
    if (!platform) GTEST_SKIP() << "no GL context on this machine: " << why;
    World world;
    world.createObject("Camera").addComponent<Camera>().isMain = true;
    world.createObject("Sun").addComponent<Light>();
    auto& settings = world.createObject("Settings").addComponent<RenderSettings>();
    settings.skyColor = {0, 0, 1, 1};
    settings.ambient = {0, 0, 0, 1};
    settings.fogStart = 500;
    settings.fogEnd = 600;
    SceneObject& box = world.createObject("Box");
    box.transform().setPosition({0, 1.2f, -5});
    box.transform().setLocalScale(glm::vec3(1.5f));
    auto& mesh = box.addComponent<MeshRenderer>();
    mesh.mesh = "box";
    mesh.color = {1, 0, 0, 1};
    SceneObject& canvasObject = world.createObject("Canvas");
    canvasObject.addComponent<Canvas>().referenceResolution = {100.f, 200.f};
    SceneObject& panel = world.createObject("Panel", &canvasObject);
    auto& rect = panel.addComponent<UiRect>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0.f, 0.f};
    rect.anchoredPosition = {31.f, 91.f};  // rows 91..109 whichever way up
    rect.sizeDelta = {38.f, 18.f};
    panel.addComponent<Image>().color = {1, 1, 1, 1};
    platform->connect(world);
    world.setDraw([&] { platform->draw(world); });
    world.runFrame();

    EXPECT_FLOAT_EQ(platform->sceneScale(), c.scale);
    const FramePixels& f = platform->lastFrame();
    ASSERT_EQ(f.width, 100);
    ASSERT_EQ(f.height, 200);
    auto at = [&](int x, int y) {
        const std::uint8_t* p = &f.rgba[(std::size_t(y) * 100 + std::size_t(x)) * 4];
        return Pixel{p[0], p[1], p[2]};
    };
    for (int y = 94; y < 106; ++y) {
        SCOPED_TRACE("row " + std::to_string(y));
        EXPECT_TRUE(near(at(30, y), {0, 0, 255})) << "left of the rect: the sky alone";
        EXPECT_TRUE(near(at(31, y), {255, 255, 255})) << "the rect's first column";
        EXPECT_TRUE(near(at(68, y), {255, 255, 255})) << "the rect's last column";
        EXPECT_TRUE(near(at(69, y), {0, 0, 255})) << "right of the rect: the sky alone";
    }
    int red = 0, blended = 0;
    for (int x = 0; x < 100; ++x) {
        const Pixel p = at(x, 60);  // through the box
        if (near(p, {255, 0, 0})) ++red;
        else if (!near(p, {0, 0, 255})) ++blended;
    }
    EXPECT_GT(red, 10) << "the box is drawn";
    if (c.scale < 1.f) EXPECT_GT(blended, 0) << "the box's edges come stretched from a smaller picture";
    else EXPECT_EQ(blended, 0) << "at full resolution the box's edges are hard";
}

INSTANTIATE_TEST_SUITE_P(Scales, SceneScaleDrawTest,
                         testing::Values(ScaleCase{1.f, false}, ScaleCase{0.5f, false}, ScaleCase{0.7f, false},
                                         ScaleCase{0.5f, true}),
                         [](const testing::TestParamInfo<ScaleCase>& i) {
                             return std::string(i.param.gles ? "Gles" : "Gl") + std::to_string(int(i.param.scale * 100));
                         });

// Frame-time patterns and the scale the controller settles on after them.
TEST(RenderScaleController, SettlesOnTheScaleTheFrameTimesCallFor) {
    constexpr double kOnTime = 1.0 / 60.0, kLong = 1.0 / 30.0;  // a missed refresh
    struct Run {
        double seconds;
        int frames;
    };
    struct Case {
        const char* what;
        std::vector<Run> runs;
        float settles;
        int changes;  // how often the scale moved on the way
    };
    const int w = RenderScaleController::kWindow;
    const int firstUp = RenderScaleController::kFirstCalmWindows * w;
    const std::vector<Case> cases = {
        {"steady under budget stays at full resolution", {{kOnTime, 100 * w}}, 1.f, 0},
        {"a little over budget is not long", {{kOnTime * 1.2, 20 * w}}, 1.f, 0},
        {"one long window steps down once", {{kLong, w}}, 0.85f, 1},
        {"long frames step down a level a window", {{kLong, 3 * w}}, 0.5f, 3},
        {"never below the lowest level", {{kLong, 50 * w}}, 0.5f, 3},
        {"one hitch a window never steps down", {{kLong, 1}, {kOnTime, w - 1}, {kLong, 1}, {kOnTime, w - 1}}, 1.f, 0},
        {"a long second-long hitch is one frame", {{kOnTime, 10}, {1.0, 1}, {kOnTime, 20 * w}}, 1.f, 0},
        {"just under half long stays", {{kLong, w / 2 - 1}, {kOnTime, w / 2 + 1}}, 1.f, 0},
        {"half long steps down", {{kLong, w / 2}, {kOnTime, w / 2}}, 0.85f, 1},
        {"headroom after long frames steps back up", {{kLong, 2 * w}, {kOnTime, 2 * firstUp}}, 1.f, 4},
        {"not before enough calm windows", {{kLong, w}, {kOnTime, firstUp - 1}}, 0.85f, 1},
        {"two long frames a window hold the scale down", {{kLong, w}, {kLong, 2}, {kOnTime, w - 2}, {kLong, 2},
                                                          {kOnTime, w - 2}, {kLong, 2}, {kOnTime, w - 2},
                                                          {kLong, 2}, {kOnTime, w - 2}, {kLong, 2}, {kOnTime, w - 2}},
         0.85f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RenderScaleController controller;
        int changes = 0;
        for (const Run& r : c.runs)
            for (int i = 0; i < r.frames; ++i) changes += controller.frameTook(r.seconds);
        EXPECT_FLOAT_EQ(controller.scale(), c.settles);
        EXPECT_EQ(changes, c.changes);
    }
}

// A machine that holds 60 a second at 0.85 but not at full resolution: each try at full
// resolution costs a window of long frames, and the tries come ever further apart, so the
// scale does not swing.
TEST(RenderScaleController, TriesAFailedStepUpEverLessOften) {
    RenderScaleController controller;
    const int w = RenderScaleController::kWindow;
    std::vector<int> raisedAt;
    for (int frame = 0; frame < 400 * w; ++frame) {
        const bool full = controller.scale() == 1.f;
        if (controller.frameTook(full ? 1.0 / 30.0 : 1.0 / 60.0) && controller.scale() == 1.f) raisedAt.push_back(frame);
        ASSERT_GE(controller.scale(), 0.85f) << "frame " << frame << ": on time at 0.85, it never goes lower";
    }
    ASSERT_GE(raisedAt.size(), 4u);
    EXPECT_GT(raisedAt[3] - raisedAt[2], raisedAt[2] - raisedAt[1]);
    EXPECT_GT(raisedAt[2] - raisedAt[1], raisedAt[1] - raisedAt[0]);
    for (std::size_t i = 2; i < raisedAt.size(); ++i)
        EXPECT_GE(raisedAt[i] - raisedAt[i - 1], raisedAt[i - 1] - raisedAt[i - 2]) << "try " << i;
    const int last = raisedAt.back() - raisedAt[raisedAt.size() - 2];
    EXPECT_LE(last, (RenderScaleController::kMaxCalmWindows + 2) * w) << "the wait has a bound";
}
