// TestingCam: a one-shot trigger that, when the player's racer (tag "Player") passes, puts the
// follow camera's anchor at moveTowards and clears camControl's follow targets, then switches
// its own box collider off. From then on the rig's first camera eases to that fixed pose (the
// rig holds its cameras still once it follows nobody) and stays there.
//
// Needs a box collider on its object as the trigger, camControl and moveTowards set.
#pragma once

#include "engine/core/Component.hpp"

namespace ts {

class CameraRig;
template <class T> class Schema;

class TestingCam : public Component {
public:
    Ref<CameraRig> camControl;
    Ref<SceneObject> player;   // not read
    Ref<SceneObject> mainCam;  // not read
    Ref<SceneObject> moveTowards;
    float transitionSpeed = 0.5f;
    bool canMove = false;      // true once it fired

    static void describe(Schema<TestingCam>& s);
    void onFirstFrame() override;
    void onAfterFrame() override;
    void onTriggerEnter(Collider& other) override;
};

} // namespace ts
