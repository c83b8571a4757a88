// The physics component types for the scene files: BoxCollider, SphereCollider,
// CapsuleCollider and PhysicsBody. Call once at start-up, before any scene loads; calling it
// again does nothing.
#pragma once

namespace ts {

void registerPhysicsTypes();

} // namespace ts
