/*
 * Keeps a body's membership of the collision world in step with its enabled state, with joined_
 * set only while it is a member.
 */
#include "engine/physics/PhysicsBody.hpp"

#include "engine/core/SceneTree.hpp"
#include "engine/physics/CollisionWorld.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

PhysicsBody::~PhysicsBody() {
    // Freed without onDisable (the world's teardown).
    if (joined_) joined_->bodyLeft(object());
}

void PhysicsBody::describe(Schema<PhysicsBody>& s) { s.field("isKinematic", &PhysicsBody::isKinematic); }

void PhysicsBody::onEnable() {
    joined_ = &tree().system<CollisionWorld>();
    joined_->bodyJoined(object());
}

void PhysicsBody::onDisable() {
    if (!joined_) return;
    joined_->bodyLeft(object());
    // Cleared so that the destructor does not report the same departure a second time.
    joined_ = nullptr;
}

} // namespace ts
