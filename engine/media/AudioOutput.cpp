/*
 * Turns the voices that the mixer reports into blocks of samples. Starting a voice adds an entry
 * keyed by the mixer's voice id, and volume changes and stops find that entry by the same id.
 * Rendering advances the entries: it sums them into a scratch block, moves each gain towards its
 * target, drops the voices that ran out and bends the sum through the limiter into the caller's
 * buffer.
 */
#include "engine/media/AudioOutput.hpp"

#include "engine/media/AudioClipLibrary.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/media/PcmBuffer.hpp"

#include <algorithm>
#include <cmath>

namespace ts {
namespace {

// Per sample, a gain covers this share of the way to its target: a 5 ms glide.
const float kGlide = float(1.0 - std::exp(-1.0 / (0.005 * PcmBuffer::kRate)));

float heard(float volume) { return volume > 0.f ? std::min(volume, 1.f) : 0.f; }  // NaN reads as 0

} // namespace

float AudioOutput::limit(float x) {
    const float a = std::fabs(x);
    // Written as a negated test because NaN fails every comparison, so it lands here and not in
    // the tanh branch.
    if (!(a > kKnee)) return a == a ? x : 0.f;  // NaN reads as silence
    const float room = 1.f - kKnee;
    // With the knee at 0.8 there is 0.2 of room: an input of 1.0 gives 0.8 + 0.2 * tanh(1), about
    // 0.952.
    return std::copysign(kKnee + room * std::tanh((a - kKnee) / room), x);
}

void AudioOutput::play(const AudioVoice& voice) { start(voice, AudioClipLibrary::global().samples(voice.clip)); }

void AudioOutput::start(const AudioVoice& voice, std::shared_ptr<const PcmBuffer> samples) {
    std::erase_if(voices_, [&](const Voice& v) { return v.id == voice.id; });  // told twice: start over
    if (!samples || samples->empty()) return;  // silence
    const std::size_t frames = samples->frames();
    // The position is not always 0: a voice already playing when the backend is set joins in the
    // middle of its clip.
    const auto at = std::llround(voice.positionSeconds() * PcmBuffer::kRate);
    std::size_t from = std::size_t(std::max<long long>(at, 0));
    if (from >= frames) {
        if (!voice.loop) return;  // already over
        // A loop 250 frames into a clip of 100 resumes at frame 50.
        from %= frames;
    }
    const float gain = heard(voice.volume);
    voices_.push_back({voice.id, std::move(samples), from, voice.loop, gain, gain});
}

void AudioOutput::stop(const AudioVoice& voice) {
    std::erase_if(voices_, [&](const Voice& v) { return v.id == voice.id; });
}

void AudioOutput::setVolume(const AudioVoice& voice) {
    // Only the target moves here; render() brings the gain after it. An id that is not found is
    // ignored, as a clip may have no samples or have run out here already.
    if (Voice* v = find(voice.id)) v->target = heard(voice.volume);
}

void AudioOutput::render(std::span<float> out, int channels) {
    // A buffer that does not divide evenly keeps its remainder: 7 floats for 2 channels make 3
    // frames, and the seventh is zeroed at the end.
    channels = std::clamp(channels, 1, 2);
    const std::size_t frames = out.size() / std::size_t(channels);
    mix_.assign(frames * std::size_t(channels), 0.f);
    for (Voice& v : voices_) {
        const PcmBuffer& pcm = *v.samples;
        const std::size_t length = pcm.frames();
        const int from = pcm.channels();
        // Mono clips (every one the game makes: 16-bit) are read straight from their samples.
        const float* mono = from == 1 && pcm.format() == SampleFormat::Float32 ? pcm.floats().data() : nullptr;
        const std::int16_t* mono16 = from == 1 && pcm.format() == SampleFormat::Int16 ? pcm.int16s().data() : nullptr;
        for (std::size_t f = 0; f < frames; ++f) {
            // Tested before each read, so a loop that ended exactly on a block's edge wraps at the
            // start of the next one. start() refuses empty clips, so frame 0 exists after the
            // wrap.
            if (v.frame >= length) {
                if (!v.loop) break;
                v.frame = 0;
            }
            v.gain += (v.target - v.gain) * kGlide;
            float* o = &mix_[f * std::size_t(channels)];
            if (mono16) {
                const float s = v.gain * (float(mono16[v.frame]) / 32767.f);  // as PcmBuffer::sample
                for (int c = 0; c < channels; ++c) o[c] += s;
            } else if (mono || from == 1) {
                const float s = v.gain * (mono ? mono[v.frame] : pcm.sample(v.frame));
                for (int c = 0; c < channels; ++c) o[c] += s;
            } else if (channels == 2) {
                o[0] += v.gain * pcm.sample(v.frame, 0);
                o[1] += v.gain * pcm.sample(v.frame, 1);
            } else {
                o[0] += v.gain * 0.5f * (pcm.sample(v.frame, 0) + pcm.sample(v.frame, 1));
            }
            ++v.frame;
        }
    }
    // A looping voice may also stand at its length here, so the loop flag is what keeps it.
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.frame >= v.samples->frames(); });
    // Limiting waits until all voices are summed: two at full scale make 2.0, the headroom 1.4,
    // and the limiter about 0.999.
    for (std::size_t i = 0; i < frames * std::size_t(channels); ++i) out[i] = limit(kHeadroom * mix_[i]);
    for (std::size_t i = frames * std::size_t(channels); i < out.size(); ++i) out[i] = 0.f;
}

// The pointer holds only until voices_ next changes.
AudioOutput::Voice* AudioOutput::find(std::uint32_t id) {
    for (Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

const AudioOutput::Voice* AudioOutput::find(std::uint32_t id) const {
    for (const Voice& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

bool AudioOutput::sounding(std::uint32_t voiceId) const { return find(voiceId) != nullptr; }

float AudioOutput::volumeOf(std::uint32_t voiceId) const {
    const Voice* v = find(voiceId);
    return v ? v->target : 0.f;
}

} // namespace ts
