// Light: the scene's one directional light, shining along its object's forward (-Z).
//
// The renderer uses the first running Light it finds; with none, a default light from above and
// behind the camera. Intensity scales the colour (1 = full sun).
#pragma once

#include "engine/core/Component.hpp"
#include "engine/scene/Color.hpp"
#include "engine/scene/Schema.hpp"

#include <glm/vec3.hpp>

namespace ts {

class Light : public Component {
public:
    Color color;
    float intensity = 1.f;

    static void describe(Schema<Light>& s);
    void validate(Validation& v) const;
    // World direction the light travels in (unit length).
    glm::vec3 direction() const;
};

} // namespace ts
