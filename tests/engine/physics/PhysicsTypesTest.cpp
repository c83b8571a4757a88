// The physics components in scene files: fields read by name, limits checked, and loaded
// colliders join the collision world when the scene goes live.
#include "engine/physics/PhysicsTypes.hpp"
#include "engine/scene/SceneBuild.hpp"
#include "tests/engine/physics/PhysicsScene.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

// Runs a scene load from parsed JSON to finish in one call and replaces whatever errors held with
// the builder's list. The roots come back owned by the caller and still outside the world, so
// their colliders join only once the test attaches them.
std::vector<std::unique_ptr<SceneObject>> build(World& w, const std::string& json, std::vector<std::string>& errors) {
    SceneBuild b(w, "inline.json", nullptr);
    b.startJson(Json::parse(json));
    b.finish();
    errors = b.errors();
    return b.takeRoots();
}

} // namespace

TEST(PhysicsTypes, CollidersAndBodiesLoadFromSceneFiles) {
    // Registered before any JSON is built, since the type names in it must resolve. Each test does
    // this itself so that it can run alone, and the call has to bear repeating within one process.
    registerPhysicsTypes();
    World w;
    std::vector<std::string> errors;
    auto roots = build(w, R"({"objects": [
        {"name": "Car", "components": [
            {"type": "PhysicsBody", "fields": {"isKinematic": false}},
            {"type": "SphereCollider", "fields": {"isTrigger": true, "center": [0, 1, 0], "radius": 2}}]},
        {"name": "Hurdle", "components": [
            {"type": "BoxCollider", "fields": {"center": [1, 0, 0], "size": [1, 2, 3]}},
            {"type": "CapsuleCollider", "enabled": false, "fields": {"radius": 0.25, "height": 3}}]}]})",
                       errors);
    // Fatal checks, because the lines below index roots[0] and roots[1]; the roots are expected in
    // file order, Car before Hurdle.
    ASSERT_THAT(errors, IsEmpty());
    ASSERT_THAT(roots, SizeIs(2));
    SceneObject& car = w.attach(std::move(roots[0]));
    SceneObject& hurdle = w.attach(std::move(roots[1]));

    EXPECT_FALSE(car.getComponent<PhysicsBody>()->isKinematic);
    auto* ball = car.getComponent<SphereCollider>();
    EXPECT_TRUE(ball->isTrigger);
    EXPECT_EQ(ball->center, glm::vec3(0, 1, 0));
    EXPECT_EQ(ball->radius, 2.f);
    auto* box = hurdle.getComponent<BoxCollider>();
    EXPECT_FALSE(box->isTrigger);
    EXPECT_EQ(box->center, glm::vec3(1, 0, 0));
    EXPECT_EQ(box->size, glm::vec3(1, 2, 3));
    auto* capsule = hurdle.getComponent<CapsuleCollider>();
    EXPECT_EQ(capsule->radius, 0.25f);
    EXPECT_EQ(capsule->height, 3.f);

    // The two enabled colliders joined on attach; the disabled capsule did not.
    CollisionWorld& cw = w.system<CollisionWorld>();
    EXPECT_EQ(cw.colliderCount(), 2u);
    EXPECT_TRUE(ball->inWorld());
    EXPECT_FALSE(capsule->inWorld());
    // The ball finds the body on its own object, while Hurdle has no body on it or above it, so
    // its box reports null.
    EXPECT_EQ(ball->body(), car.getComponent<PhysicsBody>());
    EXPECT_EQ(box->body(), nullptr);
}

TEST(PhysicsTypes, NegativeSizesAreRefused) {
    registerPhysicsTypes();
    // Each case pairs a component with the "Type.field" text its error must contain. One negative
    // axis is enough to refuse a box: [1, -1, 1] fails on y alone.
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"type": "BoxCollider", "fields": {"size": [1, -1, 1]}})", "BoxCollider.size"},
        {R"({"type": "SphereCollider", "fields": {"radius": -0.5}})", "SphereCollider.radius"},
        {R"({"type": "CapsuleCollider", "fields": {"height": -2}})", "CapsuleCollider.height"},
    };
    for (const auto& [component, field] : cases) {
        SCOPED_TRACE(field);
        World w;
        std::vector<std::string> errors;
        auto roots = build(w, R"({"objects": [{"name": "Bad", "components": [)" + component + "]}]}", errors);
        ASSERT_THAT(errors, SizeIs(1));
        EXPECT_THAT(errors[0], HasSubstr(field));
        // A refused field costs the whole object: no root named Bad comes back, not even one with
        // a default in place of the bad value.
        EXPECT_THAT(roots, IsEmpty());
    }
}
