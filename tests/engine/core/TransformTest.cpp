#include "engine/core/World.hpp"

#include <gtest/gtest.h>

using namespace ts;

namespace {

void expectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

// Euler angles are degrees, yaw (Y) then pitch (X) then roll (Z), read back in 0..360.
TEST(Transform, EulerAnglesRoundTripInZeroTo360) {
    struct Case {
        glm::vec3 in, out;
    };
    for (const Case& c : {Case{{0, 0, 0}, {0, 0, 0}}, Case{{0, 90, 0}, {0, 90, 0}}, Case{{0, -90, 0}, {0, 270, 0}},
                          Case{{0, 0, 100}, {0, 0, 100}}, Case{{0, 0, -170}, {0, 0, 190}}, Case{{30, 45, 60}, {30, 45, 60}},
                          Case{{0, 450, 0}, {0, 90, 0}}, Case{{-10, 0, 0}, {350, 0, 0}}}) {
        World w;
        SceneObject& o = w.createObject("o");
        o.transform().setLocalEulerAngles(c.in);
        SCOPED_TRACE(testing::Message() << c.in.x << " " << c.in.y << " " << c.in.z);
        expectNear(o.transform().localEulerAngles(), c.out, 2e-3f);
    }
}

TEST(Transform, AxesFollowTheDocumentedConvention) {
    World w;
    SceneObject& o = w.createObject("o");
    expectNear(o.transform().forward(), {0, 0, -1});
    expectNear(o.transform().right(), {1, 0, 0});
    o.transform().setLocalEulerAngles({0, 90, 0});  // yaw left, counter-clockwise seen from above
    expectNear(o.transform().forward(), {-1, 0, 0});
    o.transform().setLocalEulerAngles({90, 0, 0});  // pitch 90 tips forward up to +Y
    expectNear(o.transform().forward(), {0, 1, 0});
}

TEST(Transform, WorldPoseComposesThroughParentsAndReparentingKeepsIt) {
    World w;
    SceneObject& parent = w.createObject("parent");
    parent.transform().setLocalPosition({10, 0, 0});
    parent.transform().setLocalEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    SceneObject& child = w.createObject("child", &parent);
    child.transform().setLocalPosition({0, 0, -1});  // one unit ahead of the parent, scaled by 2
    expectNear(child.transform().position(), {8, 0, 0});
    expectNear(child.transform().forward(), {-1, 0, 0});

    child.transform().setPosition({0, 5, 0});
    expectNear(child.transform().position(), {0, 5, 0});

    child.setParent(nullptr);  // keeps the world pose
    expectNear(child.transform().position(), {0, 5, 0});
    expectNear(child.transform().localScale(), {2, 2, 2});
    expectNear(child.transform().forward(), {-1, 0, 0});
    EXPECT_EQ(w.roots().size(), 2u);
}
