// SdlAudio: the sound device, through SDL's audio. The world's AudioMixer tells it every voice
// (AudioMixer::setBackend); it hands them to an AudioOutput, which the device's own thread
// asks for each block of float stereo samples at 44100 Hz (SDL converts for the hardware).
//
// Samples are looked up on the main thread before the device's lock is taken, so making a
// clip (music is made on first use, or in the background once the device is open) never stalls
// the sound. When no sound device opens, it plays to SDL's "dummy" driver instead, with one
// log line; when not even that opens, every call does nothing. Sound never stops the game.
// Main thread only; open() after the video is up.
#pragma once

#include "engine/media/AudioBackend.hpp"
#include "engine/media/AudioOutput.hpp"

#include <cstdint>
#include <string>

namespace ts {

class SdlAudio : public AudioBackend {
public:
    SdlAudio() = default;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the device, or the dummy driver; false only when neither opens. From then on, clips
    // that are made on first use are made in the background.
    bool open();
    bool isOpen() const { return device_ != 0; }
    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy"...); empty when closed.
    const std::string& driver() const { return driver_; }

    void play(const AudioVoice& voice) override;
    void stop(const AudioVoice& voice) override;
    void setVolume(const AudioVoice& voice) override;

    // What the device is doing with a voice: still sounding, and at what volume (0..1).
    bool sounding(std::uint32_t voiceId) const;
    float volumeOf(std::uint32_t voiceId) const;
    std::size_t soundingCount() const;

private:
    static void fill(void* self, std::uint8_t* stream, int bytes);

    std::uint32_t device_ = 0;  // SDL_AudioDeviceID; 0 when closed
    bool started_ = false;      // SDL's audio subsystem
    std::string driver_;
    AudioOutput output_;  // read by the device's thread under its lock
};

} // namespace ts
