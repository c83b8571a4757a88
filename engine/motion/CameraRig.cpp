#include "engine/motion/CameraRig.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/World.hpp"
#include "engine/media/Camera.hpp"
#include "engine/services/KeyValueStore.hpp"

#include <cmath>

namespace ts {

void CameraRig::describe(Schema<CameraRig>& s) {
    s.field("target", &CameraRig::target)
        .field("cameras", &CameraRig::cameras)
        .field("characterIndexKey", &CameraRig::characterIndexKey)
        .field("smoothing", &CameraRig::smoothing)
        .op("ClearTargets", &CameraRig::ClearTargets);
}

void CameraRig::validate(Validation& v) const {
    if (smoothing < 0.f) v.error("smoothing", "must be 0 or more, is " + std::to_string(smoothing));
}

void CameraRig::onCreate() {
    instance = this;
    const int saved = world().store().readInt(characterIndexKey, 0);
    if (characterIndex) *characterIndex = saved;
    const glm::vec3 from = followed().transform().position();
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        SceneObject& a = world().createObject("positionFollowPlayerCamera" + std::to_string(i), &object());
        Anchor anchor;
        anchor.object = &a;
        if (Camera* cam = cameras[i].get()) {
            a.transform().setPosition(cam->transform().position());
            a.transform().setRotation(cam->transform().rotation());
        }
        anchor.offset = a.transform().position() - from;
        anchor.placedLocal = a.transform().localPosition();
        anchors_.push_back(anchor);
    }
}

SceneObject& CameraRig::followed() const {
    const int index = characterIndex ? *characterIndex : 0;
    if (index >= 0 && std::size_t(index) < target.size())
        if (SceneObject* t = target[std::size_t(index)].get()) return *t;
    return object();
}

SceneObject* CameraRig::anchor(std::size_t i) const { return i < anchors_.size() ? anchors_[i].object.get() : nullptr; }

void CameraRig::takeOffsets(SceneObject& from) {
    const glm::vec3 at = from.transform().position();
    for (Anchor& a : anchors_) {
        if (!a.object) continue;
        a.offset = a.object->transform().position() - at;
        a.placedLocal = a.object->transform().localPosition();
    }
}

void CameraRig::onAfterFrame() {
    if (stopped_) {
        if (target.empty()) return;
        // Following again: anchors keep their place, now relative to the new character.
        stopped_ = false;
        takeOffsets(followed());
    }
    SceneObject& who = followed();
    const glm::vec3 at = who.transform().position();
    const float dt = world().deltaTime();
    const float ease = smoothing > 0.f ? 1.f - std::exp(-dt / smoothing) : 1.f;
    for (std::size_t i = 0; i < anchors_.size(); ++i) {
        Anchor& a = anchors_[i];
        if (!a.object) continue;
        Transform& t = a.object->transform();
        if (t.localPosition() != a.placedLocal) a.offset = t.position() - at;
        t.setPosition(at + a.offset);
        a.placedLocal = t.localPosition();
        Camera* cam = i < cameras.size() ? cameras[i].get() : nullptr;
        if (!cam) continue;
        Transform& ct = cam->transform();
        ct.setPosition(glm::mix(ct.position(), t.position(), ease));
        ct.lookAt(at);
    }
}

void CameraRig::ChangePlayerCamPosition(SceneObject* ttp) {
    Log::info("hello from camControl");
    SceneObject* found = world().find("positionFollowPlayerCamera0");
    if (!found || !ttp) return;
    found->transform().setPosition(ttp->transform().position());
    found->transform().setRotation(ttp->transform().rotation());
    Log::info("i have found the object");
    // Take the offset now, against where the character stands at this moment.
    for (Anchor& a : anchors_)
        if (a.object == found) {
            a.offset = found->transform().position() - followed().transform().position();
            a.placedLocal = found->transform().localPosition();
        }
}

void CameraRig::ClearTargets() {
    target.clear();
    stopped_ = true;
}

} // namespace ts
