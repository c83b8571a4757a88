#include "engine/platform/sdl/SdlAudio.hpp"

#include "engine/core/Log.hpp"
#include "engine/media/AudioClipLibrary.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/media/PcmBuffer.hpp"

#include <SDL.h>
#include <span>

namespace ts {
namespace {

constexpr int kDeviceFrames = 1024;  // about 23 ms at 44100 Hz

// Holds the device's lock for a scope: the device's thread is not inside fill() meanwhile.
class DeviceLock {
public:
    explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
    ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    SDL_AudioDeviceID device_;
};

} // namespace

SdlAudio::~SdlAudio() {
    if (device_) SDL_CloseAudioDevice(device_);  // waits for the device's thread to leave fill()
    if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::fill(void* self, std::uint8_t* stream, int bytes) {
    auto* out = reinterpret_cast<float*>(stream);
    static_cast<SdlAudio*>(self)->output_.render(std::span<float>(out, std::size_t(bytes) / sizeof(float)), 2);
}

bool SdlAudio::open() {
    if (device_) return true;
    auto start = [this](std::string& why) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = PcmBuffer::kRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = kDeviceFrames;
        want.callback = &SdlAudio::fill;
        want.userdata = this;
        // No changes allowed: SDL converts to whatever the hardware takes.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device_ == 0) {
            why = SDL_GetError();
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
    const char* d = SDL_GetCurrentAudioDriver();
    driver_ = d ? d : "";
    SDL_PauseAudioDevice(device_, 0);
    AudioClipLibrary::global().makeInBackground();
    Log::infof("sound: ", driver_, ", ", PcmBuffer::kRate, " Hz, 2 channels");
    return true;
}

void SdlAudio::play(const AudioVoice& voice) {
    if (!device_) return;
    auto samples = AudioClipLibrary::global().samples(voice.clip);
    DeviceLock lock(device_);
    output_.start(voice, std::move(samples));
}

void SdlAudio::stop(const AudioVoice& voice) {
    if (!device_) return;
    DeviceLock lock(device_);
    output_.stop(voice);
}

void SdlAudio::setVolume(const AudioVoice& voice) {
    if (!device_) return;
    DeviceLock lock(device_);
    output_.setVolume(voice);
}

bool SdlAudio::sounding(std::uint32_t voiceId) const {
    if (!device_) return false;
    DeviceLock lock(device_);
    return output_.sounding(voiceId);
}

float SdlAudio::volumeOf(std::uint32_t voiceId) const {
    if (!device_) return 0.f;
    DeviceLock lock(device_);
    return output_.volumeOf(voiceId);
}

std::size_t SdlAudio::soundingCount() const {
    if (!device_) return 0;
    DeviceLock lock(device_);
    return output_.soundingCount();
}

} // namespace ts
