/*
 * Binds each physics component class to the type name it is registered under; if a string changes
 * here, scene data that uses the old one no longer matches.
 */
#include "engine/physics/PhysicsTypes.hpp"

#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/PhysicsBody.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

void registerPhysicsTypes() {
    registerComponent<BoxCollider>("BoxCollider");
    registerComponent<SphereCollider>("SphereCollider");
    registerComponent<CapsuleCollider>("CapsuleCollider");
    registerComponent<PhysicsBody>("PhysicsBody");
}

} // namespace ts
