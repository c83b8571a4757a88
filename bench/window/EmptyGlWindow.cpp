// The reference the memory benchmark subtracts: the game's window and GL context (SdlWindow,
// the same options the game opens it with) and nothing of the game, cleared and swapped for a
// given number of frames at the game's pace (60 a second where swaps do not wait), then closed.
// What this process holds at its peak is the windowing and GL libraries' own share. After its
// first swap it logs "first frame drawn N ms after start" from its exec, as the game does: the
// start-up benchmark's reference.
//   tapstride_empty_window --frames N [--window WxH]
#include "engine/platform/sdl/ProcessAge.hpp"
#include "engine/platform/sdl/SdlWindow.hpp"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <epoxy/gl.h>
#include <string>

int main(int argc, char** argv) {
    long frames = 60;
    int width = 540, height = 960;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--frames") == 0) {
            frames = std::strtol(argv[i + 1], nullptr, 10);
        } else if (std::strcmp(argv[i], "--window") == 0) {
            if (std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2) width = height = 0;
        } else {
            std::fprintf(stderr, "tapstride_empty_window: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (frames < 1 || frames > 1'000'000 || width < 16 || height < 16 || width > 8192 || height > 8192) {
        std::fprintf(stderr, "tapstride_empty_window: --frames 1..1000000, --window WxH of 16..8192\n");
        return 2;
    }
    ts::SdlWindow window;
    std::string why;
    if (!window.open({width, height, true, false}, why)) {
        std::fprintf(stderr, "tapstride_empty_window: no window: %s\n", why.c_str());
        return 1;
    }
    const Uint64 frequency = SDL_GetPerformanceFrequency(), period = frequency / 60;
    Uint64 lastSwap = 0;
    for (long f = 0; f < frames; ++f) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        const glm::ivec2 size = window.drawableSize();
        glViewport(0, 0, size.x, size.y);
        glClearColor(0.2f, 0.3f, 0.4f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        window.swap();
        if (f == 0) std::fprintf(stderr, "tapstride_empty_window: first frame drawn %ld ms after start\n", long(ts::ProcessAge::milliseconds()));
        if (!window.vsync()) {  // paced as the game paces itself
            const Uint64 now = SDL_GetPerformanceCounter();
            if (lastSwap != 0 && now - lastSwap < period) SDL_Delay(Uint32((period - (now - lastSwap)) * 1000 / frequency));
            lastSwap = SDL_GetPerformanceCounter();
        }
    }
    std::fprintf(stderr, "tapstride_empty_window: ran %ld frames\n", frames);
    return 0;
}
