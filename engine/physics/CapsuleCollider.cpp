/*
 * Describes the capsule's fields after the shared isTrigger one and reports negative lengths;
 * radius and height are tested separately, so both can be reported at once.
 */
#include "engine/physics/CapsuleCollider.hpp"

#include "engine/scene/Schema.hpp"

namespace ts {

void CapsuleCollider::describe(Schema<CapsuleCollider>& s) {
    describeCollider(s);
    s.field("center", &CapsuleCollider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height);
}

void CapsuleCollider::validate(Validation& v) const {
    if (radius < 0.f) v.error("radius", "must not be negative");
    if (height < 0.f) v.error("height", "must not be negative");
}

} // namespace ts
