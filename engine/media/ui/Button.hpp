// Button: something the player presses on a canvas. Needs a UiRect on its object to be hit.
//
// A click reaches it in step 1 of the frame (World calls onClick on the clicked object's
// running components): from UiPointer, or a scripted "click Path/To/Button". It then runs the
// bound calls of "onClick" in order, when interactable. `pressed` is set by UiPointer while a
// press that started on this button is held over it, for drawing only.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/scene/BoundCall.hpp"

namespace ts {

template <class T> class Schema;

class Button : public Component {
public:
    bool interactable = true;
    BoundCallList clickCalls;  // "onClick" in scene files

    static void describe(Schema<Button>& s);

    bool pressed() const { return pressed_; }
    void onClick() override;
    void onDisable() override { pressed_ = false; }

private:
    friend class UiPointer;
    bool pressed_ = false;
};

} // namespace ts
