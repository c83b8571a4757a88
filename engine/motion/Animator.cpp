/*
 * Plays a controller's clips by adding offsets to the transforms of the animator's object and the
 * named parts below it. resolve binds the controller and its parts when the name changes, and
 * setBool and onFrame go through it before they touch flags or parts. A flag change picks the
 * clip; onFrame then advances the time, computes the pose, blends it with the one held at the
 * change, and applyPose swaps the old offset for the new. The const queries do not resolve: until
 * that has happened they answer as if no flag were set.
 */
#include "engine/motion/Animator.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/SceneTree.hpp"

#include <algorithm>

namespace ts {
namespace {

// Depth-first and first match wins: a match deep under the first child is found before a direct
// second child. The starting object itself is not tested.
SceneObject* findBelow(SceneObject& o, std::string_view name) {
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        SceneObject* c = o.child(i);
        if (c->name() == name) return c;
        if (SceneObject* hit = findBelow(*c, name)) return hit;
    }
    return nullptr;
}

// currentClip returns a reference, so its answer for no controller must outlive the call.
const std::string kNoClip;

} // namespace

void Animator::describe(Schema<Animator>& s) {
    s.field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("slideOffset", &Animator::slideOffset);
}

void Animator::validate(Validation& v) const {
    const AnimatorController* c = AnimatorController::find(controller);
    if (!c) {
        std::string known;
        for (const auto& n : AnimatorController::names()) known += (known.empty() ? "" : ", ") + n;
        v.error("controller", "no controller named '" + controller + "' (known: " + known + ")");
    }
    if (c && c->slides && slideOffset == glm::vec3(0.f))
        v.error("slideOffset", "a " + controller + " needs the offset it slides by");
}

bool Animator::resolve() {
    if (upToDate()) return ctrl_ != nullptr;
    // Marked before the lookup, so an unknown name is looked up and logged once rather than on
    // each frame. A controller added later under that name is picked up only after the field has
    // changed.
    resolved_ = true;
    resolvedName_ = controller;
    ctrl_ = AnimatorController::find(controller);
    // Take back the old controller's offsets, so the new one starts from the bare figure.
    for (Part& p : parts_) {
        if (!p.object) continue;
        Transform& t = p.object->transform();
        t.setLocalPosition(t.localPosition() - p.applied.position);
        // The offset is taken back only if the rotation is still the one applyPose left; otherwise
        // another writer has already replaced it.
        if (t.localRotation() == p.written) t.setLocalRotation(t.localRotation() * glm::inverse(p.applied.rotation));
    }
    parts_.clear();
    flags_ = 0;
    clip_ = 0;
    time_ = 0.0;
    blend_ = 1.f;
    if (!ctrl_) {
        Log::warningf(object().path(), ": Animator has no controller named '", controller, "'");
        return false;
    }
    clip_ = ctrl_->choose(0);
    for (const auto& name : ctrl_->parts) {
        Part p;
        p.object = name.empty() ? &object() : findBelow(object(), name);
        if (p.object) p.written = p.object->transform().localRotation();
        // A part that was not found still gets an entry, because parts_, the pose arrays and the
        // controller's parts share one index.
        parts_.push_back(p);
    }
    return true;
}

const AnimatorController* Animator::current() const {
    return upToDate() ? ctrl_ : AnimatorController::find(controller);
}

int Animator::flagIndex(const AnimatorController* c, std::string_view flag) const {
    const int i = c ? c->flagIndex(flag) : -1;
    if (i >= 0) return i;
    if (std::find(warned_.begin(), warned_.end(), flag) == warned_.end()) {
        warned_.emplace_back(flag);
        Log::warningf(object().path(), ": Animator flag '", flag, "' is not in controller '", controller, "'; ignored");
    }
    return -1;
}

void Animator::setBool(std::string_view flag, bool value) {
    const int i = flagIndex(resolve() ? ctrl_ : nullptr, flag);
    if (i < 0) return;
    // The flag at index 2 is bit 4: setting it turns flags_ 1 into 5, clearing it gives 1 again.
    // The index must stay below 32, the width of flags_.
    if (value) flags_ |= 1u << i;
    else flags_ &= ~(1u << i);
    chooseClip();
}

bool Animator::getBool(std::string_view flag) const {
    const int i = flagIndex(current(), flag);
    // Until the new controller is resolved, flags_ still holds bits numbered for the old one, so
    // the answer is false.
    return i >= 0 && upToDate() && (flags_ & (1u << i)) != 0;
}

const std::string& Animator::currentClip() const {
    const AnimatorController* c = current();
    if (!c) return kNoClip;
    return c->clips[std::size_t(upToDate() ? clip_ : c->choose(0))].name;
}

void Animator::chooseClip() {
    const int next = ctrl_->choose(flags_);
    // A flag change that leads to the same clip lets it run on instead of restarting it.
    if (next == clip_) return;
    clip_ = next;
    time_ = 0.0;
    // Blend from the pose in place now, wherever the old clip or blend had got to.
    from_.resize(parts_.size());
    for (std::size_t i = 0; i < parts_.size(); ++i) from_[i] = parts_[i].applied;
    // Starting at 1 for a zero blend time also keeps onFrame from dividing by zero.
    blend_ = ctrl_->blendSeconds > 0.f ? 0.f : 1.f;
}

void Animator::onFrame() {
    if (!resolve()) return;
    const float dt = tree().deltaTime() * std::max(speed, 0.f);
    time_ += dt;
    // dt already includes speed, so the blend runs faster with it: at speed 2, a blendSeconds of
    // 0.5 is over in 0.25 seconds of game time.
    if (blend_ < 1.f) blend_ = std::min(1.f, blend_ + dt / ctrl_->blendSeconds);

    // Reset to no offset, so a part the clip does not write returns to its bare placement.
    pose_.assign(parts_.size(), PartPose{});
    ctrl_->clips[std::size_t(clip_)].pose(*this, time_, pose_.data());
    if (blend_ < 1.f && from_.size() == pose_.size()) {
        // Smoothstep easing, slow at both ends: blend_ 0.25 gives a weight of about 0.16, and 0.5
        // gives 0.5.
        const float w = blend_ * blend_ * (3.f - 2.f * blend_);
        for (std::size_t i = 0; i < pose_.size(); ++i) {
            pose_[i].position = glm::mix(from_[i].position, pose_[i].position, w);
            pose_[i].rotation = glm::slerp(from_[i].rotation, pose_[i].rotation, w);
        }
    }
    applyPose();
}

void Animator::applyPose() {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        Part& p = parts_[i];
        if (!p.object) continue;
        Transform& t = p.object->transform();
        const PartPose& next = pose_[i];
        // Keeps what others did to the position. With an old offset of 1 and a mover that has
        // brought x to 6, a new offset of 2 gives 6 - 1 + 2 = 7.
        t.setLocalPosition(t.localPosition() - p.applied.position + next.position);
        // A rotation someone else set since last frame no longer holds our old offset.
        glm::quat base = t.localRotation();
        // The offset was multiplied on the right, so its inverse must go on the right too.
        if (base == p.written) base = base * glm::inverse(p.applied.rotation);
        t.setLocalRotation(base * next.rotation);
        // Read back from the transform, since the comparison on the next frame is exact.
        p.written = t.localRotation();
        p.applied = next;
    }
}

} // namespace ts
