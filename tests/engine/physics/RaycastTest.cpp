// Ray queries: the nearest collider within the length, triggers left out unless asked, shapes
// placed by their object's transform as it is at the moment of the query.
#include "tests/engine/physics/PhysicsScene.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

// Turns a miss into a word, so one string comparison covers hits and misses alike. No object in
// these tests may itself be called "nothing".
std::string nameOf(const std::optional<RayHit>& hit) { return hit ? hit->object->name() : std::string("nothing"); }

} // namespace

TEST(Raycast, TheNearerOfTwoCollidersInLineReports) {
    PhysicsScene s;
    SceneObject& near = s.object("Near", {0.f, 0.f, -5.f});
    BoxCollider& nearBox = s.box(near);
    s.box(s.object("Far", {0.f, 0.f, -10.f}));
    s.step();

    // The direction has length 2 on purpose: distance must still come out in world units. Near's
    // unit box is centred at z = -5, so its front face is at -4.5 and the distance 4.5, not 2.25.
    auto hit = s.collisions().raycast({0.f, 0.f, 0.f}, {0.f, 0.f, -2.f}, 100.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &near);
    EXPECT_EQ(hit->collider, &nearBox);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, -4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, 1.f, 1e-3f);

    // From the other side Far comes first, with its face at z = -10.5, so the answer depends on
    // distance along the ray and not on which collider was added first.
    EXPECT_EQ(nameOf(s.collisions().raycast({0.f, 0.f, -20.f}, {0.f, 0.f, 1.f}, 100.f)), "Far");
}

namespace {

// One ray and its expected answer. distance is compared only when something was hit, so the cases
// that expect "nothing" leave it at 0.
struct RayCase {
    const char* what;
    glm::vec3 origin, direction;
    float length;
    RayOptions options;
    std::string expect;  // an object's name, or "nothing"
    float distance = 0.f;
};

} // namespace

TEST(Raycast, FindsOnlyWhatIsSolidAndWithinReach) {
    // Along -Z from the origin: a trigger gate at 2, a wall at 5.
    PhysicsScene s;
    s.box(s.object("Wall", {0.f, 0.f, -5.f}));
    // The gate is 0.5 deep, which puts its near face at z = -1.75. It is also 4 wide, so the
    // "passing beside" ray at x = 0.6 misses the wall, which ends at 0.5, but still crosses the
    // gate and must ignore it.
    s.zone("Gate", {0.f, 0.f, -2.f}, {4.f, 4.f, 0.5f});
    s.step();

    // The wall's face is 4.5 away, so lengths 4.51 and 4.4 bracket it. A zero direction or zero
    // length has to be a plain miss, and a ray that starts inside a shape does not report that
    // shape.
    const std::vector<RayCase> cases{
        {"through the gate to the wall", {0, 0, 0}, {0, 0, -1}, 100.f, {}, "Wall", 4.5f},
        {"the gate when triggers are asked for", {0, 0, 0}, {0, 0, -1}, 100.f, {.includeTriggers = true}, "Gate", 1.75f},
        {"just long enough", {0, 0, 0}, {0, 0, -1}, 4.51f, {}, "Wall", 4.5f},
        {"too short: only the gate in reach", {0, 0, 0}, {0, 0, -1}, 4.4f, {}, "nothing"},
        {"pointing away", {0, 0, 0}, {0, 0, 1}, 100.f, {}, "nothing"},
        {"passing beside", {0.6f, 0, 0}, {0, 0, -1}, 100.f, {}, "nothing"},
        {"no direction", {0, 0, 0}, {0, 0, 0}, 100.f, {}, "nothing"},
        {"no length", {0, 0, 0}, {0, 0, -1}, 0.f, {}, "nothing"},
        {"starting inside the wall", {0, 0, -5}, {0, 0, -1}, 100.f, {}, "nothing"},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto hit = s.collisions().raycast(c.origin, c.direction, c.length, c.options);
        EXPECT_EQ(nameOf(hit), c.expect);
        if (hit) {
            EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        }
    }
}

TEST(Raycast, SeesTransformsAsTheyAreAtTheQuery) {
    PhysicsScene s;
    SceneObject& mover = s.object("Mover", {0.f, 0.f, -5.f});
    BoxCollider& box = s.box(mover);
    s.step();
    // Gives -1 for a miss, a value no real hit can have, so the checks against -1 below mean that
    // nothing was found.
    auto distance = [&] {
        auto hit = s.collisions().raycast({0.f, 0.f, 0.f}, {0.f, 0.f, -1.f}, 100.f);
        return hit ? hit->distance : -1.f;
    };

    mover.transform().setLocalPosition({0.f, 0.f, -8.f});  // no physics step since
    EXPECT_NEAR(distance(), 7.5f, 1e-3f);
    // Stretching z by 4 makes the unit box reach 2 either side of its centre at -8, so the near
    // face moves to -6.
    mover.transform().setLocalScale({1.f, 1.f, 4.f});
    EXPECT_NEAR(distance(), 6.f, 1e-3f);

    // From inside a frame hook, after the object moved in the same hook.
    float seen = -1.f;
    auto& hook = s.w.createObject("Hook").addComponent<Recorder>();
    hook.onFrameDo = [&](Recorder& self) {
        self.onFrameDo = nullptr;
        mover.transform().setLocalPosition({0.f, 0.f, -3.f});
        // The scale of 4 still applies: centred at -3, the box has its near face at -1, hence the
        // 1 expected below. Had the hook not run, seen would still be -1 and the check would fail.
        seen = distance();
    };
    s.step();
    EXPECT_NEAR(seen, 1.f, 1e-3f);

    // Disabling and enabling must show in the very next query, with no step between them.
    box.setEnabled(false);
    EXPECT_FLOAT_EQ(distance(), -1.f);
    box.setEnabled(true);
    EXPECT_NEAR(distance(), 1.f, 1e-3f);
    s.w.destroy(mover);  // marked only, until the end of the frame
    EXPECT_FLOAT_EQ(distance(), -1.f);
}

namespace {

// One collider built in a scene of its own, with a ray that must hit it at the given distance.
struct ShapeCase {
    const char* what;
    std::function<void(PhysicsScene&)> build;  // builds one collider
    glm::vec3 origin, direction;
    float distance;
};

} // namespace

TEST(Raycast, ShapesFollowCenterScaleAndTurnOfTheirObject) {
    // Makes a bare object with its whole local transform set and no recorder, since these cases
    // listen to no callbacks.
    auto object = [](PhysicsScene& s, glm::vec3 at = glm::vec3(0.f), glm::vec3 scale = glm::vec3(1.f),
                     glm::vec3 euler = glm::vec3(0.f), SceneObject* parent = nullptr) -> SceneObject& {
        SceneObject& o = s.w.createObject("Shape", parent);
        o.transform().setLocalPosition(at);
        o.transform().setLocalScale(scale);
        o.transform().setLocalEulerAngles(euler);
        return o;
    };
    auto box = [&](glm::vec3 center, glm::vec3 size, glm::vec3 scale) {
        // Captures by value: the builder runs long after box has returned, when references to its
        // parameters would dangle.
        return [=](PhysicsScene& s) {
            auto& c = object(s, glm::vec3(0.f), scale).addComponent<BoxCollider>();
            c.center = center;
            c.size = size;
        };
    };
    auto capsule = [&](glm::vec3 euler) {
        return [=](PhysicsScene& s) {
            auto& c = object(s, glm::vec3(0.f), glm::vec3(1.f), euler).addComponent<CapsuleCollider>();
            c.radius = 0.5f;
            // The height counts the round caps: 4 in all puts the tips at 2 from the centre, so a
            // ray from 10 away meets one at 8.
            c.height = 4.f;
        };
    };
    // Each ray starts 10 from the origin and looks back at it, so an expected distance is 10 minus
    // where the surface lies on that axis.
    const glm::vec3 fromZ{0, 0, 10}, downZ{0, 0, -1}, fromX{10, 0, 0}, downX{-1, 0, 0}, fromY{0, 10, 0}, downY{0, -1, 0};
    // Scale applies to the centre as well as the size: a centre at 1 and half size 1 under z scale
    // 2 end at 2 + 2 = 4, giving 6. A negative scale counts by its magnitude, so -3 gives 10 - 3 =
    // 7.
    const std::vector<ShapeCase> cases{
        {"box", box({0, 0, 0}, {2, 2, 2}, {1, 1, 1}), fromZ, downZ, 9.f},
        {"box off its centre", box({0, 0, 1}, {2, 2, 2}, {1, 1, 1}), fromZ, downZ, 8.f},
        {"box off its centre, stretched", box({0, 0, 1}, {2, 2, 2}, {1, 1, 2}), fromZ, downZ, 6.f},
        {"box mirrored", box({0, 0, 0}, {2, 2, 2}, {1, 1, -3}), fromZ, downZ, 7.f},
        {"ball scaled", [&](PhysicsScene& s) { object(s, {}, glm::vec3(3.f)).addComponent<SphereCollider>().radius = 1.f; },
         fromZ, downZ, 7.f},
        {"ball under uneven scale takes the largest",
         [&](PhysicsScene& s) { object(s, {}, {1, 2, 1}).addComponent<SphereCollider>().radius = 1.f; }, fromZ, downZ, 8.f},
        {"capsule along Y: tip", capsule({0, 0, 0}), fromY, downY, 8.f},
        {"capsule along Y: side", capsule({0, 0, 0}), fromX, downX, 9.5f},
        {"capsule rolled onto X", capsule({0, 0, 90}), fromX, downX, 8.f},
        {"child of a moved, scaled parent",
         [&](PhysicsScene& s) {
             // The parent's scale of 2 doubles the child's offset and its box: centre at -5 + 2 =
             // -3, half size 1, near face at -2, so 12 from the ray's start.
             SceneObject& parent = object(s, {0, 0, -5}, glm::vec3(2.f));
             object(s, {0, 0, 1}, glm::vec3(1.f), glm::vec3(0.f), &parent).addComponent<BoxCollider>();
         },
         fromZ, downZ, 12.f},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsScene s;
        c.build(s);
        // No step is run first, so a collider must be found by rays as soon as it has been added
        // and its fields set.
        auto hit = s.collisions().raycast(c.origin, c.direction, 100.f);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->distance, c.distance, 2e-3f);
    }
}
