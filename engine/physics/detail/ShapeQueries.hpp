// Exact tests on the three collider shapes in world space: do two overlap, where does a ray
// enter one. They confirm the broadphase's candidate pairs and answer ray queries; Bullet's
// own contact test is kept for the details of a new solid contact (point, normal, depth).
//
// Callers pass unit axes, a unit ray direction and sizes >= 0. "Overlap" is strict: shapes
// that only touch do not overlap.
#pragma once

#include "engine/physics/Collider.hpp"

#include <glm/glm.hpp>

namespace ts::detail {

struct WorldShape {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 center{0.f};
    glm::mat3 axes{1.f};   // columns: the shape's local X, Y, Z in world space
    glm::vec3 dims{0.5f};  // box: half extents; sphere: {radius}; capsule: {radius, half the distance between the cap centres}
};

bool overlaps(const WorldShape& a, const WorldShape& b);

// The first point where a ray from `origin` along unit `direction` enters the shape within
// `maxDistance`; false when it misses or starts inside.
bool rayEnters(const WorldShape& s, const glm::vec3& origin, const glm::vec3& direction, float maxDistance, float& distance,
               glm::vec3& normal);

} // namespace ts::detail
