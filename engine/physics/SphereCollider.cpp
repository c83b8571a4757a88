/*
 * Describes the ball's own fields after the shared collider ones, and reports a negative radius; a
 * radius of zero passes.
 */
#include "engine/physics/SphereCollider.hpp"

#include "engine/scene/Schema.hpp"

namespace ts {

void SphereCollider::describe(Schema<SphereCollider>& s) {
    describeCollider(s);
    s.field("center", &SphereCollider::center).field("radius", &SphereCollider::radius);
}

void SphereCollider::validate(Validation& v) const {
    if (radius < 0.f) v.error("radius", "must not be negative");
}

} // namespace ts
