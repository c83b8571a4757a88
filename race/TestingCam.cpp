/*
 * Waits for the player's racer to enter, then takes over the rig's first camera. onTriggerEnter()
 * sets canMove and clears the rig's targets; from then on onAfterFrame() moves the camera a share
 * of the way to moveTowards each frame.
 */
#include "race/TestingCam.hpp"

#include "engine/core/Log.hpp"
#include "engine/media/Camera.hpp"
#include "engine/motion/CameraRig.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"

#include <cmath>

namespace ts {

void TestingCam::describe(Schema<TestingCam>& s) {
    s.field("camControl", &TestingCam::camControl)
        .field("player", &TestingCam::player)
        .field("mainCam", &TestingCam::mainCam)
        .field("moveTowards", &TestingCam::moveTowards)
        .field("transitionSpeed", &TestingCam::transitionSpeed)
        .field("canMove", &TestingCam::canMove);
}

void TestingCam::onFirstFrame() {
    // These replace whatever values the scene file gave the two fields.
    transitionSpeed = 0.5f;
    canMove = false;
}

void TestingCam::onAfterFrame() {
    Log::infof("transition speed is", transitionSpeed);
    if (!canMove || !camControl || !moveTowards || camControl->cameras.empty()) return;
    Camera* cam = camControl->cameras.front().get();
    if (!cam) return;
    // The rig's own easing, which it no longer applies once it follows nobody.
    const float smoothing = camControl->smoothing;
    // The share depends on elapsed time, so the pace is the same at any frame rate: smoothing 0.25
    // and a 0.05 s frame give 1 - exp(-0.2), about 0.18. Without smoothing the camera jumps
    // straight there.
    const float ease = smoothing > 0.f ? 1.f - std::exp(-world().deltaTime() / smoothing) : 1.f;
    Transform& t = cam->transform();
    const Transform& to = moveTowards->transform();
    t.setPosition(glm::mix(t.position(), to.position(), ease));
    t.setRotation(glm::slerp(t.rotation(), to.rotation(), ease));
}

void TestingCam::onTriggerEnter(Collider& other) {
    if (other.object().tag() != "Player") return;
    if (auto* box = object().getComponent<BoxCollider>()) box->setEnabled(false);
    canMove = true;
    if (CameraRig* rig = camControl ? camControl.get() : CameraRig::instance.get()) rig->ChangePlayerCamPosition(moveTowards.get());
    if (camControl) camControl->ClearTargets();
    Log::info("Hello world");
}

} // namespace ts
