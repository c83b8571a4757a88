/*
 * Keeps an object's pose as local position, rotation and scale, and derives the world pose through
 * the parents only when it is asked for. Setters that take world values first convert them to the
 * parent's space, then touched() bumps the tree's change counter and marks this transform and
 * those below it stale. World getters go through updateWorld(), which refreshes stale ancestors
 * before itself.
 */
#include "engine/core/Transform.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/core/SceneTree.hpp"

#include <cmath>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/matrix_decompose.hpp>

namespace ts {
namespace {

float wrapDegrees(float d) {
    // fmod keeps the sign of d: -450 gives -90, which then becomes 270.
    float w = std::fmod(d, 360.f);
    if (w < 0.f) w += 360.f;
    // fmod can leave 360 - epsilon rounding to 360 exactly.
    if (w >= 360.f) w -= 360.f;
    return w;
}

} // namespace

void Transform::touched() {
    // Counted even when the cache is already stale, so a second set before any read still shows as
    // a change.
    owner_.tree().noteTransformChanged();
    invalidateWorld();
}

void Transform::invalidateWorld() {
    if (worldStale_) return;  // everything below is stale already
    worldStale_ = true;
    for (std::size_t i = 0, n = owner_.childCount(); i < n; ++i) owner_.child(i)->transform().invalidateWorld();
}

const Transform* Transform::parentTransform() const {
    const SceneObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

glm::mat4 Transform::localMatrix() const {
    glm::mat4 m = glm::mat4_cast(localRotation_);
    // Scaling the columns equals rotation * scale, so a point is scaled first, then turned, then
    // moved.
    m[0] *= localScale_.x;
    m[1] *= localScale_.y;
    m[2] *= localScale_.z;
    m[3] = glm::vec4(localPosition_, 1.f);
    return m;
}

// Each value is made by the same arithmetic as when it was computed on every call, so the
// cache changes no result.
void Transform::updateWorld() const {
    if (!worldStale_) return;
    if (const Transform* p = parentTransform()) {
        // The parent goes first and clears its flag before ours, so a fresh transform never sits
        // below a stale one; invalidateWorld() relies on that to stop early.
        p->updateWorld();
        worldMatrix_ = p->worldMatrix_ * localMatrix();
        worldPosition_ = glm::vec3(p->worldMatrix_ * glm::vec4(localPosition_, 1.f));
        worldRotation_ = glm::normalize(p->worldRotation_ * localRotation_);
        worldScale_ = p->worldScale_ * localScale_;
    } else {
        worldMatrix_ = localMatrix();
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    worldStale_ = false;
}

glm::mat4 Transform::worldMatrix() const {
    updateWorld();
    return worldMatrix_;
}

glm::vec3 Transform::position() const {
    updateWorld();
    return worldPosition_;
}

glm::quat Transform::rotation() const {
    updateWorld();
    return worldRotation_;
}

glm::vec3 Transform::lossyScale() const {
    updateWorld();
    return worldScale_;
}

void Transform::setPosition(const glm::vec3& world) {
    const Transform* p = parentTransform();
    localPosition_ = p ? glm::vec3(glm::inverse(p->worldMatrix()) * glm::vec4(world, 1.f)) : world;
    touched();
}

void Transform::setRotation(const glm::quat& world) {
    const Transform* p = parentTransform();
    localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * world : world);
    touched();
}

glm::vec3 Transform::transformPoint(const glm::vec3& local) const {
    updateWorld();
    return glm::vec3(worldMatrix_ * glm::vec4(local, 1.f));
}

glm::vec3 Transform::transformDirection(const glm::vec3& local) const {
    updateWorld();
    return worldRotation_ * local;
}

void Transform::rotateLocal(const glm::vec3& axis, float degrees) {
    // Multiplying on the right turns about the object's own axis. The axis may have any length but
    // zero, since it is normalised.
    localRotation_ = glm::normalize(localRotation_ * glm::angleAxis(glm::radians(degrees), glm::normalize(axis)));
    touched();
}

void Transform::lookAt(const glm::vec3& worldTarget) {
    glm::vec3 dir = worldTarget - position();
    // A target closer than 1e-6 units gives no usable direction, so the rotation stays as it was.
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    glm::vec3 up{0.f, 1.f, 0.f};
    // Within about 0.8 degrees of vertical, +Y can no longer settle the roll, so +Z stands in.
    if (std::abs(glm::dot(dir, up)) > 0.9999f) up = {0.f, 0.f, 1.f};
    setRotation(glm::quatLookAt(dir, up));
}

glm::quat Transform::quatFromEuler(const glm::vec3& degrees) {
    glm::mat4 m = glm::eulerAngleYXZ(glm::radians(degrees.y), glm::radians(degrees.x), glm::radians(degrees.z));
    return glm::normalize(glm::quat_cast(m));
}

glm::vec3 Transform::eulerFromQuat(const glm::quat& q) {
    float yaw = 0.f, pitch = 0.f, roll = 0.f;
    glm::extractEulerAngleYXZ(glm::mat4_cast(q), yaw, pitch, roll);
    // Reordered to x = pitch, y = yaw, z = roll, the layout quatFromEuler() takes.
    return {wrapDegrees(glm::degrees(pitch)), wrapDegrees(glm::degrees(yaw)), wrapDegrees(glm::degrees(roll))};
}

} // namespace ts
