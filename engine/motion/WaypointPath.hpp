// WaypointPath: an ordered line of points that a PathFollower travels along.
//
// The points are the path object's children, in child order, at their world positions; a path
// without children uses its `points` field instead (in the path object's local space, so moving
// the path moves them). Positions are read on every call, so a moving child moves its point.
// A loaded path must have at least two points.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/scene/Schema.hpp"

#include <glm/glm.hpp>
#include <vector>

namespace ts {

class WaypointPath : public Component {
public:
    std::vector<glm::vec3> points;  // local space; ignored while the object has children

    static void describe(Schema<WaypointPath>& s);
    void validate(Validation& v) const;

    int pointCount() const;
    // World position of point i; i is limited to [0, pointCount() - 1]. A path with no point
    // at all answers its own position.
    glm::vec3 point(int i) const;
    // Sum of the segment lengths, first to last.
    float length() const;
};

} // namespace ts
