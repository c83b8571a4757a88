// CapsuleCollider: a capsule along its object's local Y. `height` is the whole length, tip to
// tip, caps included; a height under twice the radius makes a ball. Scale: the radius takes
// the larger of the X and Z factors, the height the Y factor.
#pragma once

#include "engine/physics/Collider.hpp"

namespace ts {

class Validation;

class CapsuleCollider : public Collider {
public:
    glm::vec3 center{0.f};
    float radius = 0.5f;
    float height = 2.f;

    static void describe(Schema<CapsuleCollider>& s);
    void validate(Validation& v) const;
    ColliderShape localShape() const override { return {ShapeKind::Capsule, center, {radius, height, 0.f}}; }
};

} // namespace ts
