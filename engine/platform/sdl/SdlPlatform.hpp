// SdlPlatform: the windowed backend. An SDL2 window with an OpenGL 3.3 core (or ES 3.0)
// context, the 3D pass and the interface over it, sound, mouse / touch / keyboard input,
// vibration, links, sharing (the clipboard) and screenshots.
//
// World frames last 1/60 s, as headless ones do; a display frame runs as many as the real time
// since the last one calls for (framesDue(), by a FrameAccumulator: one a frame near 60 Hz, at
// most 0.1 s of them after a stall). Where the display runs ahead of the world (120 Hz) it waits
// for the next one to be due, unless Config::waitForFrames is off; with Config::fixedStep every
// display frame runs exactly one. draw() is step 7: the 3D pass, then drawInterface(), then the
// read-back a screenshot needs, then the swap. Swaps wait for the display where the driver
// gives vsync; where it refuses, the finished frame waits for its deadline (FramePacer: 60 a
// second) and then swaps (unless Config::vsync is off: no pacing at all). The destructor
// takes the backend's hooks out of the world handed to connect(); a world destroyed first
// takes them out itself (World::addEndHandler), so either may go first.
// Presses reach the world's buttons through a UiPointer in window pixels. The world's input
// source is the ScreenOverlay of the world's ads, drawn over the interface: it polls the
// window's input, or the script or driver that plays instead (Config::feedInput off: the
// world's source at connect()), and a full-screen ad takes that input whoever gave it. The sound device opens on a
// thread of its own once the first frame is drawn; the world's AudioMixer plays through
// SdlAudio from the frame after it opened (a dummy device when there is none). With
// Config::sound off no device is opened (the browser plays through its own audio).
// A window that loses focus or is minimised puts the game in the background
// (World::setInBackground) until it has focus again and shows; Config::followFocus off leaves
// that to whoever knows better (the browser page).
#pragma once

#include "engine/media/ui/UiPointer.hpp"
#include "engine/platform/Platform.hpp"
#include "engine/platform/sdl/FrameAccumulator.hpp"
#include "engine/platform/sdl/FramePacer.hpp"
#include "engine/platform/sdl/GlRenderer.hpp"
#include "engine/platform/sdl/RenderScaleController.hpp"
#include "engine/platform/sdl/SceneTarget.hpp"
#include "engine/platform/sdl/ScreenOverlay.hpp"
#include "engine/platform/sdl/Screenshot.hpp"
#include "engine/platform/sdl/SdlAudio.hpp"
#include "engine/platform/sdl/SdlHaptics.hpp"
#include "engine/platform/sdl/SdlInput.hpp"
#include "engine/platform/sdl/SdlWindow.hpp"
#include "engine/platform/sdl/UiRenderer.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

struct SDL_WindowEvent;

namespace ts {

class Share;

class SdlPlatform : public Platform {
public:
    struct Config {
        int width = 540;  // portrait by default
        int height = 960;
        bool vsync = true;
        bool gles = false;            // OpenGL ES 3.0 even where core GL exists
        bool feedInput = true;        // false when a script plays instead of the player
        bool keepLastFrame = false;   // read back every frame, for screenshot() after the loop
        bool fixedStep = false;       // one world frame per display frame, however long it really took
        bool waitForFrames = true;    // false: framesDue() says 0 rather than wait (a browser's callback)
        // Where swaps do not wait for the display: deadlines (FramePacer), or the pacer before
        // it, whole-millisecond sleeps from the last swap, kept to measure against (bench/).
        enum class Pacing { Deadlines,
                            WholeMilliseconds };
        Pacing pacing = Pacing::Deadlines;
        // The share of the screen's resolution the 3D pass draws at; 0: it follows the frame
        // times (RenderScaleController), lower while frames run long. The interface is always
        // drawn at full resolution.
        float sceneScale = 0.f;
        bool sound = true;            // false: the platform above plays the sound its own way
        bool followFocus = true;      // the window's focus and minimising: the game's background
        std::string screenshotFolder; // where F12 saves; empty: the current folder
        bool findRumble = true;       // false: the caller rumbles the device its own way
    };

    // Null with the reason when no window or GL context can be had.
    static std::unique_ptr<SdlPlatform> create(const Config& config, std::string& why);
    ~SdlPlatform() override;

    const char* name() const override { return "window"; }
    bool headless() const override { return false; }
    void connect(World& world) override;
    bool pollEvents() override;
    int framesDue() override;
    void draw(World& world) override;
    bool screenshot(const std::string& path) override;

    const SdlWindow& window() const { return window_; }
    const GlRenderer& renderer() const { return renderer_; }
    const UiRenderer& ui() const { return ui_; }
    const SdlAudio& audio() const { return audio_; }
    // The picture of the last frame drawn, when Config::keepLastFrame is set.
    const FramePixels& lastFrame() const { return lastFrame_; }
    // The share of the screen's resolution the 3D pass drew the last frame at.
    float sceneScale() const { return drawnScale_; }
    // When the last swap returned, in seconds of the high-resolution counter; 0 before one.
    double swappedAt() const;
    // Clock units for `ticks` of a counter running at `frequency`, within 1 unit .. 0.1 s.
    static std::int64_t clampedUnits(std::uint64_t ticks, std::uint64_t frequency);

private:
    explicit SdlPlatform(const Config& config);
    // After the 3D pass, on top of it: the canvases.
    void drawInterface(World& world);
    // The pacer before FramePacer (Pacing::WholeMilliseconds), after the swap.
    void paceWholeMilliseconds();
    // Takes every hook and view of world_ out of it, while it still stands; world_ is null after.
    void disconnect();
    // A window event that may move the game to the background or back.
    void windowEvent(const SDL_WindowEvent& e);
    static void connectShare(Share& share);

    Config config_;
    SdlWindow window_;
    GlRenderer renderer_;  // after the window: freed while its context still exists
    UiRenderer ui_;        // the same
    SceneTarget sceneTarget_;  // the same
    RenderScaleController sceneScale_;
    std::chrono::steady_clock::time_point lastDraw_{};  // none before the first frame
    float drawnScale_ = 1.f;
    SdlAudio audio_;
    SdlInput input_;
    SdlHaptics haptics_;
    World* world_ = nullptr;
    int endHandler_ = 0;  // in world_
    std::unique_ptr<UiPointer> pointer_;  // the world's buttons, from connect() on
    std::unique_ptr<ScreenOverlay> ads_;  // the overlay of the world's ads, from connect() on
    FramePixels lastFrame_;
    FrameAccumulator frames_;
    FramePacer pacer_;
    std::uint64_t lastCounter_ = 0;  // at the last framesDue(); 0 before the first
    std::uint64_t swappedAt_ = 0;
    std::uint64_t lastSwap_ = 0;  // Pacing::WholeMilliseconds: after its sleep
    bool quit_ = false;
    bool focused_ = true;    // as far as the window's events have told
    bool minimised_ = false;
    bool drewFirst_ = false;
    bool warmed_ = false;            // warmUp has run for the scene of warmedSwaps_
    std::uint64_t warmedSwaps_ = 0;
};

} // namespace ts
