#include "engine/platform/web/WebPlatform.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/media/PcmBuffer.hpp"
#include "engine/services/AppLifecycle.hpp"
#include "engine/services/KeyValueStore.hpp"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <exception>

namespace ts {
namespace {

// Set from the page: the browser's back was pressed since the last frame.
bool backPressed = false;
// The world the page's focus and visibility go to (connect() sets it).
World* focusWorld = nullptr;

struct Frames {
    std::function<bool()> frame;
    std::function<void()> done;
};
Frames* running = nullptr;

void runOneFrame(void*) {
    bool more = false;
    try {
        more = running->frame();
    } catch (const std::exception& e) {
        Log::errorf("unexpected error: ", e.what());
    }
    if (more) return;
    emscripten_cancel_main_loop();
    Frames* ended = running;
    running = nullptr;
    ended->done();
    delete ended;
}

void pushKey(SDL_EventType type) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    e.key.keysym.sym = SDLK_AC_BACK;
    SDL_PushEvent(&e);
}

} // namespace

// In WebPlatform.js.
extern "C" {
void tapstride_web_install();
int tapstride_web_can_vibrate();
void tapstride_web_vibrate(int ms);
int tapstride_web_open(const char* url);
void tapstride_web_sync();
void tapstride_web_first_frame();
void tapstride_web_ended(int code);
void tapstride_web_frame();
int tapstride_audio_open(int rate);
double tapstride_audio_held();
void tapstride_audio_post(const float* samples, int count);
void tapstride_web_watch_focus();
void tapstride_web_leave();
}

extern "C" EMSCRIPTEN_KEEPALIVE void tapstride_back() { backPressed = true; }

// From the page's own events, between frames: hidden or out of focus (1), or back (0). The
// game hears it at once, since no frame runs while the page is hidden.
extern "C" EMSCRIPTEN_KEEPALIVE void tapstride_in_background(int inBackground) {
    if (focusWorld) focusWorld->setInBackground(inBackground != 0);
}

std::unique_ptr<WebPlatform> WebPlatform::create(SdlPlatform::Config config, std::string& why) {
    config.gles = true;     // WebGL 2 is OpenGL ES 3.0
    config.vsync = false;   // the browser's frame callback paces; never sleep in a frame
    config.sound = false;   // SDL's browser audio is the deprecated script processor: ours instead
    config.followFocus = false;  // the page's own visibility and focus say it (watchFocus)
    auto sdl = SdlPlatform::create(config, why);
    if (!sdl) return nullptr;
    tapstride_web_install();
    tapstride_web_watch_focus();
    return std::unique_ptr<WebPlatform>(new WebPlatform(std::move(sdl)));
}

WebPlatform::~WebPlatform() {
    if (!world_) return;
    world_->store().setCommitted({});
    if (focusWorld == world_) focusWorld = nullptr;
    if (AudioMixer* mixer = world_->findSystem<AudioMixer>(); mixer && mixer->backend() == &audio_) mixer->setBackend(nullptr);
}

void WebPlatform::connect(World& world) {
    world_ = &world;
    focusWorld = &world;
    sdl_->connect(world);
    if (tapstride_web_can_vibrate())
        world.vibration().setBackend([](int ms) {
            if (ms > 0) tapstride_web_vibrate(ms);
        });
    // Links has already refused all but http:, https: and market: links.
    world.links().setOpener([](const std::string& url) {
        const bool opened = tapstride_web_open(url.c_str()) != 0;
        if (!opened) Log::infof("link: ", url, " not opened (the browser refused a new tab)");
        return opened;
    });
    world.store().setCommitted(&WebPlatform::syncSaves);
}

bool WebPlatform::pollEvents() {
    if (backPressed) {
        backPressed = false;
        pushKey(SDL_KEYDOWN);
        pushKey(SDL_KEYUP);
    }
    return sdl_->pollEvents();
}

void WebPlatform::draw(World& world) {
    sdl_->draw(world);
    tapstride_web_frame();
    if (!drewFirst_) {
        tapstride_web_first_frame();
        drewFirst_ = true;
        // As the desktop does, sound after the first frame; the page's worklet loads meanwhile.
        soundOpen_ = tapstride_audio_open(PcmBuffer::kRate) != 0;
        if (soundOpen_) {
            world.system<AudioMixer>().setBackend(&audio_);
            Log::infof("sound: the page's audio worklet, ", PcmBuffer::kRate, " Hz, 2 channels");
        } else {
            Log::info("sound: no audio worklet in this browser; the game runs without sound");
        }
    }
    // This frame's sounds are in the mixer now: render ahead of the worklet (nothing until its
    // module has loaded).
    if (soundOpen_)
        audio_.top(std::int64_t(tapstride_audio_held()), [](std::span<const float> block) {
            tapstride_audio_post(block.data(), int(block.size()));
        });
}

void WebPlatform::ended(int code) { tapstride_web_ended(code); }

void WebPlatform::leavePage() { tapstride_web_leave(); }

void WebPlatform::runFrames(std::function<bool()> frame, std::function<void()> done) {
    running = new Frames{std::move(frame), std::move(done)};
    // 0 frames a second: the browser's frame callback. Simulating the endless loop leaves
    // the caller here for good, as a native loop would.
    emscripten_set_main_loop_arg(&runOneFrame, nullptr, 0, 1);
}

extern "C" EMSCRIPTEN_KEEPALIVE void tapstride_sync_saves() { WebPlatform::syncSaves(); }

void WebPlatform::syncSaves() { tapstride_web_sync(); }

} // namespace ts
