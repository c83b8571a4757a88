// SdlWindow: SDL's video, the game's window and its GL context (OpenGL 3.3 core, or OpenGL ES
// 3.0 where core is not to be had).
//
// With no display to talk to ($DISPLAY and $WAYLAND_DISPLAY unset, or the display refuses), it
// opens on SDL's offscreen driver (EGL), so frames still render and screenshots work anywhere.
// One window per process at a time; main thread only. Audio is not started here.
#pragma once

#include <glm/vec2.hpp>
#include <string>

struct SDL_Window;

namespace ts {

class SdlWindow {
public:
    struct Options {
        int width = 540;
        int height = 960;
        bool vsync = true;
        bool gles = false;  // ask for OpenGL ES 3.0 straight away (tests of the ES shaders)
    };

    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // False with the reason when no window with a usable GL context could be made.
    bool open(const Options& options, std::string& why);
    bool isOpen() const { return context_ != nullptr; }

    SDL_Window* handle() const { return window_; }
    // In pixels of the framebuffer, and in window coordinates (pointer events use these).
    glm::ivec2 drawableSize() const;
    glm::ivec2 windowSize() const;
    bool gles() const { return gles_; }
    // Swaps wait for the display's refresh.
    bool vsync() const { return vsync_; }
    const std::string& driver() const { return driver_; }
    void swap();

    // The driver to force when the environment names no display, or null to let SDL choose.
    static const char* fallbackDriver(const char* requested, const char* x11Display, const char* waylandDisplay);

private:
    bool tryContext(const Options& options, bool gles, std::string& why);
    void close();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    bool vsync_ = false;
    bool videoStarted_ = false;
    std::string driver_;
};

} // namespace ts
