/*
 * Describes the box's fields after the shared isTrigger one and reports a negative edge on any
 * axis; zero passes.
 */
#include "engine/physics/BoxCollider.hpp"

#include "engine/scene/Schema.hpp"

namespace ts {

void BoxCollider::describe(Schema<BoxCollider>& s) {
    describeCollider(s);
    s.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

void BoxCollider::validate(Validation& v) const {
    if (size.x < 0.f || size.y < 0.f || size.z < 0.f) v.error("size", "must not be negative");
}

} // namespace ts
