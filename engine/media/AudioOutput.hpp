// AudioOutput: the output stage. It keeps the samples of every voice the world's AudioMixer
// tells it about and mixes them into blocks for the sound device: each voice at its heard
// volume, the sum scaled by kHeadroom, then through a soft limiter, so what leaves it never
// goes beyond full scale however many sounds pile up. The clips' loudness, the headroom and
// the music's duck under jingles keep the game's own mixes below the knee: the limiter is the
// last guard, not part of the sound.
//
// Volume changes glide over a few milliseconds (no zipper clicks when music ducks or a slider
// moves); a voice starts at its volume at once, so attacks stay sharp. A non-looping voice
// stops sounding when its samples run out, also before the mixer ends it. A clip with no
// samples plays as silence. Not thread-safe: a device that renders on its own thread locks
// around every call (SdlAudio).
#pragma once

#include "engine/media/AudioBackend.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ts {

class PcmBuffer;

class AudioOutput : public AudioBackend {
public:
    static constexpr float kHeadroom = 0.7f;  // about -3 dB over the sum of the voices
    static constexpr float kKnee = 0.8f;      // the limiter passes samples below this untouched

    // The limiter's curve: x itself below the knee; above it a tanh bend with slope 1 at the
    // knee that approaches full scale and never passes it. Odd, so both signs alike; NaN gives 0.
    static float limit(float x);

    // Looks the clip's samples up (AudioClipLibrary::samples, which may make them) and starts.
    void play(const AudioVoice& voice) override;
    // Starts with the given samples: for callers that look them up outside their lock.
    void start(const AudioVoice& voice, std::shared_ptr<const PcmBuffer> samples);
    void stop(const AudioVoice& voice) override;
    void setVolume(const AudioVoice& voice) override;

    // Mixes the next out.size() / channels frames into `out` (interleaved; 1 or 2 channels;
    // mono clips go to every channel, stereo ones are averaged for mono), replacing its content.
    void render(std::span<float> out, int channels);

    bool sounding(std::uint32_t voiceId) const;
    // The volume the voice is heading for (its heard volume); 0 when it does not sound.
    float volumeOf(std::uint32_t voiceId) const;
    std::size_t soundingCount() const { return voices_.size(); }

private:
    struct Voice {
        std::uint32_t id = 0;
        std::shared_ptr<const PcmBuffer> samples;
        std::size_t frame = 0;  // next to play
        bool loop = false;
        float gain = 0.f, target = 0.f;
    };
    Voice* find(std::uint32_t id);
    const Voice* find(std::uint32_t id) const;

    std::vector<Voice> voices_;
    std::vector<float> mix_;  // one block, the voices summed
};

} // namespace ts
