// SphereCollider: a ball in its object's local space. Under a scale that is not uniform it
// stays a ball, with the radius times the largest scale factor.
#pragma once

#include "engine/physics/Collider.hpp"

namespace ts {

class Validation;

class SphereCollider : public Collider {
public:
    glm::vec3 center{0.f};
    float radius = 0.5f;

    static void describe(Schema<SphereCollider>& s);
    void validate(Validation& v) const;
    ColliderShape localShape() const override { return {ShapeKind::Sphere, center, {radius, 0.f, 0.f}}; }
};

} // namespace ts
