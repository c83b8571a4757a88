// Canvas: the root of a user interface drawn over the scene (or in front of a camera).
//
// Layouts are written for referenceResolution (a portrait phone, 1080 x 1920) and scaled to
// the screen by matching its WIDTH: a taller or shorter phone gives the layout more or less
// room at the top and bottom, never a squeezed row of buttons. Canvases draw in sortOrder, the
// higher on top; equal orders keep tree order. Within one canvas later children draw on top.
// A camera-space canvas covers the named camera's view, which is taken to be the whole screen.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <glm/vec2.hpp>

namespace ts {

class Camera;
class Validation;
template <class T> class Schema;

enum class CanvasMode { ScreenOverlay = 0, CameraSpace = 1 };

class Canvas : public Component {
public:
    CanvasMode mode = CanvasMode::ScreenOverlay;
    Ref<Camera> camera;  // CameraSpace only
    glm::vec2 referenceResolution{1080.f, 1920.f};
    int sortOrder = 0;

    static void describe(Schema<Canvas>& s);
    void validate(Validation& v) const;

    // Screen pixels per reference pixel on a screen of that size.
    float scaleFor(glm::vec2 screenSize) const;
};

} // namespace ts
