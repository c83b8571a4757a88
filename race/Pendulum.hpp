// Pendulum: swings its object back and forth about its forward (z) axis, maxAngle degrees one
// way and miniangle the other from the rest rotation, once per physics step. A prop with a
// collider and the tag "Hurdle" becomes a swinging hurdle.
#pragma once

#include "engine/core/Component.hpp"

#include <glm/gtc/quaternion.hpp>

namespace ts {

template <class T> class Schema;

class Pendulum : public Component {
public:
    float maxAngle = 90.f;
    float miniangle = 90.f;
    float speed = 2.f;       // radians of phase per second: a full swing takes 2 pi / speed
    float startTimer = 2.f;  // the swing clock, seconds
    glm::quat startAngle{1.f, 0.f, 0.f, 0.f};
    glm::quat endAngle{1.f, 0.f, 0.f, 0.f};

    static void describe(Schema<Pendulum>& s);
    void onFirstFrame() override;
    void onPhysicsStep() override;

    // The object's world rotation turned by `angle` degrees about z, z kept within -180..180.
    glm::quat PendulumRotation(float angle) const;
    void ResetTimer();
};

} // namespace ts
