// readShotPixels: a screenshot the game wrote, as tightly packed RGB bytes (width * height * 3),
// empty when the file is missing or no PNG.
#pragma once

#include <cstddef>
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

} // namespace ts::test
