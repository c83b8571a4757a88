// UiPointer: turns the pointer (the mouse, or one finger) into button clicks and the race's
// touch, for the window's input source.
//
// The rule that matters to the game:
//   - A press that STARTS ON A BUTTON belongs to that button. Released over the same button,
//     it clicks it (Input::click); released elsewhere, nothing happens. Such a press is NOT a
//     touch for the race: Input::touching stays false, so pressing pause never makes the
//     racer run.
//   - A press that starts anywhere else is a touch (Input::setTouching(true)) until it is
//     released, wherever it moves, over buttons or not.
// The button under a point is the topmost running, interactable Button whose UiRect holds
// it: canvases by sortOrder (equal orders in tree order), later children on top; a nested
// canvas is its own layer. Nothing else blocks the pointer: a panel over buttons that must
// not be pressed deactivates them.
//
// Call down / move / up / cancel from the InputSource's poll (step 1, after
// Input::beginFrame): a click then reaches the button's onClick in that same step. Each event
// sets Input::touching to touching(); a source with other ways to touch (the Space key)
// sets it again after the events, to touching() || theirs.
#pragma once

#include "engine/core/Handle.hpp"

#include <glm/vec2.hpp>

namespace ts {

class Button;
class SceneTree;

class UiPointer {
public:
    // Pixels, y down from the top-left corner (UiRect's layout space).
    UiPointer(SceneTree& world, glm::vec2 screenSize) : world_(world), screen_(screenSize) {}

    void setScreenSize(glm::vec2 size) { screen_ = size; }
    glm::vec2 screenSize() const { return screen_; }

    // The pointer went down / moved / went up at p. A down while a press is held first ends
    // that press without a click (a lost "up").
    void down(glm::vec2 p);
    void move(glm::vec2 p);
    void up(glm::vec2 p);
    // The press ends without a click (the window lost focus, the system took the touch).
    void cancel();

    // A press that started off the buttons is held.
    bool touching() const { return touching_; }
    // The topmost running, interactable button under p; null when none.
    Button* buttonAt(glm::vec2 p) const;

private:
    void release(bool overSameButton);

    SceneTree& world_;
    glm::vec2 screen_;
    Ref<Button> pressed_;
    bool touching_ = false;
};

} // namespace ts
