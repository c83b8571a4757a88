// Callbacks that destroy, deactivate or disable things, or add colliders, in the middle of a
// step: what left hears no more, exits owed are still sent, nothing dangles.
#include "tests/engine/physics/PhysicsScene.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(CollisionCallbacks, ChangesMadeInsideCallbacksAreSafe) {
    PhysicsScene s;
    SceneObject& zone = s.zone("Zone", {0.f, 0.f, 0.f}, glm::vec3(4.f));
    SceneObject& a = s.racer("A", {-1.5f, 0.f, 0.f});
    SceneObject& b = s.racer("B", {0.f, 0.f, 0.f});
    SceneObject& c = s.racer("C", {1.5f, 0.f, 0.f});
    auto& zoneHears = *zone.getComponent<ContactRecorder>();
    // On the first enter (A's): destroy B, deactivate C, and bring in D.
    zoneHears.onEnterDo = [&](ContactRecorder& self, Collider&) {
        self.onEnterDo = nullptr;
        s.w.destroy(b);
        c.setActive(false);
        s.racer("D", {0.f, 1.5f, 0.f});
    };
    s.step();
    // B and C left before their enters were sent: they and the zone hear nothing of them.
    EXPECT_THAT(s.j.lines, ElementsAre("Zone:enter A", "A:enter Zone"));
    s.j.clear();

    s.step();  // D joined during the last step: it takes part from this one
    EXPECT_THAT(s.j.lines, ElementsAre("Zone:stay A", "A:stay Zone", "Zone:enter D", "D:enter Zone"));
    s.j.clear();

    // A, staying, destroys itself and switches the zone off: the zone hears A's exit at once,
    // A (marked for destroy) hears nothing more, and D's stay for this step is dropped.
    a.getComponent<ContactRecorder>()->onStayDo = [&](ContactRecorder& self, Collider&) {
        self.onStayDo = nullptr;
        s.w.destroy(a);
        zone.getComponent<Collider>()->setEnabled(false);
    };
    s.step();
    EXPECT_THAT(s.j.lines, ElementsAre("Zone:stay A", "A:stay Zone", "Zone:exit A", "Zone:exit D", "D:exit Zone"));
    s.j.clear();
    s.step();
    EXPECT_THAT(s.j.lines, IsEmpty());
    EXPECT_EQ(s.collisions().touchingPairCount(), 0u);
    EXPECT_EQ(s.collisions().colliderCount(), 1u);  // D
}

TEST(CollisionCallbacks, AHitThatDestroysBothSidesEndsTheirStep) {
    PhysicsScene s;
    SceneObject& hurdle = s.object("Hurdle", {0.f, 0.f, 0.f});
    s.box(hurdle);
    s.zone("Zone", {0.f, 0.f, 0.f});
    s.racer("Racer", {0.f, 0.f, 0.f});
    hurdle.getComponent<ContactRecorder>()->onCollisionDo = [&](ContactRecorder&, const Collision& hit) {
        s.w.destroy(*hit.object);
        s.w.destroy(hurdle);
    };
    s.step();
    // The racer's side of the hit and the zone pair (later in order) are dropped; the zone
    // never heard an enter, so it hears no exit when the racer goes at the end of the frame.
    EXPECT_THAT(s.j.lines, ElementsAre("Hurdle:hit Racer"));
    s.step();
    EXPECT_THAT(s.j.lines, ElementsAre("Hurdle:hit Racer"));
    EXPECT_EQ(s.collisions().colliderCount(), 1u);
}
