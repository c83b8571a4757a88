// SdlHaptics: the backend of ts::Vibration. Rumbles a haptic device or a game controller when
// one can; otherwise shakes the camera for the requested time (read by the renderer through
// shakeOffset). Needs SDL's haptic and controller subsystems, which it starts itself and
// tolerates missing.
#pragma once

#include "engine/platform/sdl/CameraShake.hpp"

#include <glm/vec3.hpp>

struct _SDL_Haptic;
struct _SDL_GameController;

namespace ts {

class SdlHaptics {
public:
    SdlHaptics() = default;
    ~SdlHaptics();
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    // Opens the first device that can rumble; logs which way vibration will be felt.
    void open();
    // A controller plugged in while playing (SDL_CONTROLLERDEVICEADDED's index).
    void deviceAdded(int joystickIndex);
    void vibrate(int milliseconds, double now);
    glm::vec3 shakeOffset(double now) const { return shake_.offset(now); }
    bool rumbles() const { return haptic_ || controller_; }

private:
    void close();

    _SDL_Haptic* haptic_ = nullptr;
    _SDL_GameController* controller_ = nullptr;
    CameraShake shake_;
    bool started_ = false;
};

} // namespace ts
