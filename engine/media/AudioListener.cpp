/*
 * Registers the listener with the world's mixer while enabled; disabling never creates a mixer
 * just to unregister.
 */
#include "engine/media/AudioListener.hpp"

#include "engine/core/World.hpp"
#include "engine/media/AudioMixer.hpp"

namespace ts {

void AudioListener::onEnable() { world().system<AudioMixer>().addListener(*this); }

void AudioListener::onDisable() {
    if (AudioMixer* m = world().findSystem<AudioMixer>()) m->removeListener(*this);
}

} // namespace ts
