// Transform: where a scene object stands, relative to its parent.
//
// Coordinates are right-handed with +Y up; an object's forward is -Z, its right +X.
// Euler angles are degrees, applied as yaw about Y, then pitch about X, then roll about Z
// (rotation = Ry * Rx * Rz), and read back normalised to 0 <= angle < 360.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ts {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}

    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    // Every setter tells the world that something moved (World::transformEpoch).
    void setLocalPosition(const glm::vec3& p) {
        localPosition_ = p;
        touched();
    }
    void setLocalRotation(const glm::quat& q) {
        localRotation_ = glm::normalize(q);
        touched();
    }
    void setLocalScale(const glm::vec3& s) {
        localScale_ = s;
        touched();
    }
    glm::vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
    void setLocalEulerAngles(const glm::vec3& degrees) {
        localRotation_ = quatFromEuler(degrees);
        touched();
    }

    // World space: kept from the last call and made again, through the parents, only after this
    // transform or one of its parents changed (or it moved to another parent).
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    glm::vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setPosition(const glm::vec3& world);
    void setRotation(const glm::quat& world);
    void setEulerAngles(const glm::vec3& degrees) { setRotation(quatFromEuler(degrees)); }

    glm::mat4 localMatrix() const;
    glm::mat4 worldMatrix() const;
    glm::vec3 transformPoint(const glm::vec3& local) const;
    glm::vec3 transformDirection(const glm::vec3& local) const;

    glm::vec3 forward() const { return transformDirection({0.f, 0.f, -1.f}); }
    glm::vec3 right() const { return transformDirection({1.f, 0.f, 0.f}); }
    glm::vec3 up() const { return transformDirection({0.f, 1.f, 0.f}); }

    void translate(const glm::vec3& worldDelta) { setPosition(position() + worldDelta); }
    // Turns about a local axis by degrees.
    void rotateLocal(const glm::vec3& axis, float degrees);
    // Turns so that forward points at the world point (keeps +Y up where it can).
    void lookAt(const glm::vec3& worldTarget);

    static glm::quat quatFromEuler(const glm::vec3& degrees);
    static glm::vec3 eulerFromQuat(const glm::quat& q);

    // The world pose must be made again: this transform and all below it. SceneObject calls it
    // when the object changes parent.
    void invalidateWorld();

private:
    const Transform* parentTransform() const;
    void touched();
    void updateWorld() const;

    SceneObject& owner_;
    glm::vec3 localPosition_{0.f};
    glm::quat localRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 localScale_{1.f};
    // The world pose as last made. When stale, so is every transform below (a child's is made
    // from its parent's), which lets invalidateWorld stop at a stale child.
    mutable glm::mat4 worldMatrix_{1.f};
    mutable glm::vec3 worldPosition_{0.f};
    mutable glm::quat worldRotation_{1.f, 0.f, 0.f, 0.f};
    mutable glm::vec3 worldScale_{1.f};
    mutable bool worldStale_ = true;
};

} // namespace ts
