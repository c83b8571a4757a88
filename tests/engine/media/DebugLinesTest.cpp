// The frame's debug lines: kept from the add to the draw of that frame, gone after it.
#include "engine/media/DebugLines.hpp"
#include "engine/runtime/World.hpp"

#include <gtest/gtest.h>

using namespace ts;

namespace {

// Adds one line every frame from its onFrame hook, as a debug view does.
struct LineMaker : Component {
    void onFrame() override { world().system<DebugLines>().add({0, 0, 0}, {1, 2, 3}, {0, 1, 0, 1}); }
};

} // namespace

TEST(DebugLines, LinesAddedInAFrameReachItsDrawAndAreGoneAfterIt) {
    World w;
    DebugLines& lines = w.system<DebugLines>();
    lines.add({0, 0, 0}, {0, 0, -1}, {1, 0, 0, 1});  // before the frame: drawn by it too
    w.createObject("maker").addComponent<LineMaker>();
    std::vector<std::vector<DebugLines::Line>> drawn;
    w.setDraw([&] { drawn.push_back(lines.lines()); });

    w.runFrame();
    EXPECT_TRUE(lines.lines().empty());
    w.runFrame();
    ASSERT_EQ(drawn.size(), 2u);
    ASSERT_EQ(drawn[0].size(), 2u);
    EXPECT_EQ(drawn[0][0].to, glm::vec3(0, 0, -1));
    EXPECT_EQ(drawn[0][0].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(drawn[0][1].from, glm::vec3(0, 0, 0));
    EXPECT_EQ(drawn[0][1].to, glm::vec3(1, 2, 3));
    EXPECT_EQ(drawn[0][1].color, (Color{0, 1, 0, 1}));
    ASSERT_EQ(drawn[1].size(), 1u);  // only this frame's line: the earlier ones did not pile up
    EXPECT_EQ(drawn[1][0].to, glm::vec3(1, 2, 3));
}

TEST(DebugLines, DisabledKeepsNothing) {
    World w;
    DebugLines& lines = w.system<DebugLines>();
    lines.enabled = false;
    lines.add({0, 0, 0}, {1, 0, 0}, {0, 1, 0, 1});
    EXPECT_TRUE(lines.lines().empty());
    lines.enabled = true;
    lines.add({0, 0, 0}, {1, 0, 0}, {0, 1, 0, 1});
    EXPECT_EQ(lines.lines().size(), 1u);
}
