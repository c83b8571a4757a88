// PhysicsBody: marks its object, with every collider on it and below it, as one moving body.
//
// There is no dynamics: the body goes where its object's transform goes (a path follower or a
// game component moves the transform; the colliders follow at the next physics step or ray
// query). Colliders only interact when at least one of the two belongs to a running body, and
// never two colliders of the same body. A collider belongs to the nearest running body on its
// object or its ancestors. Disabling a body makes its colliders static from the next physics
// step: their pairs with static colliders end there, with trigger exits at that step.
#pragma once

#include "engine/core/Component.hpp"

namespace ts {

class CollisionWorld;
template <class T> class Schema;

class PhysicsBody : public Component {
public:
    ~PhysicsBody() override;

    // Set by the game (the race's end turns it off); nothing here reads it, as nothing is
    // simulated.
    bool isKinematic = true;

    static void describe(Schema<PhysicsBody>& s);
    void onEnable() final;
    void onDisable() final;

private:
    CollisionWorld* joined_ = nullptr;
};

} // namespace ts
