#include "engine/platform/sdl/SdlAudio.hpp"

#include "engine/core/Log.hpp"
#include "engine/media/AudioClipLibrary.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/media/PcmBuffer.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace ts {
namespace {

constexpr int kFirstChannels = 16;  // doubled whenever every one is taken
constexpr int kDeviceFrames = 1024; // about 23 ms at 44100 Hz

int loudness(const AudioVoice& v) { return int(std::lround(std::clamp(v.volume, 0.f, 1.f) * MIX_MAX_VOLUME)); }

} // namespace

SdlAudio::~SdlAudio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [id, p] : voices_)
        if (p.chunk) Mix_FreeChunk(p.chunk);
    for (auto& [pcm, c] : clips_)
        if (c.chunk) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::open() {
    if (open_) return true;
    auto start = [this](std::string& why) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
            return false;
        }
        if (Mix_OpenAudio(PcmBuffer::kRate, AUDIO_S16SYS, 2, kDeviceFrames) != 0) {
            why = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        return started_ = true;
    };
    std::string why;
    if (!start(why)) {
        Log::infof("sound: no audio device (", why, "); playing to the dummy driver");
        // Over the environment's choice too, for this one try only.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        const bool dummy = start(why);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!dummy) {
            Log::warningf("sound: off, not even the dummy driver opened: ", why);
            return false;
        }
    }
    Mix_QuerySpec(&frequency_, &format_, &channels_);
    frameBytes_ = std::size_t(SDL_AUDIO_BITSIZE(format_) / 8) * std::size_t(std::max(channels_, 1));
    const char* d = SDL_GetCurrentAudioDriver();
    driver_ = d ? d : "";
    busy_.assign(std::size_t(Mix_AllocateChannels(kFirstChannels)), false);
    open_ = true;
    Log::infof("sound: ", driver_, ", ", frequency_, " Hz, ", channels_, " channels");
    return true;
}

const SdlAudio::Converted* SdlAudio::converted(const std::string& clipName) {
    const AudioClip* clip = AudioClipLibrary::global().find(clipName);
    if (!clip || !clip->samples || clip->samples->empty()) return nullptr;
    auto [it, made] = clips_.try_emplace(clip->samples.get());
    Converted& c = it->second;
    if (!made) return c.chunk ? &c : nullptr;
    c.samples = clip->samples;
    const PcmBuffer& pcm = *clip->samples;
    SDL_AudioCVT cvt;
    const SDL_AudioFormat from = pcm.format() == SampleFormat::Float32 ? AUDIO_F32SYS : AUDIO_S16SYS;
    const int needed =
        SDL_BuildAudioCVT(&cvt, from, Uint8(pcm.channels()), PcmBuffer::kRate, format_, Uint8(channels_), frequency_);
    if (needed < 0) {
        Log::warningf("sound: clip \"", clipName, "\" cannot be converted for the device: ", SDL_GetError());
        return nullptr;
    }
    c.bytes.resize(pcm.byteCount() * std::size_t(std::max(1, cvt.len_mult)));
    std::memcpy(c.bytes.data(), pcm.bytes(), pcm.byteCount());
    std::size_t length = pcm.byteCount();
    if (needed == 1) {
        cvt.buf = c.bytes.data();
        cvt.len = int(pcm.byteCount());
        if (SDL_ConvertAudio(&cvt) != 0) {
            Log::warningf("sound: clip \"", clipName, "\" cannot be converted for the device: ", SDL_GetError());
            return nullptr;
        }
        length = std::size_t(cvt.len_cvt);
    }
    length -= length % frameBytes_;
    c.bytes.resize(length);  // shrinking keeps the storage where it is
    c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), Uint32(c.bytes.size()));
    return c.chunk ? &c : nullptr;
}

int SdlAudio::freeChannel() {
    for (std::size_t i = 0; i < busy_.size(); ++i)
        if (!busy_[i]) return int(i);
    const std::size_t before = busy_.size();
    busy_.resize(std::size_t(Mix_AllocateChannels(int(std::max<std::size_t>(before * 2, kFirstChannels)))), false);
    return busy_.size() > before ? int(before) : -1;
}

void SdlAudio::end(Playing& p) {
    if (p.channel >= 0) {
        Mix_HaltChannel(p.channel);
        busy_[std::size_t(p.channel)] = false;
    }
    if (p.chunk) Mix_FreeChunk(p.chunk);
    p = {};
}

void SdlAudio::play(const AudioVoice& voice) {
    if (!open_) return;
    if (auto it = voices_.find(voice.id); it != voices_.end()) {  // told twice: start over
        end(it->second);
        voices_.erase(it);
    }
    const Converted* clip = converted(voice.clip);
    if (!clip) return;  // no samples: silence
    const std::size_t frames = clip->bytes.size() / frameBytes_;
    const auto at = std::llround(voice.positionSeconds() * frequency_);
    const std::size_t from = std::min(std::size_t(std::max(at, 0LL)), frames);
    if (from >= frames && !voice.loop) return;  // already over
    const int channel = freeChannel();
    if (channel < 0) return;

    Playing& p = voices_[voice.id];
    p.channel = channel;
    busy_[std::size_t(channel)] = true;
    Mix_Chunk* chunk = clip->chunk;
    if (from > 0 && from < frames) {
        // Started mid-clip (a backend set while sounds play). A loop is turned to begin there,
        // so looping it is the same sound as the clip's own loop.
        const std::size_t cut = from * frameBytes_;
        const auto& all = clip->bytes;
        p.bytes.assign(all.begin() + std::ptrdiff_t(cut), all.end());
        if (voice.loop) p.bytes.insert(p.bytes.end(), all.begin(), all.begin() + std::ptrdiff_t(cut));
        p.chunk = Mix_QuickLoad_RAW(p.bytes.data(), Uint32(p.bytes.size()));
        chunk = p.chunk;
    }
    Mix_Volume(channel, loudness(voice));
    if (!chunk || Mix_PlayChannel(channel, chunk, voice.loop ? -1 : 0) < 0) {
        Log::warningf("sound: \"", voice.clip, "\" did not start: ", Mix_GetError());
        end(p);
        voices_.erase(voice.id);
    }
}

void SdlAudio::stop(const AudioVoice& voice) {
    auto it = voices_.find(voice.id);
    if (it == voices_.end()) return;
    end(it->second);
    voices_.erase(it);
}

void SdlAudio::setVolume(const AudioVoice& voice) {
    auto it = voices_.find(voice.id);
    if (it != voices_.end()) Mix_Volume(it->second.channel, loudness(voice));
}

int SdlAudio::channelOf(std::uint32_t voiceId) const {
    auto it = voices_.find(voiceId);
    return it == voices_.end() ? -1 : it->second.channel;
}

bool SdlAudio::sounding(std::uint32_t voiceId) const {
    const int channel = channelOf(voiceId);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

int SdlAudio::channelVolume(std::uint32_t voiceId) const {
    const int channel = channelOf(voiceId);
    return channel >= 0 ? Mix_Volume(channel, -1) : 0;
}

} // namespace ts
