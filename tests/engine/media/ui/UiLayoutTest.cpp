// Layout of user-interface rects: pixels, y down, against the canvas's reference resolution
// matched to the screen's width.
#include "engine/media/ui/Canvas.hpp"
#include "engine/media/ui/UiRect.hpp"
#include "engine/runtime/World.hpp"

#include <gtest/gtest.h>

using namespace ts;

namespace {

void expectRect(const PixelRect& r, glm::vec2 min, glm::vec2 max) {
    EXPECT_FLOAT_EQ(r.min.x, min.x);
    EXPECT_FLOAT_EQ(r.min.y, min.y);
    EXPECT_FLOAT_EQ(r.max.x, max.x);
    EXPECT_FLOAT_EQ(r.max.y, max.y);
}

} // namespace

TEST(UiLayout, ACornerAnchoredRectKeepsItsMarginsAtEveryScreenSize) {
    World w;
    SceneObject& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();  // 1080 x 1920
    // A pause button in the top-right corner: 40 reference pixels in from the right, 60 down.
    auto& pause = w.createObject("Pause", &canvas).addComponent<UiRect>();
    pause.anchorMin = pause.anchorMax = {1.f, 0.f};
    pause.pivot = {1.f, 0.f};
    pause.anchoredPosition = {-40.f, 60.f};
    pause.sizeDelta = {200.f, 100.f};

    struct Case {
        glm::vec2 screen;
        glm::vec2 min, max;
    };
    const Case cases[] = {
        {{1080.f, 1920.f}, {840.f, 60.f}, {1040.f, 160.f}},  // the reference screen: scale 1
        {{540.f, 1200.f}, {420.f, 30.f}, {520.f, 80.f}},     // half the width: half the sizes, taller room
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.x);
        expectRect(pause.screenRect(c.screen), c.min, c.max);
    }
}

TEST(UiLayout, StretchedRectsNestThroughTheirParents) {
    World w;
    SceneObject& root = w.createObject("Canvas");
    root.addComponent<Canvas>().referenceResolution = {720.f, 1280.f};
    // A panel over the bottom half with 20 px margins, under an object with no rect (passed
    // through), holding a bar along its top edge.
    SceneObject& group = w.createObject("Group", &root);
    auto& panel = w.createObject("Panel", &group).addComponent<UiRect>();
    panel.anchorMin = {0.f, 0.5f};
    panel.anchorMax = {1.f, 1.f};
    panel.sizeDelta = {-40.f, -40.f};
    auto& bar = w.createObject("Bar", &panel.object()).addComponent<UiRect>();
    bar.anchorMin = {0.f, 0.f};
    bar.anchorMax = {1.f, 0.f};
    bar.pivot = {0.5f, 0.f};
    bar.sizeDelta = {0.f, 50.f};

    const glm::vec2 screen{1440.f, 3000.f};  // scale 2
    expectRect(panel.screenRect(screen), {40.f, 1540.f}, {1400.f, 2960.f});
    expectRect(bar.screenRect(screen), {40.f, 1540.f}, {1400.f, 1640.f});
    EXPECT_EQ(bar.canvas(), root.getComponent<Canvas>());
}

TEST(UiLayout, PointsOnASharedEdgeBelongToOneRect) {
    const PixelRect left{{0.f, 0.f}, {100.f, 50.f}};
    const PixelRect right{{100.f, 0.f}, {200.f, 50.f}};
    EXPECT_FALSE(left.contains({100.f, 10.f}));
    EXPECT_TRUE(right.contains({100.f, 10.f}));
    EXPECT_TRUE(left.contains({0.f, 0.f}));
    EXPECT_FALSE(left.contains({50.f, 50.f}));
}
