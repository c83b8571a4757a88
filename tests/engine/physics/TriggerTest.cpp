// Trigger pairs: enter, stay and exit to both sides, exits when either side leaves the
// collision world, and which pairs count at all.
#include "tests/engine/physics/PhysicsScene.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

TEST(Triggers, EnterOnceStayEachLaterStepExitWhenApart) {
    PhysicsScene s;
    s.zone("Zone", {0.f, 0.f, 0.f});
    SceneObject& racer = s.racer("Racer", {-3.f, 0.f, 0.f});
    s.step();
    EXPECT_THAT(s.j.lines, IsEmpty());

    racer.transform().setLocalPosition({-1.2f, 0.f, 0.f});  // the ball's edge is inside
    s.step();
    EXPECT_THAT(s.j.lines, ElementsAre("Zone:enter Racer", "Racer:enter Zone"));
    s.j.clear();
    s.step(2);
    EXPECT_THAT(s.j.lines, ElementsAre("Zone:stay Racer", "Racer:stay Zone", "Zone:stay Racer", "Racer:stay Zone"));
    s.j.clear();

    racer.transform().setLocalPosition({3.f, 0.f, 0.f});
    s.step();
    EXPECT_THAT(s.j.lines, ElementsAre("Zone:exit Racer", "Racer:exit Zone"));
    s.j.clear();
    s.step();
    EXPECT_THAT(s.j.lines, IsEmpty());
    EXPECT_EQ(s.collisions().touchingPairCount(), 0u);
}

namespace {

struct LeaveCase {
    const char* what;
    std::function<void(PhysicsScene&, SceneObject& zone, SceneObject& racer)> leave;
    std::vector<std::string> atOnce;      // heard inside the call that took it out
    std::vector<std::string> afterFrame;  // heard in the next frame (its physics step, or step 8)
    // Puts it back, and what the next step then says (empty: the case has no way back).
    std::function<void(SceneObject& zone, SceneObject& racer)> restore = {};
    std::vector<std::string> afterRestore = {};
};

const std::vector<std::string> kBothExit{"Zone:exit Racer", "Racer:exit Zone"};
const std::vector<std::string> kBothEnter{"Zone:enter Racer", "Racer:enter Zone"};

std::vector<LeaveCase> leaveCases() {
    return {
        {"racer's collider disabled", [](auto&, auto&, auto& r) { r.template getComponent<Collider>()->setEnabled(false); },
         kBothExit, {}, [](auto&, auto& r) { r.template getComponent<Collider>()->setEnabled(true); }, kBothEnter},
        {"racer deactivated", [](auto&, auto&, auto& r) { r.setActive(false); }, {"Zone:exit Racer"}, {},
         [](auto&, auto& r) { r.setActive(true); }, kBothEnter},
        {"racer destroyed", [](auto& s, auto&, auto& r) { s.w.destroy(r); }, {}, {"Zone:exit Racer"}},
        {"racer's collider destroyed", [](auto& s, auto&, auto& r) { s.w.destroy(*r.template getComponent<Collider>()); }, {},
         kBothExit},
        {"racer's body disabled", [](auto&, auto&, auto& r) { r.template getComponent<PhysicsBody>()->setEnabled(false); }, {},
         kBothExit, [](auto&, auto& r) { r.template getComponent<PhysicsBody>()->setEnabled(true); }, kBothEnter},
        // The zone joins again after the racer, so the racer's side now hears first.
        {"zone's collider disabled", [](auto&, auto& z, auto&) { z.template getComponent<Collider>()->setEnabled(false); },
         kBothExit, {}, [](auto& z, auto&) { z.template getComponent<Collider>()->setEnabled(true); },
         {"Racer:enter Zone", "Zone:enter Racer"}},
        {"zone deactivated", [](auto&, auto& z, auto&) { z.setActive(false); }, {"Racer:exit Zone"}, {}},
        {"zone destroyed", [](auto& s, auto& z, auto&) { s.w.destroy(z); }, {}, {"Racer:exit Zone"}},
    };
}

} // namespace

TEST(Triggers, ExitsComeWhenEitherSideLeavesTheWorld) {
    for (const LeaveCase& c : leaveCases()) {
        SCOPED_TRACE(c.what);
        PhysicsScene s;
        SceneObject& zone = s.zone("Zone", {0.f, 0.f, 0.f});
        SceneObject& racer = s.racer("Racer", {0.5f, 0.f, 0.f});
        s.step(2);
        ASSERT_THAT(s.j.lines, ElementsAre("Zone:enter Racer", "Racer:enter Zone", "Zone:stay Racer", "Racer:stay Zone"));
        s.j.clear();

        c.leave(s, zone, racer);
        EXPECT_THAT(s.j.lines, ElementsAreArray(c.atOnce));
        s.j.clear();
        s.step();
        EXPECT_THAT(s.j.lines, ElementsAreArray(c.afterFrame));
        s.j.clear();
        s.step();
        EXPECT_THAT(s.j.lines, IsEmpty());
        EXPECT_EQ(s.collisions().touchingPairCount(), 0u);

        if (!c.restore) continue;
        c.restore(zone, racer);
        s.step();
        EXPECT_THAT(s.j.lines, ElementsAreArray(c.afterRestore));
    }
}

TEST(Triggers, OnlyPairsWithABodyCountAndNeverTwoOfOneBody) {
    PhysicsScene s;
    s.zone("Zone", {0.f, 0.f, 0.f});
    SceneObject& post = s.object("Post", {0.5f, 0.f, 0.f});  // static, overlapping the zone
    s.box(post);
    SceneObject& car = s.object("Car", {10.f, 0.f, 0.f}, true);
    s.ball(car);
    SceneObject& sensor = s.object("Sensor", {0.f, 0.f, 0.f}, false, &car);  // on the car's body, overlapping its ball
    s.box(sensor, glm::vec3(1.f), true);
    s.step(2);
    EXPECT_THAT(s.j.lines, IsEmpty());
    EXPECT_EQ(s.collisions().touchingPairCount(), 0u);

    // A body on the post makes its pair with the zone count; the broadphase must see it anew.
    post.addComponent<PhysicsBody>();
    s.step();
    EXPECT_THAT(s.j.lines, ElementsAre("Zone:enter Post", "Post:enter Zone"));
}

TEST(Triggers, ABodyOnAnAncestorHearsWhatItsCollidersHear) {
    PhysicsScene s;
    s.zone("Zone", {0.f, 0.f, 0.f});
    SceneObject& car = s.object("Car", {5.f, 0.f, 0.f}, true);
    SceneObject& bumper = s.object("Bumper", {0.f, 0.f, -1.f}, false, &car);
    s.ball(bumper);
    s.step();
    car.transform().setLocalPosition({0.f, 0.f, 0.f});
    s.step();
    EXPECT_THAT(s.j.lines, ElementsAre("Zone:enter Bumper", "Bumper:enter Zone", "Car:enter Zone"));
}
