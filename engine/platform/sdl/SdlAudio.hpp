// SdlAudio: the sound device, through SDL_mixer. The world's AudioMixer tells it every voice
// (AudioMixer::setBackend); each voice plays on a channel of its own, looping voices forever.
//
// A clip is converted once to the device's format (from its PcmBuffer, on first play) and kept
// while its samples are; clips with no samples play as silence. When no sound device opens, it
// plays to SDL's "dummy" driver instead, with one log line; when not even that opens, every
// call does nothing. Sound never stops the game. Main thread only; open() after the video is up.
#pragma once

#include "engine/media/AudioBackend.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace ts {

class PcmBuffer;

class SdlAudio : public AudioBackend {
public:
    SdlAudio() = default;
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the device, or the dummy driver; false only when neither opens.
    bool open();
    bool isOpen() const { return open_; }
    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy"...); empty when closed.
    const std::string& driver() const { return driver_; }

    void play(const AudioVoice& voice) override;
    void stop(const AudioVoice& voice) override;
    void setVolume(const AudioVoice& voice) override;

    // The channel a voice plays on; -1 when it plays on none (ended, or silent).
    int channelOf(std::uint32_t voiceId) const;
    // What the device is doing with a voice: still sounding, and at what volume (0..128).
    bool sounding(std::uint32_t voiceId) const;
    int channelVolume(std::uint32_t voiceId) const;
    std::size_t channelCount() const { return busy_.size(); }
    std::size_t clipsConverted() const { return clips_.size(); }

private:
    struct Converted {
        std::shared_ptr<const PcmBuffer> samples;  // kept while converted
        std::vector<std::uint8_t> bytes;           // in the device's format
        Mix_Chunk* chunk = nullptr;
    };
    struct Playing {
        int channel = -1;
        std::vector<std::uint8_t> bytes;  // a voice's own start point, when it began mid-clip
        Mix_Chunk* chunk = nullptr;       // ... and its chunk; null when it plays the clip's
    };
    const Converted* converted(const std::string& clip);
    int freeChannel();
    void end(Playing& p);

    bool open_ = false;
    bool started_ = false;  // SDL's audio subsystem
    std::string driver_;
    int frequency_ = 0, channels_ = 0;
    std::uint16_t format_ = 0;
    std::size_t frameBytes_ = 0;
    std::map<const PcmBuffer*, Converted> clips_;
    std::map<std::uint32_t, Playing> voices_;  // by voice id
    std::vector<bool> busy_;                   // by channel
};

} // namespace ts
