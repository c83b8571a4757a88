/*
 * Exposes a light's colour and intensity to scene data, rejects negative intensity, and normalises
 * the transform's forward vector for the direction.
 */
#include "engine/media/Light.hpp"

#include "engine/core/Transform.hpp"

namespace ts {

void Light::describe(Schema<Light>& s) { s.field("color", &Light::color).field("intensity", &Light::intensity); }

void Light::validate(Validation& v) const {
    if (intensity < 0.f) v.error("intensity", "must not be negative");
}

glm::vec3 Light::direction() const { return glm::normalize(transform().forward()); }

} // namespace ts
