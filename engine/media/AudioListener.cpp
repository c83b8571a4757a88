/*
 * Joins the world's mixer on enable, making the mixer if need be; disabling copes with there being
 * none.
 */
#include "engine/media/AudioListener.hpp"

#include "engine/core/SceneTree.hpp"
#include "engine/media/AudioMixer.hpp"

namespace ts {

void AudioListener::onEnable() { tree().system<AudioMixer>().addListener(*this); }

void AudioListener::onDisable() {
    if (AudioMixer* m = tree().findSystem<AudioMixer>()) m->removeListener(*this);
}

} // namespace ts
