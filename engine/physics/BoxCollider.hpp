// BoxCollider: an axis-aligned box in its object's local space, turned and scaled with the
// object. `size` is the full edge lengths; the scene loader rejects negative ones.
#pragma once

#include "engine/physics/Collider.hpp"

namespace ts {

class Validation;

class BoxCollider : public Collider {
public:
    glm::vec3 center{0.f};
    glm::vec3 size{1.f};

    static void describe(Schema<BoxCollider>& s);
    void validate(Validation& v) const;
    ColliderShape localShape() const override { return {ShapeKind::Box, center, size}; }
};

} // namespace ts
