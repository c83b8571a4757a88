#include "engine/platform/sdl/CameraShake.hpp"

#include <algorithm>
#include <cmath>

namespace ts {

void CameraShake::start(int milliseconds, double now) {
    if (milliseconds <= 0) return;
    if (!active(now)) begin_ = now;
    end_ = std::max(end_, now + milliseconds / 1000.0);
}

glm::vec3 CameraShake::offset(double now) const {
    if (!active(now) || now < begin_) return glm::vec3(0.f);
    const double t = now - begin_;
    const float fade = float((end_ - now) / std::max(end_ - begin_, 1e-6));
    // Unrelated frequencies per axis, so it reads as a rattle and not a circle.
    return kAmplitude * std::min(fade * 2.f, 1.f) *
           glm::vec3(float(std::sin(t * 97.0)), float(std::sin(t * 131.0 + 1.3)), 0.5f * float(std::sin(t * 71.0 + 2.1)));
}

} // namespace ts
