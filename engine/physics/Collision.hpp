// Collision: what onCollision hears when two solid colliders start to touch.
//
// Sent once per pair of colliders per touch (see CollisionWorld.hpp). The pointers are valid
// for the length of the callback; hold a Ref to keep an eye on them after it.
#pragma once

#include <glm/glm.hpp>

namespace ts {

class Collider;
class SceneObject;

struct Collision {
    Collider* collider = nullptr;     // the other collider
    SceneObject* object = nullptr;    // the other collider's object
    Collider* ownCollider = nullptr;  // ours: tells a body which of its colliders was hit
    glm::vec3 point{0.f};             // world, midway between the two surfaces where they overlap most
    glm::vec3 normal{0.f};            // world, unit, from the other collider toward ours
    float depth = 0.f;                // how far they overlap, > 0
};

} // namespace ts
