// CollisionWorld: the colliders of one world, their overlaps and ray queries. Collision only:
// nothing is simulated, colliders never push each other.
//
// Reached with world.system<CollisionWorld>(); colliders and bodies join it themselves.
//
// Each physics step (frame step 2, after every onPhysicsStep hook):
//   1. Every collider takes its pose and shape from its object's world transform (Bullet is
//      told only about the ones that moved or changed).
//   2. Candidate pairs come from Bullet's broadphase; each is confirmed by an exact overlap
//      test of the two shapes on the current poses (touching is not overlapping). Nothing is
//      remembered from earlier steps but which pairs touched, so an object that teleports
//      leaves its old contacts behind. Where a new solid contact touches, and which way, comes
//      from Bullet's contact test on the pair.
//   3. Pairs count only when at least one collider belongs to a running PhysicsBody, and never
//      two colliders of the same body.
//   4. The step's callbacks are sent from a snapshot, pair by pair in the order the colliders
//      joined (the earlier one's side first, then the other's):
//        two solid colliders that start to touch: onCollision, once, until they separate;
//        a pair with a trigger: onTriggerEnter(other) on the step they start to overlap,
//        onTriggerStay(other) on every later step while they do (not on the entry step),
//        onTriggerExit(other) on the step they stop.
//      Each side's callbacks go to the running components (enabled, active, not marked for
//      destroy; also those still waiting for their onFirstFrame) of the collider's object, then
//      of its body's object when the body sits on an ancestor. A trigger's side hears the other
//      collider, the other side hears the trigger. Callbacks are per pair of colliders: an
//      object with two colliders in one zone hears two enters.
//
// Leaving: a collider that is disabled, deactivated or destroyed leaves in its onDisable, and
// the exits of its trigger pairs are sent from there, at once (for a destroy, in frame step 8,
// while everything is still in memory). Only running components hear them, so the leaving
// object's own components hear nothing when it was deactivated or destroyed, and do hear the
// exit when only the collider was disabled. A side never hears an exit or a stay for an enter
// it did not hear.
// Callbacks may destroy, deactivate or disable anything, or add colliders: a collider that
// left (or was marked for destroy) gets no more enters, stays or collisions this step, a pair
// with a collider marked for destroy is held as it is until that collider leaves in step 8,
// and colliders that join take part from the next step on.
//
// Ray queries see the transforms as they are when called: when any transform of the world was
// set, or a collider joined or left, since the last look, a query first looks at every
// collider and tells Bullet about the ones that moved; otherwise it goes straight to the ray.
// An edit of a collider's own fields (a box's size) shows from the next physics step.
// RayOptions::reusePoses skips the look in any case.
#pragma once

#include "engine/core/WorldSystem.hpp"

#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>

namespace ts {

class Collider;
class PhysicsBody;
class SceneObject;
class SceneTree;

struct RayOptions {
    // Triggers are left out by default, so the track's trigger zones never hide what is behind
    // them; true reports them like solid colliders.
    bool includeTriggers = false;
    // For a burst of rays with nothing moved or changed in between (one hook scanning several
    // directions): skips the look at every collider's transform and fields, which costs more
    // than the ray itself. The caller guarantees that nothing moved since the last query or
    // step; if something did, this ray sees it where it was then.
    bool reusePoses = false;
};

struct RayHit {
    glm::vec3 point{0.f};   // world
    glm::vec3 normal{0.f};  // world, unit, the surface's outward normal at the point
    float distance = 0.f;   // from the origin along the direction
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
};

class CollisionWorld : public WorldSystem {
public:
    explicit CollisionWorld(SceneTree& world);
    ~CollisionWorld() override;
    CollisionWorld(const CollisionWorld&) = delete;
    CollisionWorld& operator=(const CollisionWorld&) = delete;

    void physicsStep(float seconds) override;

    // The nearest collider the ray meets within `length` (direction need not be unit; a zero
    // direction or a length <= 0 finds nothing). Solid colliders only, unless the options say
    // otherwise. A ray that starts inside a collider does not report that collider. Colliders
    // marked for destroy are not reported.
    std::optional<RayHit> raycast(glm::vec3 origin, glm::vec3 direction, float length, RayOptions options = {});

    // Running colliders in the world.
    std::size_t colliderCount() const;
    // Pairs that touch as of the last step.
    std::size_t touchingPairCount() const;

private:
    friend class Collider;
    friend class PhysicsBody;
    struct Impl;

    SceneTree& world_;
    std::uint64_t membership_ = 0;  // changes when a collider joins or leaves
    std::uint64_t rayEpoch_ = ~std::uint64_t(0);
    std::uint64_t rayMembership_ = ~std::uint64_t(0);

    void join(Collider& c);
    // `notify`: send the exits it owes (false when freed without hooks, at world teardown).
    void leave(Collider& c, bool notify);
    void bodyJoined(SceneObject& o);
    void bodyLeft(SceneObject& o);

    std::unique_ptr<Impl> impl_;
};

} // namespace ts
