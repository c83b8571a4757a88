/*
 * Reads a canvas's settings from a scene, checks them and turns its reference width into a scale.
 */
#include "engine/media/ui/Canvas.hpp"

#include "engine/media/Camera.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

void Canvas::describe(Schema<Canvas>& s) {
    s.field("mode", &Canvas::mode)
        .field("camera", &Canvas::camera)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("sortOrder", &Canvas::sortOrder);
}

void Canvas::validate(Validation& v) const {
    // Negated so that a NaN side, which compares false, is reported too.
    if (!(referenceResolution.x > 0.f && referenceResolution.y > 0.f))
        v.error("referenceResolution", "both sides must be above 0");
    if (mode == CanvasMode::CameraSpace && !camera) v.error("camera", "a CameraSpace canvas needs a camera");
}

float Canvas::scaleFor(glm::vec2 screenSize) const {
    // Width alone decides: 540 pixels against 1080 gives 0.5.
    return referenceResolution.x > 0.f ? screenSize.x / referenceResolution.x : 1.f;
}

} // namespace ts
