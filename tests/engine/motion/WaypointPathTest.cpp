// Paths: points come from the children in order when there are any, else from the local
// `points` field; a loaded path needs two points.
#include "engine/motion/WaypointPath.hpp"
#include "tests/engine/motion/MotionTestSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

TEST(WaypointPath, PointsFieldIsInThePathsLocalSpace) {
    World w;
    SceneObject& o = w.createObject("Path");
    o.transform().setLocalPosition({10, 0, 0});
    o.transform().setLocalEulerAngles({0, 90, 0});
    auto& path = o.addComponent<WaypointPath>();
    // The yaw of 90 turns the local (0, 0, -2) into (-2, 0, 0), and adding the object's position
    // gives (8, 0, 0). Moving and turning the object leaves the length at 2.
    path.points = {{0, 0, 0}, {0, 0, -2}};
    ASSERT_EQ(path.pointCount(), 2);
    EXPECT_TRUE(near3(path.point(0), {10, 0, 0}));
    EXPECT_TRUE(near3(path.point(1), {8, 0, 0}));  // -Z turned by the yaw points to -X
    EXPECT_NEAR(path.length(), 2.f, 1e-4f);
    // Out-of-range indices are held to the ends.
    EXPECT_TRUE(near3(path.point(-3), path.point(0)));
    EXPECT_TRUE(near3(path.point(7), path.point(1)));
}

TEST(WaypointPath, ChildrenWinOverThePointsFieldAndFollowTheirObjects) {
    World w;
    SceneObject& o = w.createObject("Path");
    o.transform().setLocalPosition({0, 0, 5});
    auto& path = o.addComponent<WaypointPath>();
    // Three far-off points against two children: a count of 2 shows that the children replace the
    // field and are not added to it.
    path.points = {{100, 0, 0}, {200, 0, 0}, {300, 0, 0}};
    SceneObject& a = w.createObject("A", &o);
    SceneObject& b = w.createObject("B", &o);
    a.transform().setLocalPosition({1, 0, 0});
    b.transform().setLocalPosition({0, 2, 0});
    ASSERT_EQ(path.pointCount(), 2);
    EXPECT_TRUE(near3(path.point(0), {1, 0, 5}));
    EXPECT_TRUE(near3(path.point(1), {0, 2, 5}));
    // Set in world space and after the point has already been read once, so a path that kept its
    // first answer would fail here.
    b.transform().setPosition({7, 7, 7});
    EXPECT_TRUE(near3(path.point(1), {7, 7, 7}));
}

TEST(WaypointPath, ALoadedPathNeedsTwoPoints) {
    struct Case {
        const char* what;
        std::string fields;
        std::string children;
        bool ok;
    };
    // The rule applies to the points actually used. One child hides the two valid points in the
    // field, leaving a count of 1, so that path is refused. An empty children list counts as
    // having none, and the field is used.
    const Case cases[] = {
        {"no point at all", "{}", "[]", false},
        {"one point", R"({"points": [[0, 0, 0]]})", "[]", false},
        {"two points", R"({"points": [[0, 0, 0], [1, 0, 0]]})", "[]", true},
        {"one child beats two points", R"({"points": [[0, 0, 0], [1, 0, 0]]})", R"([{"name": "P0"}])", false},
        {"two children", "{}", R"([{"name": "P0"}, {"name": "P1"}])", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        // The fields and children are pasted in as raw JSON, so each case must hold a complete
        // object and a complete array, even when empty.
        MotionScene s = loadMotionScene(w, R"({"objects": [{"name": "Track", "components": [{"type": "WaypointPath", "fields": )" +
                                                 c.fields + R"(}], "children": )" + c.children + "}]}");
        if (c.ok) {
            EXPECT_THAT(s.errors, ::testing::IsEmpty());
        } else {
            // A short path gives a single error, which must name the object that holds it as well
            // as the rule. The assertion ends the test before errors[0] is read from an empty
            // list.
            ASSERT_EQ(s.errors.size(), 1u);
            EXPECT_THAT(s.errors[0], ::testing::HasSubstr("Track"));
            EXPECT_THAT(s.errors[0], ::testing::HasSubstr("at least 2 points"));
        }
    }
}
