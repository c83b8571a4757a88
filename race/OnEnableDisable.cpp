/*
 * Switches a canvas between camera space and screen overlay together with one object's visibility,
 * in step with the component's enable and disable calls. Either reference may be empty and the
 * other is still handled.
 */
#include "race/OnEnableDisable.hpp"

#include "engine/media/Camera.hpp"
#include "engine/media/ui/Canvas.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

void OnEnableDisable::describe(Schema<OnEnableDisable>& s) {
    s.field("Guns", &OnEnableDisable::Guns)
        .field("canvas", &OnEnableDisable::canvas)
        .field("SelectionCamera", &OnEnableDisable::SelectionCamera);
}

void OnEnableDisable::onEnable() {
    if (canvas) {
        canvas->mode = CanvasMode::CameraSpace;
        canvas->camera = SelectionCamera;
    }
    if (Guns) Guns->setActive(true);
}

void OnEnableDisable::onDisable() {
    if (canvas) canvas->mode = CanvasMode::ScreenOverlay;
    if (Guns) Guns->setActive(false);
}

} // namespace ts
