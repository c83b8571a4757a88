// GeneratedPictures: every picture the interface draws, made by code (logos of the
// publishers, consent pictures, icons, the race countdown, panels and buttons). Nothing is read
// from or cached on disk; the same pixels come out every run, on any thread.
//
// registerGeneratedPictures() must run before any scene naming these pictures loads or is
// validated; it gives their names and sizes, and each is drawn when the window first needs it
// (see PictureLibrary). Main thread only.
#pragma once

#include "engine/media/PixelImage.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace ts {

class PictureLibrary;

class GeneratedPictures {
public:
    // Every name this makes, in drawing order.
    static std::vector<std::string> names();
    // The picture of that name, drawn now; empty when none has that name.
    static PixelImage draw(std::string_view name);
};

// Adds every generated picture with its maker (not drawn yet), replacing any of the same name.
void registerGeneratedPictures(PictureLibrary& library);
void registerGeneratedPictures();

} // namespace ts
