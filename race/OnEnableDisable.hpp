// OnEnableDisable: while enabled, `canvas` draws in camera space in front of SelectionCamera and
// the Guns objects show; while disabled, the canvas is a plain screen overlay (its camera
// reference left as it was) and Guns are hidden. It follows the component's enabled flag and
// its object's activation.
#pragma once

#include "engine/core/Component.hpp"

namespace ts {

class Camera;
class Canvas;
template <class T> class Schema;

class OnEnableDisable : public Component {
public:
    Ref<SceneObject> Guns;
    Ref<Canvas> canvas;
    Ref<Camera> SelectionCamera;

    static void describe(Schema<OnEnableDisable>& s);
    void onEnable() override;
    void onDisable() override;
};

} // namespace ts
