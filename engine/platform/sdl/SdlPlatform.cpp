#include "engine/platform/sdl/SdlPlatform.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/Log.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/media/ui/PictureLibrary.hpp"
#include "engine/platform/sdl/LinkOpener.hpp"
#include "engine/platform/sdl/ProcessAge.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/AdServices.hpp"
#include "engine/services/Share.hpp"

#include <SDL.h>
#include <algorithm>
#include <chrono>

namespace ts {
SdlPlatform::SdlPlatform(const Config& config)
    : config_(config), frames_(config.fixedStep), pacer_(SDL_GetPerformanceFrequency()) {}

std::unique_ptr<SdlPlatform> SdlPlatform::create(const Config& config, std::string& why) {
    std::unique_ptr<SdlPlatform> p(new SdlPlatform(config));
    // A run at a fixed step replays the same frames whatever the machine: at full resolution.
    if (config.fixedStep && config.sceneScale <= 0.f) p->config_.sceneScale = 1.f;
    SdlWindow::Options options;
    options.width = config.width;
    options.height = config.height;
    options.vsync = config.vsync;
    options.gles = config.gles;
    if (!p->window_.open(options, why)) return nullptr;
    if (!p->renderer_.init(p->window_.gles(), why)) return nullptr;
    if (!p->ui_.init(p->window_.gles(), why)) return nullptr;
    // The sound device and the rumble are looked for after the first frame (see draw); neither
    // fails the window: the game plays on without sound, and shakes the camera instead.
    return p;
}

SdlPlatform::~SdlPlatform() {
    PictureLibrary::global().stopBackground();
    if (world_) {
        world_->removeEndHandler(endHandler_);
        disconnect();
    }
}

void SdlPlatform::connect(World& world) {
    if (world_) {
        world_->removeEndHandler(endHandler_);
        disconnect();
    }
    world_ = &world;
    // A world that goes first takes the window's hooks and views of it along.
    endHandler_ = world.addEndHandler([this] { disconnect(); });
    const glm::ivec2 size = window_.windowSize();
    pointer_ = std::make_unique<UiPointer>(world, glm::vec2(size));
    input_.setRouter(pointer_.get());
    world.vibration().setBackend([this](int ms) { haptics_.vibrate(ms, world_->clock().unscaledTime()); });
    world.links().setOpener(&LinkOpener::open);
    connectShare(world.system<Share>());
    if (audio_.isOpen()) world.system<AudioMixer>().setBackend(&audio_);
    ads_ = std::make_unique<ScreenOverlay>(world.system<AdServices>().overlay());
    // Whoever plays, the person at the window or a script in their place, reaches the game
    // through the ads.
    ads_->setSource(config_.feedInput ? &input_ : world.inputSource());
    world.setInputSource(ads_.get());
}

// The desktop shares by its clipboard, where the player pastes the link into a message.
void SdlPlatform::connectShare(Share& share) {
    share.setSharer([](const std::string& text, const Share::Done& done) {
        if (SDL_SetClipboardText(text.c_str()) == 0) return done(Share::Outcome::copied);
        Log::warningf("share: the clipboard did not take the text: ", SDL_GetError());
        done(Share::Outcome::failed);
    });
}

void SdlPlatform::disconnect() {
    World& world = *world_;
    if (world.inputSource() == ads_.get()) world.setInputSource(config_.feedInput ? nullptr : ads_->source());
    ads_.reset();
    if (AudioMixer* mixer = world.findSystem<AudioMixer>(); mixer && mixer->backend() == &audio_) mixer->setBackend(nullptr);
    world.vibration().setBackend({});
    world.links().setOpener({});
    if (Share* share = world.findSystem<Share>()) share->setSharer({});
    input_.setRouter(nullptr);
    pointer_.reset();
    world_ = nullptr;
}

bool SdlPlatform::pollEvents() {
    SDL_Event e;
    const glm::ivec2 size = window_.windowSize();
    if (pointer_) pointer_->setScreenSize(glm::vec2(size));
    if (ads_) ads_->watch(input_);
    // The sound device opened on its thread: the mixer's voices go to it from this frame on.
    if (audio_.finishOpening() && world_) world_->system<AudioMixer>().setBackend(&audio_);
    if (world_)
        if (const AudioMixer* mixer = world_->findSystem<AudioMixer>(); mixer && mixer->backend() == &audio_) audio_.startMade(*mixer);
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) quit_ = true;
        if (e.type == SDL_WINDOWEVENT) windowEvent(e.window);
        if (e.type == SDL_CONTROLLERDEVICEADDED) haptics_.deviceAdded(e.cdevice.which);
        if (!ads_ || !ads_->handle(e, size, input_)) input_.handle(e, size);
    }
    return !quit_;
}

void SdlPlatform::windowEvent(const SDL_WindowEvent& e) {
    if (!config_.followFocus) return;
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST: focused_ = false; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: minimised_ = true; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
    default: return;
    }
    if (world_) world_->setInBackground(!focused_ || minimised_);
}

std::int64_t SdlPlatform::clampedUnits(std::uint64_t ticks, std::uint64_t frequency) {
    if (frequency == 0) return Clock::kHeadlessFrame;
    constexpr std::int64_t kMax = Clock::kUnitsPerSecond / 10;
    ticks = std::min<std::uint64_t>(ticks, frequency);  // keeps the product below in range
    const auto units = std::int64_t((ticks * std::uint64_t(Clock::kUnitsPerSecond) + frequency / 2) / frequency);
    return std::clamp<std::int64_t>(units, 1, kMax);
}

int SdlPlatform::framesDue() {
    if (frames_.fixedStep()) return 1;
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    std::uint64_t now = SDL_GetPerformanceCounter();
    const bool first = lastCounter_ == 0;  // nothing measured yet: one frame
    int due = first ? 1 : frames_.add(clampedUnits(now - lastCounter_, frequency));
    lastCounter_ = now;
    // The display runs ahead of the world (120 Hz): wait for the frame that is due rather than
    // run one early. Once waited, one is due (a few tries, should the counter not have moved).
    for (int tries = 0; due == 0 && config_.waitForFrames && frequency > 0 && tries < 3; ++tries) {
        const auto until = std::uint64_t(frames_.untilDue());
        const std::uint64_t ticks = (until * frequency + Clock::kUnitsPerSecond - 1) / Clock::kUnitsPerSecond;
        FramePacer::waitUntil(now + ticks);
        now = SDL_GetPerformanceCounter();
        due = frames_.add(clampedUnits(now - lastCounter_, frequency));
        lastCounter_ = now;
    }
    return due;
}

void SdlPlatform::draw(World& world) {
    const glm::ivec2 size = window_.drawableSize();
    const auto now = std::chrono::steady_clock::now();
    if (config_.sceneScale <= 0.f && lastDraw_ != std::chrono::steady_clock::time_point{})
        if (sceneScale_.frameTook(std::chrono::duration<double>(now - lastDraw_).count()))
            Log::infof("render: the 3D pass now draws at ", sceneScale_.scale(), " of the screen's resolution");
    lastDraw_ = now;
    const float scale = config_.sceneScale > 0.f ? std::min(config_.sceneScale, 1.f) : sceneScale_.scale();
    // Below full resolution the 3D pass, its warm-up included, draws into a target of its own,
    // stretched onto the window before the interface draws (and warms up) there.
    const glm::ivec2 sceneSize = scale < 1.f ? SceneTarget::sizeFor(size, scale) : size;
    const bool offscreen = sceneSize != size && sceneTarget_.begin(sceneSize);
    drawnScale_ = offscreen ? scale : 1.f;
    // The first frame of each scene warms every draw state up before it clears.
    if (const std::uint64_t swaps = world.scenes().swaps(); !warmed_ || swaps != warmedSwaps_) {
        ui_.prepare(world);  // the pictures made beside the 3D pass's warm-up
        renderer_.warmUp(world);
        if (offscreen) {
            // The interface's one pixel goes to the window, which the stretched picture covers.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            ui_.warmUp(world);
            sceneTarget_.begin(sceneSize);
        } else {
            ui_.warmUp(world);
        }
        warmed_ = true;
        warmedSwaps_ = swaps;
    }
    renderer_.drawScene(world, offscreen ? sceneSize : size, haptics_.shakeOffset(world.clock().unscaledTime()));
    if (offscreen) sceneTarget_.present(size);
    drawInterface(world);
    if (input_.takeScreenshotRequest()) {
        const std::string path = Screenshot::timestampedPath(config_.screenshotFolder);
        if (Screenshot::writePng(path, Screenshot::readBack(size.x, size.y))) Log::infof("screenshot saved: ", path);
    }
    if (config_.keepLastFrame) lastFrame_ = Screenshot::readBack(size.x, size.y);
    // No vsync: the frame is finished first, so that the swap at its deadline only shows it.
    const bool paced = config_.vsync && !window_.vsync();
    if (paced && config_.pacing == Config::Pacing::Deadlines) {
        glFinish();
        FramePacer::waitUntil(pacer_.deadline(SDL_GetPerformanceCounter()));
    }
    window_.swap();
    swappedAt_ = SDL_GetPerformanceCounter();
    if (paced && config_.pacing == Config::Pacing::WholeMilliseconds) paceWholeMilliseconds();
    if (!drewFirst_) {
        drewFirst_ = true;
        // From the process's start (its exec), the loader and static objects included.
        const long ms = long(ProcessAge::milliseconds());
        Log::infof("first frame drawn ", ms, " ms after start (", size.x, "x", size.y, ", ",
                   renderer_.stats().instances, " meshes in ", renderer_.stats().drawCalls, " draws)");
        // Only now what this frame did not need: the sound device (its drivers' probes can take
        // a tenth of a second). The pictures of later scenes wait for their scenes' warm-up:
        // made ahead, they would sit in memory (the six logos and five consent pages alone are
        // 10 MB) until a scene that may never come uploads them.
        if (config_.sound) audio_.openInBackground();
        // The rumble devices too (about 2 ms of probing): nothing rumbles before the first frame.
        if (config_.findRumble) haptics_.open();
    }
}

double SdlPlatform::swappedAt() const {
    const std::uint64_t frequency = SDL_GetPerformanceFrequency();
    return frequency == 0 ? 0.0 : double(swappedAt_) / double(frequency);
}

void SdlPlatform::drawInterface(World& world) {
    const glm::ivec2 size = window_.drawableSize();
    ui_.draw(world, size, ads_ ? ads_->boxes(size) : std::vector<UiRenderer::Box>{});
}

void SdlPlatform::paceWholeMilliseconds() {
    // Sleeps out the rest of 1/60 s from the last swap, in whole milliseconds.
    const std::uint64_t frequency = SDL_GetPerformanceFrequency(), now = SDL_GetPerformanceCounter();
    const std::uint64_t period = frequency / 60;
    if (lastSwap_ != 0 && now - lastSwap_ < period) SDL_Delay(Uint32((period - (now - lastSwap_)) * 1000 / frequency));
    lastSwap_ = SDL_GetPerformanceCounter();
}

bool SdlPlatform::screenshot(const std::string& path) {
    if (lastFrame_.empty()) {
        Log::warningf("no screenshot ", path, ": no frame was kept (the run drew none)");
        return false;
    }
    if (!Screenshot::writePng(path, lastFrame_)) return false;
    Log::infof("screenshot saved: ", path);
    return true;
}

} // namespace ts
