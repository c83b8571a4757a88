// Pixel: one pixel of a picture the renderer drew, read back as 0-255 channels.
#pragma once

namespace ts::test {

struct Pixel {
    int r, g, b;
};

} // namespace ts::test
