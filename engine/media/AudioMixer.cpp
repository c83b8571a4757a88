/*
 * Keeps the voices sounding in one world and passes each start, stop and volume change on to a
 * backend, if one is set. The list is kept the same way without a backend, so one set later can be
 * handed what already plays. The end of each frame moves voices on, wraps loops, ends those that
 * ran out and then settles how far music is ducked. A voice stores its computed volume, so a
 * change to anything that goes into it must be followed by recomputing.
 */
#include "engine/media/AudioMixer.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/SceneTree.hpp"
#include "engine/media/AudioBackend.hpp"
#include "engine/media/AudioClip.hpp"
#include "engine/media/AudioListener.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/services/AppLifecycle.hpp"

#include <algorithm>

namespace ts {
namespace {

float clampUnit(float v) { return v > 0.f ? std::min(v, 1.f) : 0.f; }  // NaN reads as 0

} // namespace

double AudioVoice::positionSeconds() const { return Clock::toSeconds(position); }

// A mixer is made on first use, perhaps with the app already in the background, and would not have
// heard of that change.
AudioMixer::AudioMixer(SceneTree& world) : world_(world), silenced_(world.service<AppLifecycle>().inBackground()) {}

AudioMixer::~AudioMixer() {
    // The world frees its systems after the tree: only a backend still needs telling.
    if (backend_)
        for (const AudioVoice& v : voices_) backend_->stop(v);
}

void AudioMixer::setVolume(float volume) {
    volume_ = clampUnit(volume);
    for (AudioVoice& v : voices_) {
        v.volume = heardVolume(v);
        if (backend_) backend_->setVolume(v);
    }
}

void AudioMixer::appInBackground(bool inBackground) {
    silenced_ = inBackground;
    // The master volume stays as it was; the call is there to recompute every voice and tell the
    // backend.
    setVolume(volume_);
}

void AudioMixer::setBackend(AudioBackend* backend) {
    // Setting the same backend again must not restart its voices.
    if (backend_ == backend) return;
    if (backend_)
        for (const AudioVoice& v : voices_) backend_->stop(v);
    backend_ = backend;
    if (backend_)
        for (const AudioVoice& v : voices_) backend_->play(v);
}

AudioListener* AudioMixer::listener() const {
    // In the order they were added: a second listener takes over only while the first is not
    // running.
    for (const auto& l : listeners_)
        if (AudioListener* p = l.get(); p && p->activeAndEnabled()) return p;
    return nullptr;
}

const AudioVoice* AudioMixer::voice(std::uint32_t id) const {
    for (const AudioVoice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

std::vector<const AudioVoice*> AudioMixer::voicesOf(const AudioSource& source) const {
    std::vector<const AudioVoice*> out;
    for (const AudioVoice& v : voices_)
        if (v.source.get() == &source) out.push_back(&v);
    return out;
}

std::vector<AudioSource*> AudioMixer::playingSources() const {
    std::vector<AudioSource*> out;
    for (const AudioVoice& v : voices_)
        if (AudioSource* s = v.source.get(); s && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    return out;
}

float AudioMixer::heardVolume(const AudioVoice& v) const {
    const AudioSource* s = v.source.get();
    if (!s || silenced_) return 0.f;
    // The clamp comes before the master volume and the duck. A source at 0.75 with scale 2 gives
    // 1.5, cut to 1; with the master at 0.5 it is heard at 0.5, and music under a duck of 0.5 at
    // 0.25.
    return clampUnit(s->volume() * v.scale) * volume_ * (v.kind == AudioKind::Music ? duck_ : 1.f);
}

bool AudioMixer::jingleSounds() const {
    // A jingle at volume 0 does not count, so one that is muted or in the background leaves the
    // music alone.
    return std::any_of(voices_.begin(), voices_.end(),
                       [](const AudioVoice& v) { return v.kind == AudioKind::Jingle && v.volume > 0.f; });
}

void AudioMixer::setDuck(float duck) {
    // Called every frame while a jingle sounds; this keeps the backend from being told the same
    // volumes each time.
    if (duck == duck_) return;
    duck_ = duck;
    for (AudioVoice& v : voices_)
        if (v.kind == AudioKind::Music) {
            v.volume = heardVolume(v);
            if (backend_) backend_->setVolume(v);
        }
}

std::uint32_t AudioMixer::start(AudioSource& source, const AudioClip& clip, bool loop, bool oneShot, float scale) {
    AudioVoice v;
    v.id = nextId_++;
    v.source = &source;
    v.clip = clip.name;
    v.length = Clock::toUnits(clip.length);
    v.loop = loop;
    v.oneShot = oneShot;
    v.kind = clip.kind;
    v.scale = scale;
    // Takes in the current duck, so music started under a jingle begins ducked.
    v.volume = heardVolume(v);
    voices_.push_back(std::move(v));
    const std::uint32_t id = voices_.back().id;
    // Ducked before the jingle's first sample, so the two never sound at full together.
    if (clip.kind == AudioKind::Jingle && jingleSounds()) setDuck(kDuck);
    if (const AudioVoice* started = voice(id); backend_ && started) backend_->play(*started);
    return id;
}

// Voices after the index move down by one, so callers either return at once or walk the list from
// the back.
void AudioMixer::end(std::size_t index) {
    // Erase first: a backend may look at voices() while it is told.
    const AudioVoice v = std::move(voices_[index]);
    voices_.erase(voices_.begin() + std::ptrdiff_t(index));
    if (backend_) backend_->stop(v);
}

// An id that no voice has is ignored, so stopping a sound that already ran out does nothing.
void AudioMixer::stop(std::uint32_t id) {
    for (std::size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].id == id) return end(i);
}

void AudioMixer::stopAll(const AudioSource& source) {
    for (std::size_t i = voices_.size(); i-- > 0;)
        if (voices_[i].source.raw() == &source) end(i);
}

void AudioMixer::refreshVolumes(const AudioSource& source) {
    for (AudioVoice& v : voices_)
        if (v.source.get() == &source) {
            v.volume = heardVolume(v);
            if (backend_) backend_->setVolume(v);
        }
}

void AudioMixer::addListener(AudioListener& listener) {
    for (const auto& l : listeners_)
        if (l.get() == &listener) return;
    listeners_.emplace_back(&listener);
}

void AudioMixer::removeListener(const AudioListener& listener) {
    // Handles whose listener is gone are dropped along the way.
    std::erase_if(listeners_, [&](const Ref<AudioListener>& l) { return !l || l.get() == &listener; });
}

void AudioMixer::endOfFrame() {
    // Unscaled, so voices keep their pace when game time is slowed or paused.
    const std::int64_t dt = world_.clock().unscaledDeltaUnits();
    for (std::size_t i = voices_.size(); i-- > 0;) {
        // Refers into the list, so it must not be used once end(i) has erased the element.
        AudioVoice& v = voices_[i];
        if (!v.source) {  // freed without stopping (never expected, but never left sounding)
            end(i);
            continue;
        }
        v.position += dt;
        if (v.position < v.length) continue;
        // The remainder keeps a loop in step over any frame length: at length 100, position 90
        // plus 30 gives 120, which wraps to 20. A loop of length 0 is held at 0, as there is
        // nothing to divide by, and plays until stopped.
        if (v.loop && v.length > 0)
            v.position %= v.length;
        else if (v.loop)
            v.position = 0;
        else
            end(i);
    }
    // After the loop above, so a jingle that ended in this frame no longer holds the music down.
    // The release is linear: a frame a tenth as long as kDuckRelease closes a tenth of the gap
    // between kDuck and 1.
    if (jingleSounds())
        setDuck(kDuck);
    else if (duck_ < 1.f)
        setDuck(std::min(1.f, duck_ + float(Clock::toSeconds(dt) / kDuckRelease) * (1.f - kDuck)));
}

} // namespace ts
