/*
 * Turns a vibration request into rumble on one opened device, or into a camera shake when no
 * device takes it. open() looks for a haptic device first and a game controller second, and
 * deviceAdded() can fill the gap later while neither is held. vibrate() then tries what is held
 * and falls through to the shake.
 */
#include "engine/platform/sdl/SdlHaptics.hpp"

#include "engine/core/Log.hpp"

#include <SDL.h>

namespace ts {

SdlHaptics::~SdlHaptics() { close(); }

void SdlHaptics::open() {
    if (!started_) started_ = SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) == 0;
    if (!started_) {
        Log::infof("vibration: no haptic support (", SDL_GetError(), "); the camera shakes instead");
        return;
    }
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        // Opening is not enough: a device is kept only once its rumble is initialised, and one
        // that fails is closed before the next is tried.
        if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
            haptic_ = h;
        else if (h)
            SDL_HapticClose(h);
    }
    for (int i = 0; i < SDL_NumJoysticks() && !haptic_ && !controller_; ++i) deviceAdded(i);
    if (haptic_)
        Log::infof("vibration: haptic device ", SDL_HapticName(SDL_HapticIndex(haptic_)));
    else if (!controller_)
        Log::info("vibration: no device can rumble; the camera shakes instead");
}

void SdlHaptics::deviceAdded(int joystickIndex) {
    if (!started_ || haptic_ || controller_ || !SDL_IsGameController(joystickIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(joystickIndex);
    if (!c) return;
    if (SDL_GameControllerHasRumble(c) == SDL_TRUE) {
        controller_ = c;
        Log::infof("vibration: controller ", SDL_GameControllerName(c));
    } else {
        SDL_GameControllerClose(c);
    }
}

void SdlHaptics::vibrate(int milliseconds, double now) {
    if (milliseconds <= 0) return;
    const auto ms = Uint32(milliseconds);
    // A rumble that fails at play time falls through too, so a request is still felt as a shake.
    // 0xC000 of 0xFFFF is about 0.75, the same strength as the haptic call.
    if (haptic_ && SDL_HapticRumblePlay(haptic_, 0.75f, ms) == 0) return;
    if (controller_ && SDL_GameControllerRumble(controller_, 0xC000, 0xC000, ms) == 0) return;
    shake_.start(milliseconds, now);
}

void SdlHaptics::close() {
    // Devices are closed before their subsystems quit.
    if (haptic_) SDL_HapticClose(haptic_);
    if (controller_) SDL_GameControllerClose(controller_);
    haptic_ = nullptr;
    controller_ = nullptr;
    if (started_) SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER);
    started_ = false;
}

} // namespace ts
