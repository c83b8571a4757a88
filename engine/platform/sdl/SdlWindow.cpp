#include "engine/platform/sdl/SdlWindow.hpp"

#include "engine/core/Log.hpp"

#include <SDL.h>
#include <cstdlib>
#include <epoxy/gl.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAPSTRIDE_LEAK_CHECKED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TAPSTRIDE_LEAK_CHECKED 1
#endif

#ifdef TAPSTRIDE_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>

// The GL driver keeps a few allocations for the life of the process. The leak checker runs at
// exit, after SDL has unloaded the driver, and could not say whose they were: the driver's
// libraries stay loaded in sanitizer builds, and their own allocations are not reported. On an
// X display SDL also talks to D-Bus, whose library keeps its connection's buffers to the end.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libgallium\nleak:libEGL_mesa.so\nleak:libGLX_mesa.so\nleak:libLLVM\n"
           "leak:libglapi.so\nleak:libdrm\nleak:libdbus-1.so\n";
}

// The GL driver's libraries use dynamic thread-local storage. The sanitizer's record of those
// blocks can hold a stale range once the driver's threads have come and gone, and the exit-time
// leak scan then crashes reading it ("Tracer caught signal 11", seen whenever the test binary's
// layout puts a freed block there). Not tracking dynamic TLS only stops the scan from reading the
// driver's blocks; our own code keeps nothing there.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

namespace ts {

namespace {
constexpr const char* kOffscreen = "offscreen";

bool startVideo(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
    why = SDL_GetError();
    return false;
}
} // namespace

SdlWindow::~SdlWindow() { close(); }

const char* SdlWindow::fallbackDriver(const char* requested, const char* x11Display, const char* waylandDisplay) {
#if defined(__ANDROID__) || defined(__APPLE__) || defined(_WIN32) || defined(__EMSCRIPTEN__)
    (void)requested, (void)x11Display, (void)waylandDisplay;
    return nullptr;
#else
    if (requested && *requested) return nullptr;  // the user's choice stands
    const bool display = (x11Display && *x11Display) || (waylandDisplay && *waylandDisplay);
    return display ? nullptr : kOffscreen;
#endif
}

bool SdlWindow::open(const Options& options, std::string& why) {
    close();
    if (const char* forced = fallbackDriver(std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, forced);
    if (!startVideo(why)) {
        // A display that is named but does not answer: render offscreen rather than not at all.
        Log::warningf("video: ", why, "; trying the offscreen driver");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, kOffscreen);
        if (!startVideo(why)) return false;
    }
    videoStarted_ = true;
    driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?";

    std::string coreWhy;
    bool ok = !options.gles && tryContext(options, false, coreWhy);
    if (!ok) ok = tryContext(options, true, why);
    if (!ok) {
        if (!coreWhy.empty()) why = "OpenGL 3.3: " + coreWhy + "; OpenGL ES 3.0: " + why;
        close();
        return false;
    }
#ifdef TAPSTRIDE_LEAK_CHECKED
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
    vsync_ = SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) == 0 && options.vsync;
    if (options.vsync && !vsync_) Log::infof("video: no vsync (", SDL_GetError(), "); frames are paced at 60 per second");
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    Log::infof("video: driver ", driver_, ", ", gles_ ? "OpenGL ES " : "OpenGL ", epoxy_gl_version() / 10, ".",
               epoxy_gl_version() % 10, " on ", renderer ? renderer : "?");
    return true;
}

bool SdlWindow::tryContext(const Options& options, bool gles, std::string& why) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // The window's visual depends on the attributes, so each try gets a window of its own.
    window_ = SDL_CreateWindow("Tapstride", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        why = SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        why = SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    gles_ = gles;
    return true;
}

void SdlWindow::close() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    context_ = nullptr;
    window_ = nullptr;
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoStarted_ = false;
}

glm::ivec2 SdlWindow::drawableSize() const {
    int w = 0, h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 SdlWindow::windowSize() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

void SdlWindow::swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

} // namespace ts
