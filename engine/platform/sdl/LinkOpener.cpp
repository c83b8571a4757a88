/*
 * Hands a URL to SDL and reports whether SDL took it, searching the PATH folders first on desktop
 * Linux.
 */
#include "engine/platform/sdl/LinkOpener.hpp"

#include "engine/core/Log.hpp"

#include <SDL.h>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>

namespace ts {

bool LinkOpener::onPath(const std::string& program, const char* path) {
    // An unset PATH arrives from getenv as null and must be caught before the string_view is built
    // from it.
    if (!path || program.empty() || program.find('/') != std::string::npos) return false;
    std::string_view rest(path);
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view entry = rest.substr(0, colon);
        // An empty entry means the current folder.
        const std::string file = (entry.empty() ? std::string(".") : std::string(entry)) + "/" + program;
        struct stat st {};
        if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) return true;
        // Tested after the stat, so the last folder, which has no colon behind it, still gets its
        // turn; substr clamps npos to the end of the text. "/a:" therefore tries "/a" and then the
        // current folder.
        if (colon == std::string_view::npos) return false;
        rest.remove_prefix(colon + 1);
    }
}

bool LinkOpener::open(const std::string& url) {
#if defined(__linux__) && !defined(__ANDROID__)
    if (!onPath("xdg-open", std::getenv("PATH"))) {
        Log::infof("link: no xdg-open on PATH to open ", url);
        return false;
    }
#endif
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::infof("link: ", url, " not opened (", SDL_GetError(), ")");
        return false;
    }
    return true;
}

} // namespace ts
