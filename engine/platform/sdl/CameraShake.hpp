// CameraShake: the stand-in for vibration on devices that cannot rumble; the view is pushed a
// few centimetres this way and that for the requested time, easing out towards its end.
// Times are the unscaled game clock in seconds, so a paused game still shakes.
#pragma once

#include <glm/vec3.hpp>

namespace ts {

class CameraShake {
public:
    static constexpr float kAmplitude = 0.06f;  // world units at the start of a shake

    // A request while one runs lasts until the later of the two ends.
    void start(int milliseconds, double now);
    // The view's offset at `now`: zero outside a shake, at most kAmplitude on each axis.
    glm::vec3 offset(double now) const;
    bool active(double now) const { return now < end_; }

private:
    double begin_ = 0.0;
    double end_ = 0.0;
};

} // namespace ts
