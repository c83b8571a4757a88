/*
 * Answers point positions from the object's children or, when it has none, from the points field;
 * pointCount and point make the same choice, so indexes and count agree.
 */
#include "engine/motion/WaypointPath.hpp"

#include "engine/core/SceneObject.hpp"

#include <algorithm>

namespace ts {

void WaypointPath::describe(Schema<WaypointPath>& s) { s.field("points", &WaypointPath::points); }

void WaypointPath::validate(Validation& v) const {
    // Runs before attach: children are already built, so the count is the one play will see.
    const int n = pointCount();
    if (n < 2) v.error("points", "a path needs at least 2 points (children or points), has " + std::to_string(n));
}

int WaypointPath::pointCount() const {
    const int children = int(object().childCount());
    return children > 0 ? children : int(points.size());
}

glm::vec3 WaypointPath::point(int i) const {
    const int n = pointCount();
    // Must precede the clamp, whose upper bound would be -1.
    if (n == 0) return transform().position();
    i = std::clamp(i, 0, n - 1);
    if (object().childCount() > 0) return object().child(std::size_t(i))->transform().position();
    return transform().transformPoint(points[std::size_t(i)]);
}

// Leaves out the closing leg of a loop; points at x = 0, 3 and 7 give 7, a single point 0.
float WaypointPath::length() const {
    float total = 0.f;
    for (int i = 1; i < pointCount(); ++i) total += glm::distance(point(i - 1), point(i));
    return total;
}

} // namespace ts
