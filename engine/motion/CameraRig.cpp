/*
 * Eases each camera towards an anchor held at an offset from the followed character, and turns it
 * to a shared look point. onCreate makes the anchors and measures their first offsets;
 * onAfterFrame places the anchors and then the cameras. An offset is measured again when an anchor
 * is not where the rig left it, or when following resumes after ClearTargets. cameras[i] belongs
 * to anchors_[i], so the order of cameras must not change after creation.
 */
#include "engine/motion/CameraRig.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/SceneTree.hpp"
#include "engine/media/Camera.hpp"
#include "engine/services/KeyValueStore.hpp"

#include <cmath>

namespace ts {

void CameraRig::describe(Schema<CameraRig>& s) {
    s.field("target", &CameraRig::target)
        .field("cameras", &CameraRig::cameras)
        .field("anchorName", &CameraRig::anchorName)
        .field("characterIndexKey", &CameraRig::characterIndexKey)
        .field("characterIndex", &CameraRig::characterIndex)
        .field("smoothing", &CameraRig::smoothing)
        .field("turnWithTarget", &CameraRig::turnWithTarget)
        .field("lookOffset", &CameraRig::lookOffset)
        .op("ClearTargets", &CameraRig::ClearTargets);
}

void CameraRig::validate(Validation& v) const {
    if (smoothing < 0.f) v.error("smoothing", "must be 0 or more, is " + std::to_string(smoothing));
    if (anchorName.empty() && !cameras.empty()) v.error("anchorName", "the cameras' anchors need a name");
}

void CameraRig::onCreate() {
    instance = this;
    // Must come before followed(), since the first offsets are measured against the character this
    // index selects.
    if (!characterIndexKey.empty()) characterIndex = tree().service<KeyValueStore>().readInt(characterIndexKey, 0);
    SceneObject& from = followed();
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        SceneObject& a = tree().createObject(anchorName + std::to_string(i), &object());
        Anchor anchor;
        anchor.object = &a;
        // An empty camera entry still gets an anchor, which keeps the two lists in step.
        if (Camera* cam = cameras[i].get()) {
            a.transform().setPosition(cam->transform().position());
            a.transform().setRotation(cam->transform().rotation());
        }
        takeOffset(anchor, from);
        anchors_.push_back(anchor);
    }
}

SceneObject& CameraRig::followed() const {
    if (characterIndex >= 0 && std::size_t(characterIndex) < target.size())
        if (SceneObject* t = target[std::size_t(characterIndex)].get()) return *t;
    return object();
}

SceneObject* CameraRig::anchor(std::size_t i) const { return i < anchors_.size() ? anchors_[i].object.get() : nullptr; }

glm::quat CameraRig::axes(const SceneObject& who) const {
    if (!turnWithTarget) return glm::quat(1.f, 0.f, 0.f, 0.f);
    const glm::vec3 f = who.transform().forward();
    // A character facing straight up or down has no heading to take a yaw from, so world axes are
    // used.
    if (f.x * f.x + f.z * f.z < 1e-8f) return glm::quat(1.f, 0.f, 0.f, 0.f);
    // Forward is -Z: the yaw that turns -Z onto the flat forward.
    return glm::angleAxis(std::atan2(-f.x, -f.z), glm::vec3(0.f, 1.f, 0.f));
}

void CameraRig::takeOffset(Anchor& a, const SceneObject& from) {
    if (!a.object) return;
    // The inverse undoes the turn that onAfterFrame applies again. In world axes, a character at
    // (10, 0, 0) and an anchor at (10, 3, 5) give the offset (0, 3, 5).
    a.offset = glm::inverse(axes(from)) * (a.object->transform().position() - from.transform().position());
    a.placedLocal = a.object->transform().localPosition();
}

void CameraRig::takeOffsets(SceneObject& from) {
    for (Anchor& a : anchors_) takeOffset(a, from);
}

void CameraRig::onAfterFrame() {
    if (stopped_) {
        // Only ClearTargets leads here. A target list that is empty without it makes the rig
        // follow its own object.
        if (target.empty()) return;
        // Following again: anchors keep their place, now relative to the new character.
        stopped_ = false;
        takeOffsets(followed());
    }
    SceneObject& who = followed();
    const glm::vec3 at = who.transform().position();
    const glm::quat turn = axes(who);
    const float dt = tree().deltaTime();
    // Exponential easing does not depend on the frame rate: a dt of 0.02 with smoothing 0.2 closes
    // about 9.5% of the gap, the same as two steps of 0.01.
    const float ease = smoothing > 0.f ? 1.f - std::exp(-dt / smoothing) : 1.f;
    const glm::vec3 look = at + turn * lookOffset;
    // The first frame takes the point as it is, rather than easing in from the origin. After a
    // change of character the old point remains, so the view swings over gradually.
    looking_ = lookingSet_ ? glm::mix(looking_, look, ease) : look;
    lookingSet_ = true;
    for (std::size_t i = 0; i < anchors_.size(); ++i) {
        Anchor& a = anchors_[i];
        if (!a.object) continue;
        Transform& t = a.object->transform();
        // Anchors are children of the rig, so comparing local positions keeps a move of the rig
        // itself from counting as a move of the anchor.
        if (t.localPosition() != a.placedLocal) takeOffset(a, who);
        t.setPosition(at + turn * a.offset);
        a.placedLocal = t.localPosition();
        Camera* cam = i < cameras.size() ? cameras[i].get() : nullptr;
        if (!cam) continue;
        Transform& ct = cam->transform();
        ct.setPosition(glm::mix(ct.position(), t.position(), ease));
        // Done after the move, because the direction depends on the camera's new position.
        ct.lookAt(looking_);
    }
}

void CameraRig::ChangePlayerCamPosition(SceneObject* ttp) {
    Log::info("hello from camControl");
    SceneObject* found = tree().find(anchorName + "0");
    if (!found || !ttp) return;
    found->transform().setPosition(ttp->transform().position());
    // This turns only the anchor: cameras take its position, while their facing comes from lookAt.
    found->transform().setRotation(ttp->transform().rotation());
    Log::info("i have found the object");
    // Take the offset now, against where the character stands at this moment.
    for (Anchor& a : anchors_)
        if (a.object == found) takeOffset(a, followed());
}

void CameraRig::ClearTargets() {
    target.clear();
    // Clearing the list alone would make followed() fall back to the rig's own object and pull the
    // cameras there.
    stopped_ = true;
}

} // namespace ts
