#include "race/Pendulum.hpp"

#include "engine/core/Clock.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"

#include <cmath>

namespace ts {

void Pendulum::describe(Schema<Pendulum>& s) {
    s.field("maxAngle", &Pendulum::maxAngle)
        .field("miniangle", &Pendulum::miniangle)
        .field("speed", &Pendulum::speed)
        .field("startTimer", &Pendulum::startTimer)
        .op("ResetTimer", &Pendulum::ResetTimer);
}

glm::quat Pendulum::PendulumRotation(float angle) const {
    const glm::vec3 e = transform().eulerAngles();  // each 0..360
    float z = e.z + angle;
    if (z > 180.f)
        z -= 360.f;
    else if (z < -180.f)
        z += 360.f;
    return Transform::quatFromEuler({e.x, e.y, z});
}

void Pendulum::onFirstFrame() {
    startAngle = PendulumRotation(maxAngle);
    endAngle = PendulumRotation(-miniangle);
}

void Pendulum::onPhysicsStep() {
    startTimer += float(Clock::toSeconds(World::kPhysicsStep));
    const float t = (std::sin(speed * startTimer + 3.14159265f / 2.f) + 1.f) * 0.5f;
    // Normalised linear blend through the rest rotation, not the shorter way round: the ends lie
    // maxAngle + miniangle apart, half a turn or more for a wide swing (the defaults make exactly
    // half a turn, where the shorter way is down to rounding) and then the shorter way goes over
    // the top. The rest is maxAngle back from startAngle; both ends take the sign nearest to it.
    const glm::quat rest = startAngle * Transform::quatFromEuler({0.f, 0.f, -maxAngle});
    const glm::quat from = glm::dot(rest, startAngle) < 0.f ? -startAngle : startAngle;
    const glm::quat to = glm::dot(rest, endAngle) < 0.f ? -endAngle : endAngle;
    transform().setRotation(glm::normalize(from * (1.f - t) + to * t));
}

void Pendulum::ResetTimer() { startTimer = 0.f; }

} // namespace ts
