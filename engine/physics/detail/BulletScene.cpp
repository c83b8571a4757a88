#include "engine/physics/detail/BulletScene.hpp"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <btBulletCollisionCommon.h>

namespace ts::detail {
namespace {

// Broadphase groups: fixed colliders pair with moving ones only.
constexpr int kFixedGroup = 1;
constexpr int kMovingGroup = 2;

int groupOf(bool moving) { return moving ? kMovingGroup : kFixedGroup; }
// Bullet pairs two objects only when each one's group is in the other's mask. Fixed with fixed
// gives 1 & 2 = 0, so no pair; fixed with moving gives 1 & 3 and 2 & 2, both nonzero.
int maskOf(bool moving) { return moving ? (kFixedGroup | kMovingGroup) : kMovingGroup; }

btVector3 bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 gl(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }

btTransform poseOf(const WorldShape& s) {
    const glm::mat3& m = s.axes;  // columns are axes; Bullet's constructor takes rows
    const btMatrix3x3 rows(m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]);
    return btTransform(rows, bt(s.center));
}

btCollisionShape* makeShape(const WorldShape& s) {
    switch (s.kind) {
    case ShapeKind::Box: return new btBoxShape(bt(s.dims));
    case ShapeKind::Sphere: return new btSphereShape(s.dims.x);
    // Bullet's height is the distance between the two cap centres, so dims.y is half of that:
    // radius 0.5 and dims.y 1 give a height of 2 and a capsule 3 long.
    case ShapeKind::Capsule: return new btCapsuleShape(s.dims.x, 2.f * s.dims.y);
    }
    return nullptr;
}

// Both flags are cleared first, so an object that changes kind never carries the two together.
void setFlags(btCollisionObject& o, bool moving) {
    int flags = o.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    o.setCollisionFlags(flags | (moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
}

bool aabbOverlap(const btBroadphaseProxy& a, const btBroadphaseProxy& b) {
    return a.m_aabbMin.x() <= b.m_aabbMax.x() && b.m_aabbMin.x() <= a.m_aabbMax.x() && a.m_aabbMin.y() <= b.m_aabbMax.y() &&
           b.m_aabbMin.y() <= a.m_aabbMax.y() && a.m_aabbMin.z() <= b.m_aabbMax.z() && b.m_aabbMin.z() <= a.m_aabbMax.z();
}

// Keeps the deepest point of a contact test.
struct DeepestPoint : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* first = nullptr;
    bool found = false;
    btScalar distance = 0;
    btVector3 point{0, 0, 0};
    btVector3 normalTowardFirst{0, 0, 0};

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper*,
                             int, int) override {
        const btScalar d = cp.getDistance();
        // Distance is negative when the shapes overlap, so touching or separate points are
        // dropped. Points at -0.1, -0.3 and -0.2 leave -0.3 as the result.
        if (d >= 0 || (found && d >= distance)) return 0;
        found = true;
        distance = d;
        point = (cp.m_positionWorldOnA + cp.m_positionWorldOnB) * btScalar(0.5);
        // The normal points from the point's B object toward its A object (w0).
        normalTowardFirst = w0->getCollisionObject() == first ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        return 0;
    }
};

struct RayVisitor : btBroadphaseRayCallback {
    BulletScene::Visit visit = nullptr;
    void* context = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        visit(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer(), context);
        return true;
    }
};

} // namespace

namespace {
// Bullet's defaults keep 4096 manifolds and 4096 algorithms ready, 4.4 MB a world (and a ghost
// runs a second world). Only contact() takes from them, one pair at a time, and gives back what
// it took before it returns: a race holds one algorithm and one manifold at most (measured over
// every level's balance races, with 10 pairs of overlapping boxes at the most). A pool that runs
// out costs a heap allocation, never a contact.
btDefaultCollisionConstructionInfo poolsOf(int poolSize) {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = poolSize;
    info.m_defaultMaxCollisionAlgorithmPoolSize = poolSize;
    return info;
}
} // namespace

BulletScene::BulletScene(int poolSize)
    : config_(std::make_unique<btDefaultCollisionConfiguration>(poolsOf(poolSize))),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      world_(std::make_unique<btCollisionWorld>(dispatcher_.get(), broadphase_.get(), config_.get())) {}

BulletScene::~BulletScene() {
    // A reference, not a copy: each remove shortens this array, which is what ends the loop.
    auto& objects = world_->getCollisionObjectArray();
    while (objects.size() > 0) remove(objects[objects.size() - 1]);
    // The world before the broadphase and dispatcher it uses.
    world_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
}

btCollisionObject* BulletScene::add(void* owner, const WorldShape& shape, bool moving) {
    auto* o = new btCollisionObject();
    o->setUserPointer(owner);
    o->setCollisionShape(makeShape(shape));
    o->setWorldTransform(poseOf(shape));
    o->setActivationState(DISABLE_DEACTIVATION);
    setFlags(*o, moving);
    world_->addCollisionObject(o, groupOf(moving), maskOf(moving));
    return o;
}

void BulletScene::remove(btCollisionObject* object) {
    world_->removeCollisionObject(object);
    delete object->getCollisionShape();
    delete object;
}

void BulletScene::update(btCollisionObject* object, const WorldShape& shape, bool resized) {
    // Without resized only the pose is taken over and new dims are ignored. The new shape goes in
    // before the old one is deleted, so the object never points at freed memory.
    if (resized) {
        btCollisionShape* old = object->getCollisionShape();
        object->setCollisionShape(makeShape(shape));
        delete old;
    }
    object->setWorldTransform(poseOf(shape));
    // Setting the transform does not move the bounding box in the broadphase; without this, pairs
    // and rays would still find the object at its old place.
    world_->updateSingleAabb(object);
}

void BulletScene::setMoving(btCollisionObject* object, bool moving) {
    // Taken out and put back so that the broadphase looks for pairs under the new groups.
    world_->removeCollisionObject(object);
    setFlags(*object, moving);
    world_->addCollisionObject(object, groupOf(moving), maskOf(moving));
}

void BulletScene::candidatePairs(std::vector<std::pair<void*, void*>>& out) {
    world_->computeOverlappingPairs();
    // The broadphase lets go of pairs that stopped overlapping only a few at a time: skip those.
    btBroadphasePairArray& pairs = world_->getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        const btBroadphasePair& p = pairs[i];
        if (!aabbOverlap(*p.m_pProxy0, *p.m_pProxy1)) continue;
        // Appends to out without clearing it. The order of the pairs, and of the two owners in
        // each, is the broadphase's own.
        out.emplace_back(static_cast<btCollisionObject*>(p.m_pProxy0->m_clientObject)->getUserPointer(),
                         static_cast<btCollisionObject*>(p.m_pProxy1->m_clientObject)->getUserPointer());
    }
}

bool BulletScene::contact(btCollisionObject* a, btCollisionObject* b, ContactPoint& out) {
    DeepestPoint result;
    result.first = a;
    world_->contactPairTest(a, b, result);
    if (!result.found) return false;
    out.point = gl(result.point);
    const btScalar len = result.normalTowardFirst.length();
    out.normalTowardA = len > btScalar(1e-6) ? gl(result.normalTowardFirst / len) : glm::vec3(0.f);
    out.depth = float(-result.distance);
    return true;
}

void BulletScene::rayCandidates(const glm::vec3& from, const glm::vec3& direction, float length, Visit visit, void* context) {
    RayVisitor v;
    v.visit = visit;
    v.context = context;
    for (int i = 0; i < 3; ++i) {
        // The broadphase reads these values instead of working them out from the end points, so
        // they must be set before rayTest. A z direction of -0.5 gives inverse -2 and sign 1; a
        // zero component gets a huge inverse in place of a division by zero.
        v.m_rayDirectionInverse[i] = direction[i] == 0.f ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / direction[i];
        v.m_signs[i] = v.m_rayDirectionInverse[i] < 0;
    }
    v.m_lambda_max = length;
    broadphase_->rayTest(bt(from), bt(from + direction * length), v);
}

} // namespace ts::detail
