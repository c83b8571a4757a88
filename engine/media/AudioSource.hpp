// AudioSource: a component that plays sounds: its own clip (play / stop, looping or not) and
// any number of one-shots over it.
//
// The clip is named by string from AudioClipLibrary; a scene naming an unknown clip does not
// load. `clip` and `loop` take effect at the next play(); `volume` at once. Sounds start only
// while the component runs (enabled, on an active object); it goes silent when it stops
// running, and playOnCreate plays it the first time it runs (onCreate), not on later enables.
// Scene operations: "Play", "Stop".
#pragma once

#include "engine/core/Component.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace ts {

class AudioMixer;
class Validation;
template <class T> class Schema;

class AudioSource : public Component {
public:
    static void describe(Schema<AudioSource>& s);
    void validate(Validation& v) const;

    const std::string& clip() const { return clip_; }
    void setClip(std::string name) { clip_ = std::move(name); }
    float volume() const { return volume_; }
    // Clamped to 0..1.
    void setVolume(float volume);
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    bool playOnCreate() const { return playOnCreate_; }
    void setPlayOnCreate(bool play) { playOnCreate_ = play; }

    // The clip from its start, replacing it if it was playing (one-shots go on). Logged and
    // ignored when the clip is unknown or the component is not running.
    void play();
    // Silences the clip and every one-shot of this source.
    void stop();
    // The named clip once over whatever plays, at volume x volumeScale; never loops.
    void playOneShot(std::string_view clipName, float volumeScale = 1.f);

    // True while the clip started by play() sounds (one-shots do not count).
    bool isPlaying() const;
    // Name of the clip started by play() while it sounds, else empty.
    std::string playingClip() const;
    // Seconds into the clip started by play(); 0 when it does not sound.
    double playbackPosition() const;
    // One-shots of this source that still sound.
    int playingOneShots() const;

    void onCreate() override;
    void onDisable() override;

private:
    AudioMixer* mixer() const;
    bool canStart(std::string_view clipName, const char* what) const;

    std::string clip_;
    float volume_ = 1.f;
    bool loop_ = false;
    bool playOnCreate_ = false;
    std::uint32_t voice_ = 0;  // of the clip started by play(); 0 when none
};

} // namespace ts
