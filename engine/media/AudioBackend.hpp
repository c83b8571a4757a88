// AudioBackend: what the sound device is told, one voice (one sound of one source) at a time.
//
// The window's backend implements it; headless runs have none and the mixer keeps the same
// state without it. The mixer calls it from the main thread, inside the frame (or from the
// call that started or stopped the sound). Voice ids are never reused within a mixer.
#pragma once

namespace ts {

struct AudioVoice;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Starts the voice's clip from its start (or from voice.position when a backend is set
    // while sounds already play), looping or not, at voice.volume.
    virtual void play(const AudioVoice& voice) = 0;
    // The voice ended: stopped, its source went away, or a non-looping clip ran out.
    virtual void stop(const AudioVoice& voice) = 0;
    // voice.volume changed (the source's volume, or the mixer's).
    virtual void setVolume(const AudioVoice& voice) = 0;
};

} // namespace ts
