// AudioMixer: the world's sounds. Every playing sound is a voice: one source, one clip, a
// volume, looping or not, and a playback position.
//
// Positions advance at the end of each frame (step 8) by the frame's unscaled time: the
// device plays sound in real time, also while the game is paused at time scale 0. A sound
// started during a frame is advanced by that whole frame, so a 1 s clip started before or
// during frame 1 is heard through frame 60 and ends in step 8 of frame 60. A non-looping
// voice ends by itself there; a looping one wraps. Headless runs keep exactly this state;
// the window's AudioBackend is told every change as it happens.
//
// While a jingle sounds, music is ducked: its voices are heard at kDuck of their volume from
// the moment the jingle starts, and after the last jingle ends they come back to full over
// kDuckRelease seconds (of unscaled time, in step 8). The sources' own volumes never change.
//
// While the game is in the background (AppLifecycle) every voice is heard at 0, whatever the
// volume; on its return each is heard as the volume says again (the game's own mute, a
// paused race's for one, holds on).
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/core/WorldSystem.hpp"
#include "engine/media/AudioClip.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace ts {

class AudioBackend;
class AudioListener;
class AudioSource;
class SceneTree;

struct AudioVoice {
    std::uint32_t id = 0;
    Ref<AudioSource> source;
    std::string clip;
    std::int64_t length = 0;    // Clock units
    std::int64_t position = 0;  // Clock units into the clip
    bool loop = false;
    bool oneShot = false;       // from playOneShot: not the source's own clip
    AudioKind kind = AudioKind::Effect;  // the clip's
    float scale = 1.f;          // of the source's volume (one-shots)
    float volume = 0.f;         // heard: source volume x scale x mixer volume (x the duck, music)

    double positionSeconds() const;
};

class AudioMixer : public WorldSystem {
public:
    explicit AudioMixer(SceneTree& world);
    ~AudioMixer() override;

    static constexpr float kDuck = 0.3f;          // about -10 dB
    static constexpr double kDuckRelease = 0.6;   // seconds from ducked back to full

    float volume() const { return volume_; }
    // Clamped to 0..1; every voice follows at once.
    void setVolume(float volume);
    // Everything silent: the game is in the background.
    bool silenced() const { return silenced_; }
    // What music is heard at now, of its volume: 1, kDuck under a jingle, or on its way back.
    float musicDuck() const { return duck_; }

    // Not owned: it must outlive the mixer (the world) or be unset first. Null for none
    // (headless). Voices already playing are handed to a new backend.
    void setBackend(AudioBackend* backend);
    AudioBackend* backend() const { return backend_; }

    // The first running AudioListener (the ears of the scene); null when there is none.
    AudioListener* listener() const;

    // Voices in the order they started.
    const std::vector<AudioVoice>& voices() const { return voices_; }
    const AudioVoice* voice(std::uint32_t id) const;
    std::vector<const AudioVoice*> voicesOf(const AudioSource& source) const;
    // Sources with at least one voice, in the order of their first voice.
    std::vector<AudioSource*> playingSources() const;

    void endOfFrame() override;
    void appInBackground(bool inBackground) override;

private:
    friend class AudioSource;
    friend class AudioListener;

    std::uint32_t start(AudioSource& source, const AudioClip& clip, bool loop, bool oneShot, float scale);
    void stop(std::uint32_t id);
    void stopAll(const AudioSource& source);
    void refreshVolumes(const AudioSource& source);
    void addListener(AudioListener& listener);
    void removeListener(const AudioListener& listener);

    float heardVolume(const AudioVoice& v) const;
    void end(std::size_t index);
    bool jingleSounds() const;
    void setDuck(float duck);

    SceneTree& world_;
    float volume_ = 1.f;
    float duck_ = 1.f;
    bool silenced_ = false;
    AudioBackend* backend_ = nullptr;
    std::uint32_t nextId_ = 1;
    std::vector<AudioVoice> voices_;
    std::vector<Ref<AudioListener>> listeners_;
};

} // namespace ts
