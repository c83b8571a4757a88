// The exact shape tests behind pairs and rays, checked against Bullet's own contact test and
// against points sampled along rays, on random boxes, balls and capsules placed near contact.
#include "engine/physics/detail/BulletScene.hpp"
#include "engine/physics/detail/ShapeQueries.hpp"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include <random>

using namespace ts;
using namespace ts::detail;

namespace {

struct Shapes {
    std::mt19937 rng{20240611};
    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
    glm::vec3 vec(float lo, float hi) { return {uniform(lo, hi), uniform(lo, hi), uniform(lo, hi)}; }

    WorldShape make(ShapeKind kind, glm::vec3 center) {
        WorldShape s;
        s.kind = kind;
        s.center = center;
        s.axes = glm::mat3_cast(glm::normalize(glm::quat(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1))));
        switch (kind) {
        case ShapeKind::Box: s.dims = vec(0.1f, 1.5f); break;
        case ShapeKind::Sphere: s.dims = {uniform(0.1f, 1.f), 0.f, 0.f}; break;
        case ShapeKind::Capsule: s.dims = {uniform(0.1f, 0.8f), uniform(0.f, 1.5f), 0.f}; break;
        }
        return s;
    }
};

WorldShape grown(WorldShape s, float by) {
    if (s.kind == ShapeKind::Box)
        s.dims += glm::vec3(by);
    else
        s.dims.x += by;
    return s;
}

bool bulletSays(BulletScene& scene, const WorldShape& a, const WorldShape& b, float& depth) {
    auto* oa = scene.add(nullptr, a, true);
    auto* ob = scene.add(nullptr, b, true);
    ContactPoint cp;
    const bool found = scene.contact(oa, ob, cp);
    depth = cp.depth;
    scene.remove(oa);
    scene.remove(ob);
    return found;
}

// Within `within` of the shape (or inside it).
bool near(const WorldShape& s, glm::vec3 p, float within = 1e-5f) {
    WorldShape grain;
    grain.kind = ShapeKind::Sphere;
    grain.center = p;
    grain.dims = {within, 0.f, 0.f};
    return overlaps(s, grain);
}

const ShapeKind kKinds[] = {ShapeKind::Box, ShapeKind::Sphere, ShapeKind::Capsule};

} // namespace

TEST(ShapeQueries, OverlapAgreesWithBulletsContactTest) {
    Shapes gen;
    BulletScene scene;
    constexpr float margin = 0.01f;  // away from touching, both must agree
    for (ShapeKind ka : kKinds)
        for (ShapeKind kb : kKinds) {
            int overlapping = 0;
            for (int i = 0; i < 1500; ++i) {
                const WorldShape a = gen.make(ka, glm::vec3(0.f));
                const WorldShape b = gen.make(kb, gen.vec(-1.8f, 1.8f));
                const bool ours = overlaps(a, b);
                EXPECT_EQ(ours, overlaps(b, a));
                SCOPED_TRACE(testing::Message() << "kinds " << int(ka) << "," << int(kb) << " case " << i);
                float depth = 0.f;
                if (bulletSays(scene, a, b, depth) && depth > margin) {
                    EXPECT_TRUE(ours);
                }
                if (ours) {
                    EXPECT_TRUE(bulletSays(scene, grown(a, margin), grown(b, margin), depth));
                }
                overlapping += ours;
            }
            // The placements must give both answers often enough to mean something.
            EXPECT_GT(overlapping, 150) << int(ka) << "," << int(kb);
            EXPECT_LT(overlapping, 1350);
        }
}

TEST(ShapeQueries, RaysEnterWhereTheShapeBegins) {
    Shapes gen;
    for (ShapeKind kind : kKinds) {
        int hits = 0;
        for (int i = 0; i < 400; ++i) {
            const WorldShape s = gen.make(kind, glm::vec3(0.f));
            const glm::vec3 origin = glm::normalize(gen.vec(-1.f, 1.f)) * 4.f;
            const glm::vec3 dir = glm::normalize(gen.vec(-0.6f, 0.6f) - origin);  // mostly toward the shape
            float t = 0.f;
            glm::vec3 normal;
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " case " << i);
            // The entry point is on the surface, and no point of the ray before it is inside.
            constexpr float step = 5e-3f;
            if (rayEnters(s, origin, dir, 8.f, t, normal)) {
                ++hits;
                EXPECT_TRUE(near(s, origin + dir * t, 1e-3f));
                EXPECT_NEAR(glm::length(normal), 1.f, 1e-4f);
                EXPECT_LT(glm::dot(normal, dir), 1e-4f);                       // faces the ray
                EXPECT_FALSE(near(s, origin + dir * t + normal * 3e-3f, 1e-4f));  // and points out of the shape
                for (float u = 0.f; u < t - step; u += step) ASSERT_FALSE(near(s, origin + dir * u));
                float shorter = 0.f;
                EXPECT_FALSE(rayEnters(s, origin, dir, t - step, shorter, normal));
            } else {
                for (float u = 0.f; u < 8.f; u += step) ASSERT_FALSE(near(s, origin + dir * u));
            }
            // From inside, nothing.
            EXPECT_FALSE(rayEnters(s, s.center, dir, 10.f, t, normal));
        }
        EXPECT_GT(hits, 100);
        EXPECT_LT(hits, 380);
    }
}

// The scene keeps a few of Bullet's manifolds and algorithms ready, not thousands: with pools of
// one of each, contacts come out as they do with Bullet's own 4096.
TEST(ShapeQueries, SmallContactPoolsGiveBulletsFullSizedContacts) {
    Shapes gen;
    BulletScene small(1), full(4096);
    int contacts = 0;
    for (ShapeKind ka : kKinds)
        for (ShapeKind kb : kKinds)
            for (int i = 0; i < 200; ++i) {
                const WorldShape a = gen.make(ka, glm::vec3(0.f));
                const WorldShape b = gen.make(kb, gen.vec(-1.5f, 1.5f));
                SCOPED_TRACE(testing::Message() << "kinds " << int(ka) << "," << int(kb) << " case " << i);
                float depthSmall = 0.f, depthFull = 0.f;
                const bool inSmall = bulletSays(small, a, b, depthSmall), inFull = bulletSays(full, a, b, depthFull);
                ASSERT_EQ(inSmall, inFull);
                EXPECT_EQ(depthSmall, depthFull);
                contacts += inSmall;
            }
    EXPECT_GT(contacts, 300);
}
