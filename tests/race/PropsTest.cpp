// The moving hurdles: the pendulum's swing about its forward axis and the spinning bar.
#include "engine/core/Clock.hpp"
#include "race/ObjectRotator.hpp"
#include "race/Pendulum.hpp"
#include "tests/race/RaceTestSupport.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

// Degrees between two rotations (0 when they are the same, whatever the sign of the quaternion),
// from the rotation that leads from one to the other: exact also for tiny angles.
float degreesApart(const glm::quat& a, const glm::quat& b) {
    // The inverse of the first rotation times the second is the turn that leads from one to the
    // other. Both are normalized first, so rounding in their lengths does not distort the angle.
    const glm::quat d = glm::inverse(glm::normalize(a)) * glm::normalize(b);
    // The vector part has the length sin(angle / 2) and w is cos(angle / 2). For a turn of 10
    // degrees these are 0.087 and 0.996; atan2 gives 5 degrees, doubled to 10. Taking w without
    // its sign makes q and -q equal and keeps the result between 0 and 180.
    return glm::degrees(2.f * std::atan2(glm::length(glm::vec3(d.x, d.y, d.z)), std::abs(d.w)));
}

glm::quat euler(float x, float y, float z) { return Transform::quatFromEuler({x, y, z}); }

Pendulum& pendulum(World& w, glm::vec3 rest, float maxAngle, float miniangle, float speed) {
    auto o = w.makeDetached("Pendulum");
    // The rest rotation and the settings are in place before the pendulum joins the world, because
    // the two ends of its swing are worked out from them.
    o->transform().setLocalEulerAngles(rest);
    auto& p = addRegistered<Pendulum>(*o);
    p.maxAngle = maxAngle;
    p.miniangle = miniangle;
    p.speed = speed;
    w.attach(std::move(o));
    return p;
}

} // namespace

TEST(RaceProps, APendulumTurnsAboutItsForwardAxisAndWrapsPastAHalfTurn) {
    struct Case {
        glm::vec3 rest;
        float angle;
        glm::vec3 turned;
    };
    // The angle is added to the rest's z and the sum brought back into one turn: 100 - 90 = 10,
    // 350 + 20 = 370 becomes 10, and 10 - 40 = -30 reads as 330.
    const Case cases[] = {{{0.f, 0.f, 100.f}, 90.f, {0.f, 0.f, 190.f}},   // -170 on the way, 190 read back
                          {{0.f, 0.f, 100.f}, -90.f, {0.f, 0.f, 10.f}},
                          {{0.f, 0.f, 350.f}, 20.f, {0.f, 0.f, 10.f}},
                          {{0.f, 30.f, 10.f}, -40.f, {0.f, 30.f, 330.f}}};  // the yaw stays
    for (const Case& c : cases) {
        World w;
        freshRace();
        Pendulum& p = pendulum(w, c.rest, 90.f, 90.f, 2.f);
        const glm::quat q = p.PendulumRotation(c.angle);
        EXPECT_LT(degreesApart(q, euler(c.turned.x, c.turned.y, c.turned.z)), 1e-2f) << "rest z " << c.rest.z << ", turned " << c.angle;
        // The check above cannot tell 190 from -170, as both are the same rotation. This one pins
        // down the number that is read back.
        EXPECT_NEAR(Transform::eulerFromQuat(q).z, c.turned.z, 1e-2f);
    }
}

TEST(RaceProps, APendulumSwingsThroughItsRestBetweenItsTwoEnds) {
    struct Case {
        float maxAngle, miniangle;
    };
    // The race's hammers, the defaults (half a turn end to end) and a wider one.
    for (const Case& c : {Case{80.f, 80.f}, Case{90.f, 90.f}, Case{120.f, 100.f}}) {
        SCOPED_TRACE("max " + std::to_string(c.maxAngle) + ", mini " + std::to_string(c.miniangle));
        freshRace();
        World w;
        // The rest has a yaw of 45 degrees, so a swing about the world's forward axis instead of
        // the pendulum's own would miss both ends.
        const glm::quat rest = euler(0.f, 45.f, 0.f);
        Pendulum& p = pendulum(w, {0.f, 45.f, 0.f}, c.maxAngle, c.miniangle, 2.f);
        w.runFrames(3);  // the swing has begun
        // The two start at the opposite limits of what degreesApart can return, so the first
        // sample replaces them.
        float widest = 0.f, nearest = 180.f;
        for (int i = 0; i < 400; ++i) {  // more than two periods of pi s
            w.runFrame();
            const float off = degreesApart(p.transform().rotation(), rest);
            widest = std::max(widest, off);
            nearest = std::min(nearest, off);
        }
        EXPECT_NEAR(widest, std::max(c.maxAngle, c.miniangle), 1.f) << "never past its ends";
        // This guards the way taken between the ends. With 120 and 100 they are 220 degrees apart,
        // so the shorter way between them, 140 degrees, leads over the top and never comes closer
        // to the rest than 100. The limit is 10 and not 0 because a sample once a frame need not
        // hit the rest exactly.
        EXPECT_LT(nearest, 10.f) << "passes through its rest, not over the top";
        // Both settings are positive sizes: the start lies at plus maxAngle from the rest and the
        // end at minus miniangle.
        EXPECT_LT(degreesApart(p.startAngle, rest * euler(0.f, 0.f, c.maxAngle)), 1e-2f);
        EXPECT_LT(degreesApart(p.endAngle, rest * euler(0.f, 0.f, -c.miniangle)), 1e-2f);
    }
}

TEST(RaceProps, APendulumWithoutSpeedHoldsAndAResetPutsItAtItsEnd) {
    freshRace();
    World w;
    Pendulum& still = pendulum(w, {0.f, 0.f, 0.f}, 30.f, 40.f, 0.f);
    Pendulum& swinging = pendulum(w, {0.f, 0.f, 0.f}, 30.f, 40.f, 2.f);
    w.runFrames(5);
    // Taken after a few frames, since a pendulum without speed need not hang at its rest; the test
    // asks just that it stays where it is.
    const glm::quat held = still.transform().rotation();
    w.runFrames(100);
    EXPECT_LT(degreesApart(still.transform().rotation(), held), 1e-3f);

    // Makes sure that the pendulum is away from its end before the reset; otherwise the last check
    // could pass without the reset doing anything.
    EXPECT_GT(degreesApart(swinging.transform().rotation(), swinging.endAngle), 1.f);
    swinging.ResetTimer();
    // The reset concerns the timer, so a step has to run before the rotation follows. One step
    // moves the pendulum barely away from the end, which the tolerance allows for.
    w.runFrame(World::kPhysicsStep);  // one step of the swing clock
    EXPECT_LT(degreesApart(swinging.transform().rotation(), swinging.endAngle), 0.1f);
}

TEST(RaceProps, ARotatorTurnsAboutItsOwnVerticalAxisBySpeedTimesFrameTime) {
    struct Case {
        float speed;
        int frames;
        double frameSeconds;
        float timeScale;
        float degrees;
    };
    // The expected degrees are speed * frames * frame time * time scale: 90 * 1 s = 90, 120 * 0.02
    // s = 2.4, and -45 * 0.5 s * 0.5 = -11.25, so a slowed world also slows the rotator.
    const Case cases[] = {{90.f, 60, 1.0 / 60.0, 1.f, 90.f},
                          {120.f, 1, 0.02, 1.f, 2.4f},
                          {-45.f, 30, 1.0 / 60.0, 0.5f, -11.25f}};
    for (const Case& c : cases) {
        freshRace();
        World w;
        SceneObject& bar = w.createObject("Bar");
        const glm::quat tilted = euler(20.f, 0.f, 10.f);  // its vertical is not the world's
        bar.transform().setRotation(tilted);
        addRegistered<ObjectRotator>(bar).speed = c.speed;
        w.setTimeScale(c.timeScale);
        for (int i = 0; i < c.frames; ++i) w.runFrame(Clock::toUnits(c.frameSeconds));
        // The turn is multiplied on the right, which applies it in the bar's own tilted frame. On
        // the left it would be a turn about the world's vertical.
        const glm::quat expected = tilted * glm::angleAxis(glm::radians(c.degrees), glm::vec3(0.f, 1.f, 0.f));
        EXPECT_LT(degreesApart(bar.transform().rotation(), expected), 1e-2f) << "speed " << c.speed;
    }
}
