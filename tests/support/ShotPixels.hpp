// readShotPixels: a screenshot the game wrote, as tightly packed RGB bytes (width * height * 3),
// empty when the file is missing or no PNG.
#pragma once

#include <cstddef>
#include <set>
#include <stb/stb_image.h>
#include <string>

namespace ts::test {

inline std::string readShotPixels(const std::string& png, int& width, int& height) {
    int channels = 0;
    unsigned char* px = stbi_load(png.c_str(), &width, &height, &channels, 3);
    if (!px) return {};
    std::string pixels(reinterpret_cast<const char*>(px), std::size_t(width) * std::size_t(height) * 3);
    stbi_image_free(px);
    return pixels;
}

// How many colours the picture holds at 4 bits a channel: a blank or nearly blank screen has few.
inline std::size_t coarseColourCount(const std::string& pixels) {
    std::set<int> colours;
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) {
        const auto c = [&](std::size_t k) { return int(static_cast<unsigned char>(pixels[k])) >> 4; };
        colours.insert(c(i) << 8 | c(i + 1) << 4 | c(i + 2));
    }
    return colours.size();
}

} // namespace ts::test
