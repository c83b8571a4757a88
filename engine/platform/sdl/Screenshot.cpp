/*
 * Captures the drawn frame as RGBA bytes and saves them as PNG files with opaque pixels. readBack
 * passes what it read through flipRows, so its result is already in image order and goes to
 * writePng as it is. timestampedPath only builds a name and touches no disk. No state is kept
 * between calls.
 */
#include "engine/platform/sdl/Screenshot.hpp"

#include "engine/core/Log.hpp"

#include <chrono>
#include <cstring>
#include <ctime>
#include <epoxy/gl.h>
#include <stb_image_write.h>

namespace ts {

FramePixels Screenshot::readBack(int width, int height) {
    FramePixels image;
    // A zero or negative size gives an empty image, which writePng turns down. Past this check the
    // casts to size_t keep the byte count from overflowing int.
    if (width <= 0 || height <= 0) return image;
    image.width = width;
    image.height = height;
    image.rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    flipRows(image);
    return image;
}

void Screenshot::flipRows(FramePixels& image) {
    const std::size_t row = std::size_t(image.width) * 4;
    std::vector<std::uint8_t> swap(row);
    // The pairs close in from both ends: height 5 swaps rows 0 and 4, then 1 and 3, and row 2
    // stays put. Height 1 swaps nothing.
    for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = image.rgba.data() + std::size_t(top) * row;
        std::uint8_t* b = image.rgba.data() + std::size_t(bottom) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
}

bool Screenshot::writePng(const std::string& path, const FramePixels& image) {
    if (image.empty()) {
        Log::warningf("screenshot ", path, ": no picture to write");
        return false;
    }
    // The window's alpha is whatever the clears left: the file is opaque.
    FramePixels opaque = image;
    for (std::size_t i = 3; i < opaque.rgba.size(); i += 4) opaque.rgba[i] = 255;
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, opaque.rgba.data(), image.width * 4)) {
        Log::warningf("screenshot ", path, ": the file could not be written");
        return false;
    }
    return true;
}

std::string Screenshot::timestampedPath(const std::string& folder) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so the two belong together: 12345 ms since
    // the epoch leaves 345.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&t, &local);
    char name[64];
    std::snprintf(name, sizeof name, "tapstride-%04d%02d%02d-%02d%02d%02d-%03d.png", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, int(ms));
    return (folder.empty() ? std::string(".") : folder) + "/" + name;
}

} // namespace ts
