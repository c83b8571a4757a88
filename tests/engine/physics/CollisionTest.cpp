// Solid pairs: onCollision once per touch to both sides, with where and which way; and fresh
// contacts only, so a teleport never keeps a contact from where the object was.
#include "tests/engine/physics/PhysicsScene.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(Collisions, OnceOnFirstContactAndAgainOnlyAfterParting) {
    PhysicsScene s;
    SceneObject& ground = s.object("Ground", {0.f, 0.f, 0.f});
    s.box(ground, {10.f, 1.f, 10.f});  // top at y = 0.5
    SceneObject& ball = s.object("Ball", {0.f, 3.f, 0.f}, true);
    SphereCollider& sphere = s.ball(ball);
    s.step();
    EXPECT_THAT(s.j.lines, IsEmpty());

    ball.transform().setLocalPosition({0.f, 0.9f, 0.f});  // 0.1 into the ground
    s.step();
    EXPECT_THAT(s.j.lines, ElementsAre("Ground:hit Ball", "Ball:hit Ground"));
    const Collision& hit = ball.getComponent<ContactRecorder>()->last;
    EXPECT_EQ(hit.object, &ground);
    EXPECT_EQ(hit.collider, ground.getComponent<Collider>());
    EXPECT_EQ(hit.ownCollider, &sphere);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);  // from the ground toward the ball
    EXPECT_NEAR(hit.depth, 0.1f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 0.45f, 1e-3f);
    EXPECT_NEAR(ground.getComponent<ContactRecorder>()->last.normal.y, -1.f, 1e-3f);
    s.j.clear();

    s.step(3);
    ball.transform().setLocalPosition({2.f, 0.95f, 0.f});  // sliding along, still touching
    s.step();
    EXPECT_THAT(s.j.lines, IsEmpty());

    ball.transform().setLocalPosition({0.f, 3.f, 0.f});
    s.step();
    EXPECT_THAT(s.j.lines, IsEmpty());  // parting says nothing
    ball.transform().setLocalPosition({0.f, 0.9f, 0.f});
    s.step();
    EXPECT_THAT(s.j.lines, ElementsAre("Ground:hit Ball", "Ball:hit Ground"));
}

TEST(Collisions, ATeleportLeavesTheOldContactsBehind) {
    PhysicsScene s;
    s.zone("A", {0.f, 0.f, 0.f});
    s.zone("B", {50.f, 0.f, 0.f});
    SceneObject& wall = s.object("Wall", {0.f, 0.f, 20.f});
    s.box(wall, {4.f, 4.f, 1.f});
    SceneObject& racer = s.racer("Racer", {0.f, 0.f, 0.f});
    s.step(2);
    s.j.clear();

    // Out of A and into B within one step: A's exit and B's enter, in join order.
    racer.transform().setLocalPosition({50.f, 0.f, 0.f});
    s.step();
    EXPECT_THAT(s.j.lines, ElementsAre("A:exit Racer", "Racer:exit A", "B:enter Racer", "Racer:enter B"));
    s.j.clear();

    // Onto the wall, away for one step, and back: a new touch each time.
    racer.transform().setLocalPosition({0.f, 0.f, 19.2f});
    s.step();
    racer.transform().setLocalPosition({0.f, 100.f, 0.f});
    s.step();
    racer.transform().setLocalPosition({0.f, 0.f, 19.2f});
    s.step();
    EXPECT_THAT(s.j.lines, ElementsAre("B:exit Racer", "Racer:exit B", "Wall:hit Racer", "Racer:hit Wall", "Wall:hit Racer",
                                       "Racer:hit Wall"));
}

TEST(Collisions, ABodyOnAnAncestorHearsWhichOfItsCollidersWasHit) {
    PhysicsScene s;
    SceneObject& hurdle = s.object("Hurdle", {0.f, 0.f, -2.f});
    s.box(hurdle, {4.f, 1.f, 0.5f});
    SceneObject& car = s.object("Car", {0.f, 0.f, 5.f}, true);
    SceneObject& bumper = s.object("Bumper", {0.f, 0.f, -1.f}, false, &car);
    SphereCollider& front = s.ball(bumper);
    s.ball(car);
    s.step();
    car.transform().setLocalPosition({0.f, 0.f, -0.6f});  // only the bumper reaches the hurdle
    s.step();
    EXPECT_THAT(s.j.lines, ElementsAre("Hurdle:hit Bumper", "Bumper:hit Hurdle", "Car:hit Hurdle"));
    EXPECT_EQ(car.getComponent<ContactRecorder>()->last.ownCollider, &front);
    EXPECT_NEAR(car.getComponent<ContactRecorder>()->last.normal.z, 1.f, 1e-3f);
}
