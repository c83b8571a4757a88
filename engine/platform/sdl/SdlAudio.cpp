#include "engine/platform/sdl/SdlAudio.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/MadeOnce.hpp"
#include "engine/media/AudioClipLibrary.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/media/PcmBuffer.hpp"

#include <SDL.h>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <span>
#include <system_error>
#include <utility>
#include <vector>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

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

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// ALSA writes to standard error itself when it finds no card (eight lines on a machine with no
// sound, whichever driver SDL then settles on), and SDL offers no say in it. Its error handler
// is its one hook: the lines go to a handler of ours and the first of them into the log. The
// handler is set in the library SDL uses, reached by its name (SDL links it or loads it under
// that same name); no hint or environment variable is changed, so the user's choice of driver
// stands.
std::mutex alsaMutex;
std::string alsaFirst;  // since the last open
int alsaCount = 0;

void keepAlsaLine(const char* file, int line, const char* function, int error, const char* format, ...) {
    (void)file, (void)line, (void)function, (void)error;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    const std::lock_guard<std::mutex> lock(alsaMutex);
    if (alsaCount++ == 0) alsaFirst = text;
}

bool sdlOffersAlsa() {
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
        if (const char* name = SDL_GetAudioDriver(i); name && std::strcmp(name, "alsa") == 0) return true;
    return false;
}

// Once per process, before the first driver is probed.
void quietAlsa() {
    static std::once_flag once;
    std::call_once(once, [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
        // Where SDL loads it only when probing, it is loaded now and stays loaded for the
        // process, so the handler holds when SDL opens it.
        if (!alsa && sdlOffersAlsa()) alsa = dlopen("libasound.so.2", RTLD_LAZY);
        if (!alsa) return;  // no ALSA: nothing of it can print
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (setHandler) setHandler(&keepAlsaLine);
    });
}

// What ALSA said while the drivers were probed, in one line for the log; empty when nothing.
std::string takeAlsaLines() {
    const std::lock_guard<std::mutex> lock(alsaMutex);
    if (alsaCount == 0) return {};
    std::string said = "sound: ALSA: " + alsaFirst;
    if (alsaCount > 1) said += " (and " + std::to_string(alsaCount - 1) + " lines more)";
    alsaCount = 0;
    alsaFirst.clear();
    return said;
}
#else
void quietAlsa() {}
std::string takeAlsaLines() { return {}; }
#endif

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
    quietAlsa();
    const bool found = start(nullptr, why);  // the environment's choice, else the first that works
    if (std::string said = takeAlsaLines(); !said.empty()) opened.lines.emplace_back(LogLevel::Info, std::move(said));
    if (found) return opened;
    if (openDevices > 0) {  // the driver in use has no more devices
        opened.lines.emplace_back(LogLevel::Warning, "sound: off, no second device opened: " + why);
        return opened;
    }
    opened.lines.emplace_back(LogLevel::Info, "sound: no audio device (" + why + "); the game runs without sound (the dummy driver plays)");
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
