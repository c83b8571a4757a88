/*
 * Plays clips by asking the world's AudioMixer for voices; the source itself keeps only its
 * settings and the id of the voice that play() started. Both ways of starting a sound pass
 * canStart() first. The questions about the clip look that id up in the mixer, since a voice can
 * end there without the source being told.
 */
#include "engine/media/AudioSource.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/SceneTree.hpp"
#include "engine/media/AudioClipLibrary.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/scene/Schema.hpp"

#include <algorithm>

namespace ts {

void AudioSource::describe(Schema<AudioSource>& s) {
    s.field("clip", &AudioSource::clip_)
        .field("volume", &AudioSource::volume_)
        .field("loop", &AudioSource::loop_)
        .field("playOnCreate", &AudioSource::playOnCreate_)
        .op("Play", &AudioSource::play)
        .op("Stop", &AudioSource::stop);
}

void AudioSource::validate(Validation& v) const {
    // An empty clip is a source that only plays one-shots.
    if (!clip_.empty() && !AudioClipLibrary::global().has(clip_)) v.error("clip", "no audio clip is named \"" + clip_ + "\"");
    // The negated range test also rejects NaN.
    if (!(volume_ >= 0.f && volume_ <= 1.f)) v.error("volume", "must be within 0..1, is " + std::to_string(volume_));
}

void AudioSource::setVolume(float volume) {
    volume_ = volume > 0.f ? std::min(volume, 1.f) : 0.f;
    if (AudioMixer* m = mixer()) m->refreshVolumes(*this);
}

// May be null, so the callers check it; play() and playOneShot() fetch the mixer through system()
// instead.
AudioMixer* AudioSource::mixer() const { return tree().findSystem<AudioMixer>(); }

// Passing this check is what lets play() and playOneShot() dereference the library's find()
// directly. `what` is the calling method's name, for the log.
bool AudioSource::canStart(std::string_view clipName, const char* what) const {
    if (!activeAndEnabled()) {
        Log::infof(object().path(), ": AudioSource.", what, " ignored, the source is not running");
        return false;
    }
    if (!AudioClipLibrary::global().has(clipName)) {
        Log::warningf(object().path(), ": AudioSource.", what, ": no audio clip is named \"", clipName, "\"");
        return false;
    }
    return true;
}

void AudioSource::play() {
    if (!canStart(clip_, "play")) return;
    AudioMixer& m = tree().system<AudioMixer>();
    // Stops by id, which leaves the one-shots alone. The id may belong to a voice that has already
    // ended.
    if (voice_) m.stop(voice_);
    voice_ = m.start(*this, *AudioClipLibrary::global().find(clip_), loop_, false, 1.f);
}

void AudioSource::stop() {
    voice_ = 0;
    if (AudioMixer* m = mixer()) m->stopAll(*this);
}

void AudioSource::playOneShot(std::string_view clipName, float volumeScale) {
    if (!canStart(clipName, "playOneShot")) return;
    // Negative and NaN scales become 0, but there is no upper bound: a scale of 2 on a source at
    // volume 0.4 asks for 0.8.
    const float scale = volumeScale > 0.f ? volumeScale : 0.f;
    tree().system<AudioMixer>().start(*this, *AudioClipLibrary::global().find(clipName), false, true, scale);
}

// A nonzero voice_ is not enough: it stays set after the clip runs out, so the mixer has to
// confirm that the voice still exists.
bool AudioSource::isPlaying() const {
    const AudioMixer* m = voice_ ? mixer() : nullptr;
    return m && m->voice(voice_);
}

std::string AudioSource::playingClip() const {
    const AudioMixer* m = voice_ ? mixer() : nullptr;
    const AudioVoice* v = m ? m->voice(voice_) : nullptr;
    return v ? v->clip : std::string();
}

double AudioSource::playbackPosition() const {
    const AudioMixer* m = voice_ ? mixer() : nullptr;
    const AudioVoice* v = m ? m->voice(voice_) : nullptr;
    return v ? v->positionSeconds() : 0.0;
}

int AudioSource::playingOneShots() const {
    const AudioMixer* m = mixer();
    if (!m) return 0;
    int n = 0;
    // oneShot is a bool and adds 0 or 1.
    for (const AudioVoice* v : m->voicesOf(*this)) n += v->oneShot;
    return n;
}

void AudioSource::onCreate() {
    if (playOnCreate_) play();
}

void AudioSource::onDisable() { stop(); }

} // namespace ts
