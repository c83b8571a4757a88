#include "engine/runtime/World.hpp"

#include <gtest/gtest.h>

using namespace ts;

namespace {

void expectVecNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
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
        expectVecNear(o.transform().localEulerAngles(), c.out, 2e-3f);
    }
}

TEST(Transform, AxesFollowTheDocumentedConvention) {
    World w;
    SceneObject& o = w.createObject("o");
    expectVecNear(o.transform().forward(), {0, 0, -1});
    expectVecNear(o.transform().right(), {1, 0, 0});
    o.transform().setLocalEulerAngles({0, 90, 0});  // yaw left, counter-clockwise seen from above
    expectVecNear(o.transform().forward(), {-1, 0, 0});
    o.transform().setLocalEulerAngles({90, 0, 0});  // pitch 90 tips forward up to +Y
    expectVecNear(o.transform().forward(), {0, 1, 0});
}

TEST(Transform, WorldPoseComposesThroughParentsAndReparentingKeepsIt) {
    World w;
    SceneObject& parent = w.createObject("parent");
    parent.transform().setLocalPosition({10, 0, 0});
    parent.transform().setLocalEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    SceneObject& child = w.createObject("child", &parent);
    child.transform().setLocalPosition({0, 0, -1});  // one unit ahead of the parent, scaled by 2
    expectVecNear(child.transform().position(), {8, 0, 0});
    expectVecNear(child.transform().forward(), {-1, 0, 0});

    child.transform().setPosition({0, 5, 0});
    expectVecNear(child.transform().position(), {0, 5, 0});

    child.setParent(nullptr);  // keeps the world pose
    expectVecNear(child.transform().position(), {0, 5, 0});
    expectVecNear(child.transform().localScale(), {2, 2, 2});
    expectVecNear(child.transform().forward(), {-1, 0, 0});
    EXPECT_EQ(w.roots().size(), 2u);
}

namespace {

// The world matrix made from scratch, through the chain of local matrices.
glm::mat4 freshWorld(const SceneObject& o) {
    return o.parent() ? freshWorld(*o.parent()) * o.transform().localMatrix() : o.transform().localMatrix();
}

glm::quat freshRotation(const SceneObject& o) {
    return o.parent() ? freshRotation(*o.parent()) * o.transform().localRotation() : o.transform().localRotation();
}

// Scale is the product of the local ones (lossy: a turned child of a stretched parent is sheared).
glm::vec3 freshScale(const SceneObject& o) {
    return o.parent() ? freshScale(*o.parent()) * o.transform().localScale() : o.transform().localScale();
}

void expectPoseIsCurrent(const SceneObject& o) {
    const glm::mat4 m = freshWorld(o);
    const Transform& t = o.transform();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(t.worldMatrix()[c][r], m[c][r], 1e-4f) << o.name() << " [" << c << "][" << r << "]";
    expectVecNear(t.position(), glm::vec3(m[3]), 1e-4f);
    expectVecNear(t.transformPoint({1, 2, 3}), glm::vec3(m * glm::vec4(1, 2, 3, 1)), 1e-4f);
    expectVecNear(t.forward(), freshRotation(o) * glm::vec3(0, 0, -1), 1e-4f);
    expectVecNear(t.lossyScale(), freshScale(o), 1e-4f);
}

} // namespace

// World poses are kept between calls: each change of a transform, of a parent's, or of the
// parent itself must show in everything below it, however deep, and every change bumps the
// epoch that the collision world watches.
TEST(Transform, KeptWorldPoseFollowsEveryChangeAbove) {
    struct Case {
        const char* what;
        void (*change)(SceneObject& root, SceneObject& mid, SceneObject& leaf, SceneObject& other);
    };
    const Case cases[] = {
        {"root moves", [](SceneObject& r, SceneObject&, SceneObject&, SceneObject&) { r.transform().setLocalPosition({3, -2, 7}); }},
        {"root turns", [](SceneObject& r, SceneObject&, SceneObject&, SceneObject&) { r.transform().rotateLocal({0, 1, 0}, 45); }},
        {"root scales", [](SceneObject& r, SceneObject&, SceneObject&, SceneObject&) { r.transform().setLocalScale({1, 3, 0.5f}); }},
        {"middle set in world space", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject&) { m.transform().setPosition({-4, 1, 2}); }},
        {"middle looks away", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject&) { m.transform().lookAt({5, 5, 5}); }},
        {"middle moves to the other root, pose kept", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject& o) { m.setParent(&o, true); }},
        {"middle moves to the other root, local pose kept", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject& o) { m.setParent(&o, false); }},
        {"middle becomes a root, local pose kept", [](SceneObject&, SceneObject& m, SceneObject&, SceneObject&) { m.setParent(nullptr, false); }},
        {"leaf moves under the other root", [](SceneObject&, SceneObject&, SceneObject& l, SceneObject& o) { l.setParent(&o, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        SceneObject& root = w.createObject("root");
        root.transform().setLocalPosition({10, 0, 0});
        root.transform().setLocalEulerAngles({0, 90, 0});
        root.transform().setLocalScale({2, 2, 2});
        SceneObject& mid = w.createObject("mid", &root);
        mid.transform().setLocalPosition({0, 1, -1});
        mid.transform().setLocalEulerAngles({30, 0, 0});
        SceneObject& leaf = w.createObject("leaf", &mid);
        leaf.transform().setLocalPosition({1, 0, 0});
        leaf.transform().setLocalScale({1, 2, 1});
        SceneObject& other = w.createObject("other");
        other.transform().setLocalPosition({0, 0, 20});
        other.transform().setLocalEulerAngles({0, 0, 60});
        other.transform().setLocalScale({0.5f, 0.5f, 0.5f});
        for (SceneObject* o : {&root, &mid, &leaf, &other}) expectPoseIsCurrent(*o);  // all kept now

        const auto epoch = w.transformEpoch();
        c.change(root, mid, leaf, other);
        EXPECT_GT(w.transformEpoch(), epoch);
        for (SceneObject* o : {&root, &mid, &leaf, &other}) expectPoseIsCurrent(*o);
        // A second change while the poses below are already out of date still shows and counts.
        const auto again = w.transformEpoch();
        root.transform().setLocalPosition({-1, -1, -1});
        mid.transform().setLocalScale({2, 1, 1});
        EXPECT_EQ(w.transformEpoch(), again + 2);
        for (SceneObject* o : {&root, &mid, &leaf, &other}) expectPoseIsCurrent(*o);
    }
}

// A copy made under a parent that has moved takes its pose from where the parent is now.
TEST(Transform, CopyAndAttachTakeThePoseOfTheirNewParent) {
    World w;
    SceneObject& holder = w.createObject("holder");
    SceneObject& original = w.createObject("original", &holder);
    original.transform().setLocalPosition({0, 0, -2});
    expectPoseIsCurrent(original);
    holder.transform().setLocalPosition({5, 0, 0});
    SceneObject& copy = w.instantiate(original, &holder);
    expectVecNear(copy.transform().position(), {5, 0, -2});
    expectPoseIsCurrent(copy);

    auto detached = w.makeDetached("detached");
    detached->transform().setLocalPosition({1, 1, 1});
    expectVecNear(detached->transform().position(), {1, 1, 1});  // kept while detached
    SceneObject& attached = w.attach(std::move(detached), &copy);
    expectVecNear(attached.transform().position(), {6, 1, -1});
    expectPoseIsCurrent(attached);
}
