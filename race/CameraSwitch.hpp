// CameraSwitch: a one-shot trigger that, when the player's racer (tag "Player") passes, moves
// the follow camera's anchor to this stretch's position for the chosen character,
// changePosition[GameConstant::playerIndex], and switches its own box collider off for the
// rest of the race. Anything else passing changes nothing.
//
// Needs a box collider on its object as the trigger, and the camera rig (CameraRig::instance).
#pragma once

#include "engine/core/Component.hpp"

#include <vector>

namespace ts {

template <class T> class Schema;

class CameraSwitch : public Component {
public:
    std::vector<Ref<SceneObject>> changePosition;  // one per character

    static void describe(Schema<CameraSwitch>& s);
    void onFirstFrame() override;
    void onTriggerEnter(Collider& other) override;
};

} // namespace ts
