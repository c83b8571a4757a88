// Screenshot: a picture of the frame just drawn, read back from the GL framebuffer, and PNG
// files of it.
//
// readBack() must run after the frame's draw and before the buffers are swapped (the back
// buffer's content is gone after a swap).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ts {

struct FramePixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom
    bool empty() const { return rgba.empty(); }
};

class Screenshot {
public:
    // The bound framebuffer's pixels, `width` x `height` from the bottom-left corner.
    static FramePixels readBack(int width, int height);
    // GL's rows run bottom to top; images' top to bottom.
    static void flipRows(FramePixels& image);
    // False with a log line when the file cannot be written.
    static bool writePng(const std::string& path, const FramePixels& image);
    // "<folder>/tapstride-YYYYMMDD-HHMMSS-mmm.png", in local time.
    static std::string timestampedPath(const std::string& folder);
};

} // namespace ts
