// Collider: the base of the shapes a scene object collides with (BoxCollider, SphereCollider,
// CapsuleCollider).
//
// A running collider is in its world's CollisionWorld: it joins in onEnable and leaves in
// onDisable, so disabling it, deactivating its object or destroying either takes it out. The
// trigger exits it still owes are sent from inside that onDisable (see CollisionWorld.hpp).
// Its shape follows the object's world transform, scale included, at every physics step and
// before every ray query. A collider counts in pairs only when it or the other one belongs to
// a PhysicsBody (on its object or an ancestor).
// Subclasses give their shape in local space through localShape(); onEnable and onDisable
// are final so that no subclass can forget to join or leave.
#pragma once

#include "engine/core/Component.hpp"

#include <cstdint>
#include <glm/glm.hpp>

namespace ts {

class CollisionWorld;
class PhysicsBody;
template <class T> class Schema;
namespace detail {
struct ColliderEntry;
}

enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule };

// A collider's shape in its object's local space, before the object's scale.
struct ColliderShape {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 center{0.f};
    glm::vec3 size{1.f};  // box: edge lengths; sphere: {radius, 0, 0}; capsule: {radius, height, 0}
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    ~Collider() override;

    // A trigger reports enter, stay and exit and never counts as solid: rays pass through it
    // unless asked otherwise. A solid collider reports onCollision when it starts to touch.
    bool isTrigger = false;

    virtual ColliderShape localShape() const = 0;

    // The running body this collider moves with (on its object or the nearest ancestor), or
    // null for a static collider.
    PhysicsBody* body() const;
    // True while the collider is in the collision world (between its onEnable and onDisable).
    bool inWorld() const { return entry_ != nullptr; }

    void onEnable() final;
    void onDisable() final;

protected:
    // The base field, first in every collider's schema.
    template <class T> static void describeCollider(Schema<T>& s) { s.template field<bool>("isTrigger", &Collider::isTrigger); }

private:
    friend class CollisionWorld;

    CollisionWorld* joined_ = nullptr;
    detail::ColliderEntry* entry_ = nullptr;
};

} // namespace ts
