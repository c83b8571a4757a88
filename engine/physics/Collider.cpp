/*
 * Ties a collider's membership of the collision world to its enabling and disabling, and finds the
 * body it moves with.
 */
#include "engine/physics/Collider.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/core/SceneTree.hpp"
#include "engine/physics/CollisionWorld.hpp"
#include "engine/physics/PhysicsBody.hpp"

namespace ts {

Collider::~Collider() {
    // Freed without onDisable (the world's teardown): leave quietly.
    if (entry_ && joined_) joined_->leave(*this, false);
}

void Collider::onEnable() { tree().system<CollisionWorld>().join(*this); }

void Collider::onDisable() {
    if (joined_) joined_->leave(*this, true);
}

PhysicsBody* Collider::body() const {
    // Begins at the collider's own object; a body that is not running is passed over, so one
    // further up can be chosen.
    for (const SceneObject* o = &object(); o; o = o->parent())
        for (PhysicsBody* b : o->getComponents<PhysicsBody>())
            if (b->activeAndEnabled()) return b;
    return nullptr;
}

} // namespace ts
