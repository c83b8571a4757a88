// LinkOpener: the opener behind ts::Links in a windowed run, through SDL_OpenURL.
//
// SDL_OpenURL reports success on Linux even when no opener program exists, so there open()
// first looks for xdg-open on $PATH (a stat of each entry; no shell) and says false without it.
// Links has already refused anything but http, https and market links.
#pragma once

#include <string>

namespace ts {

class LinkOpener {
public:
    static bool open(const std::string& url);
    // True when `program` is an executable regular file in one of the ':'-separated folders.
    static bool onPath(const std::string& program, const char* path);
};

} // namespace ts
