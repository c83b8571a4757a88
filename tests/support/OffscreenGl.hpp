// openOffscreen: the window backend opened for a GL test, drawing offscreen (CI has no display)
// a width x height picture that is kept after each draw, on OpenGL ES 3.0 when `gles`. Null,
// with the reason, when the machine has no GL at all: the test then skips. The 3D pass draws at
// `sceneScale` of the picture's resolution (full, unless a test says otherwise).
#pragma once

#include "engine/platform/sdl/SdlPlatform.hpp"

#include <cstdlib>
#include <memory>
#include <string>

namespace ts::test {

inline std::unique_ptr<SdlPlatform> openOffscreen(int width, int height, bool gles, std::string& why,
                                                  float sceneScale = 1.f) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);  // unless the caller chose a driver
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SdlPlatform::Config config;
    config.width = width;
    config.height = height;
    config.vsync = false;
    config.gles = gles;
    config.keepLastFrame = true;
    config.sceneScale = sceneScale;  // fixed: a slow machine's pictures the same as a fast one's
    config.feedInput = false;
    return SdlPlatform::create(config, why);
}

} // namespace ts::test
