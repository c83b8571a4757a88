/*
 * Gives the renderer its view and projection matrices and finds the camera to draw from. The
 * search goes depth first through the world's roots, a parent before its children, and stops at
 * the first match.
 */
#include "engine/media/Camera.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/core/SceneTree.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace ts {
namespace {

Camera* firstMain(const SceneObject& o) {
    // An inactive or dying object ends the search for its whole subtree, so its children are not
    // visited.
    if (!o.activeInHierarchy() || o.markedForDestroy()) return nullptr;
    for (const auto& c : o.components())
        if (auto* cam = dynamic_cast<Camera*>(c.get()); cam && cam->isMain && cam->activeAndEnabled()) return cam;
    for (std::size_t i = 0; i < o.childCount(); ++i)
        if (Camera* hit = firstMain(*o.child(i))) return hit;
    return nullptr;
}

} // namespace

void Camera::describe(Schema<Camera>& s) {
    s.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("isMain", &Camera::isMain);
}

void Camera::validate(Validation& v) const {
    // These tests are negated so that NaN fails them too.
    if (!(fieldOfView > 0.f && fieldOfView < 180.f))
        v.error("fieldOfView", "must be between 0 and 180 degrees, is " + std::to_string(fieldOfView));
    if (!(nearClip > 0.f)) v.error("nearClip", "must be more than 0, is " + std::to_string(nearClip));
    if (!(farClip > nearClip)) v.error("farClip", "must be more than nearClip, is " + std::to_string(farClip));
}

glm::mat4 Camera::view() const {
    // The pose is built from rotation and position only, then inverted: an unrotated camera at (0,
    // 0, 5) sees the world's origin at (0, 0, -5), in front of it.
    glm::mat4 pose = glm::mat4_cast(transform().rotation());
    pose[3] = glm::vec4(transform().position(), 1.f);
    return glm::inverse(pose);
}

glm::mat4 Camera::projection(float aspect) const {
    // The field is in degrees, glm expects radians.
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

Camera* Camera::main(SceneTree& world) {
    for (const auto& r : world.roots())
        if (Camera* c = firstMain(*r)) return c;
    return nullptr;
}

} // namespace ts
