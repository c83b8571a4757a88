// SdlAudio: the sound device, through SDL's audio. The world's AudioMixer tells it every voice
// (AudioMixer::setBackend); it hands them to an AudioOutput, which the device's own thread
// asks for each block of float stereo samples at 44100 Hz (SDL converts for the hardware).
//
// Samples are looked up on the main thread before the device's lock is taken, so making a
// clip (clips are made in the background once the device is open) never stalls the sound; a
// voice whose clip is still being made waits, and startMade() starts it where the mixer's
// voice has got to once it is, so no frame waits for music either. When no sound device opens, it plays to SDL's "dummy" driver instead, with one
// log line; when not even that opens, every call does nothing. Sound never stops the game.
// Finding out that there is no device can take a tenth of a second (the drivers' probes), so
// the window opens it on a thread of its own after its first frame (openInBackground) and
// plays through it from the frame that sees it open (finishOpening). Main thread only, but for
// that thread.
#pragma once

#include "engine/media/AudioBackend.hpp"
#include "engine/media/AudioOutput.hpp"

#include "engine/core/Log.hpp"

#include <cstdint>
#include <future>
#include <string>
#include <utility>
#include <vector>

namespace ts {

class AudioMixer;

class SdlAudio : public AudioBackend {
public:
    SdlAudio() = default;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the device, or the dummy driver; false only when neither opens. From then on, clips
    // that are made on first use are made in the background.
    bool open();
    // The same on a thread of its own (on this one where no thread starts); nothing plays
    // until finishOpening() has seen it done.
    void openInBackground();
    // Once per frame while opening in the background: true, once, on the call that finds the
    // device open (its log lines are written then). It never waits.
    bool finishOpening();
    bool isOpen() const { return device_ != 0; }
    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy"...); empty when closed.
    const std::string& driver() const { return driver_; }

    // Once per frame: starts the voices that waited for their clips, those now made, at the
    // mixer's position; voices the mixer no longer has are dropped.
    void startMade(const AudioMixer& mixer);

    void play(const AudioVoice& voice) override;
    void stop(const AudioVoice& voice) override;
    void setVolume(const AudioVoice& voice) override;

    // What the device is doing with a voice: still sounding, and at what volume (0..1).
    bool sounding(std::uint32_t voiceId) const;
    float volumeOf(std::uint32_t voiceId) const;
    std::size_t soundingCount() const;

private:
    // What opening found: the device (0: none), the driver, and the lines to log.
    struct Opened {
        std::uint32_t device = 0;
        std::string driver;
        std::vector<std::pair<LogLevel, std::string>> lines;
    };
    static void fill(void* self, std::uint8_t* stream, int bytes);
    // The SDL side of opening; touches nothing of the object but what SDL calls back.
    Opened openDevice();
    // On the main thread: takes the device in, logs, starts it.
    bool adopt(Opened opened);

    std::uint32_t device_ = 0;  // SDL_AudioDeviceID; 0 when closed
    std::string driver_;
    std::future<Opened> opening_;  // while opening in the background
    std::vector<std::uint32_t> waiting_;  // voices whose clips are being made
    AudioOutput output_;  // read by the device's thread under its lock
};

} // namespace ts
