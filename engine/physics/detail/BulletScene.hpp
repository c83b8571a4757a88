// BulletScene: the Bullet collision world behind CollisionWorld, and the only place that
// includes Bullet. It keeps the broadphase (which pairs' bounding boxes overlap, which boxes
// a ray crosses) and gives the details of a contact. Each collision object carries an opaque
// owner pointer, which is what pairs and ray candidates hand back.
//
// Callers guarantee that no object is added or removed while candidatePairs() or
// rayCandidates() runs (nothing calls out of the first; the second's visitor must not), that
// shapes are finite with unit axes, and that every object is removed before the scene is
// destroyed (the destructor frees what is left).
#pragma once

#include "engine/physics/detail/ShapeQueries.hpp"

#include <glm/glm.hpp>
#include <memory>
#include <utility>
#include <vector>

class btCollisionObject;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btCollisionWorld;

namespace ts::detail {

struct ContactPoint {
    glm::vec3 point{0.f};
    glm::vec3 normalTowardA{0.f};  // unit, from the second object toward the first
    float depth = 0.f;             // > 0
};

class BulletScene {
public:
    // Each of Bullet's two pools (contact manifolds, collision algorithms) keeps `poolSize`
    // ready; past that Bullet takes from the heap, so any size >= 0 gives the same contacts.
    static constexpr int kPoolSize = 16;
    explicit BulletScene(int poolSize = kPoolSize);
    ~BulletScene();
    BulletScene(const BulletScene&) = delete;
    BulletScene& operator=(const BulletScene&) = delete;

    // A moving object (`moving`: it belongs to a body) pairs with everything; a fixed one only
    // with moving ones, so fixed pairs never reach the pair cache.
    btCollisionObject* add(void* owner, const WorldShape& shape, bool moving);
    void remove(btCollisionObject* object);
    // New place; `resized` when the dimensions changed too.
    void update(btCollisionObject* object, const WorldShape& shape, bool resized);
    void setMoving(btCollisionObject* object, bool moving);

    // Owners of the pairs whose bounding boxes overlap now (the broadphase brought up to date).
    void candidatePairs(std::vector<std::pair<void*, void*>>& out);
    // Bullet's contact test on the current poses; false when it finds no overlap.
    bool contact(btCollisionObject* a, btCollisionObject* b, ContactPoint& out);

    // Calls visit(owner, context) for every object whose bounding box the ray crosses within
    // `length` (`direction` is unit).
    using Visit = void (*)(void* owner, void* context);
    void rayCandidates(const glm::vec3& from, const glm::vec3& direction, float length, Visit visit, void* context);

private:
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btCollisionWorld> world_;
};

} // namespace ts::detail
