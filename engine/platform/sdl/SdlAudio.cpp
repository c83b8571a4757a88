#include "engine/platform/sdl/SdlAudio.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/MadeOnce.hpp"
#include "engine/media/AudioClipLibrary.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/media/PcmBuffer.hpp"

#include <SDL.h>
#include <chrono>
#include <mutex>
#include <span>
#include <system_error>

namespace ts {
namespace {

constexpr int kDeviceFrames = 1024;  // about 23 ms at 44100 Hz

// SDL's audio is started by the first device and stopped after the last one closes; the driver
// the first one found serves the others.
std::mutex audioUsers;
int openDevices = 0;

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
    if (opening_.valid()) {  // opened after the last frame: closed again, never started
        Opened opened = opening_.get();
        for (const auto& [level, line] : opened.lines) Log::write(level, line);
        device_ = opened.device;
    }
    if (!device_) return;
    SDL_CloseAudioDevice(device_);  // waits for the device's thread to leave fill()
    const std::lock_guard<std::mutex> lock(audioUsers);
    if (--openDevices == 0) SDL_AudioQuit();
}

void SdlAudio::fill(void* self, std::uint8_t* stream, int bytes) {
    auto* out = reinterpret_cast<float*>(stream);
    static_cast<SdlAudio*>(self)->output_.render(std::span<float>(out, std::size_t(bytes) / sizeof(float)), 2);
}

SdlAudio::Opened SdlAudio::openDevice() {
    // SDL's audio alone, by driver name: no hint is changed and no other subsystem counted, so
    // this may run beside the main thread's video and events. The device opens paused.
    Opened opened;
    const std::lock_guard<std::mutex> lock(audioUsers);
    auto start = [&](const char* driver, std::string& why) {
        const bool first = openDevices == 0;
        if (first && SDL_AudioInit(driver) != 0) {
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
        opened.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (opened.device == 0) {
            why = SDL_GetError();
            if (first) SDL_AudioQuit();
            return false;
        }
        ++openDevices;
        const char* d = SDL_GetCurrentAudioDriver();
        opened.driver = d ? d : "";
        return true;
    };
    std::string why;
    if (start(nullptr, why)) return opened;  // the environment's choice, else the first that works
    if (openDevices > 0) {  // the driver in use has no more devices
        opened.lines.emplace_back(LogLevel::Warning, "sound: off, no second device opened: " + why);
        return opened;
    }
    opened.lines.emplace_back(LogLevel::Info, "sound: no audio device (" + why + "); playing to the dummy driver");
    if (!start("dummy", why)) opened.lines.emplace_back(LogLevel::Warning, "sound: off, not even the dummy driver opened: " + why);
    return opened;
}

bool SdlAudio::adopt(Opened opened) {
    for (const auto& [level, line] : opened.lines) Log::write(level, line);
    if (!opened.device) return false;
    device_ = opened.device;
    driver_ = std::move(opened.driver);
    SDL_PauseAudioDevice(device_, 0);
    AudioClipLibrary::global().makeInBackground();
    Log::infof("sound: ", driver_, ", ", PcmBuffer::kRate, " Hz, 2 channels");
    return true;
}

bool SdlAudio::open() {
    if (device_) return true;
    if (opening_.valid()) return adopt(opening_.get());
    return adopt(openDevice());
}

void SdlAudio::openInBackground() {
    if (device_ || opening_.valid()) return;
    if constexpr (!kBackgroundThreads) {
        // Opened on the main thread when next asked about (a browser has no slow probe).
        opening_ = std::async(std::launch::deferred, [this] { return openDevice(); });
        return;
    }
    try {
        opening_ = std::async(std::launch::async, [this] {
            Opened opened = openDevice();
            SDL_TLSCleanup();  // SDL's error text of this thread, which SDL frees only for its own threads
            return opened;
        });
    } catch (const std::system_error&) {
        opening_ = std::async(std::launch::deferred, [this] { return openDevice(); });
    }
}

bool SdlAudio::finishOpening() {
    if (!opening_.valid()) return false;
    // A deferred one (no threads) runs here, the first time it is asked about.
    if (opening_.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) return false;
    return adopt(opening_.get());
}

void SdlAudio::play(const AudioVoice& voice) {
    if (!device_) return;
    AudioClipLibrary& clips = AudioClipLibrary::global();
    if (!clips.ready(voice.clip) && clips.makeSoon(voice.clip)) {
        waiting_.push_back(voice.id);
        return;
    }
    auto samples = clips.samples(voice.clip);
    DeviceLock lock(device_);
    output_.start(voice, std::move(samples));
}

void SdlAudio::startMade(const AudioMixer& mixer) {
    if (!device_ || waiting_.empty()) return;
    AudioClipLibrary& clips = AudioClipLibrary::global();
    std::erase_if(waiting_, [&](std::uint32_t id) {
        const AudioVoice* voice = mixer.voice(id);
        if (!voice) return true;
        if (!clips.ready(voice->clip)) return false;
        auto samples = clips.samples(voice->clip);
        DeviceLock lock(device_);
        output_.start(*voice, std::move(samples));
        return true;
    });
}

void SdlAudio::stop(const AudioVoice& voice) {
    if (!device_) return;
    std::erase(waiting_, voice.id);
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
