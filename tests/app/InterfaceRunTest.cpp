// The game executable drawing a scene's interface, with no display and no sound device: the
// screenshot shows the half-filled bar, the label's text and the button where the layout says.
#include "tests/support/RunProcess.hpp"

#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <stb/stb_image.h>

using namespace ts::test;

TEST(InterfaceRun, ScreenshotShowsTheCanvasOverTheScene) {
    // The child inherits these: as on a machine with neither a display nor a sound card.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TempDir data;
    const std::string png = data.file("ui.png");
    const std::string scene = std::string(TAPSTRIDE_FIXTURES_DIR) + "/scenes/ui/Interface.json";
    auto r = runGame({"--start-scene", scene, "--screenshot", png, "--frames", "3", "--fixed-step", "--window", "270x480",
                      "--data-dir", data.path()});
    unsetenv("SDL_VIDEODRIVER");
    if (r.exitCode != 0 && r.err.find("no window could be opened") != std::string::npos)
        GTEST_SKIP() << "no GL context on this machine: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr) << "no readable PNG at " << png;
    ASSERT_EQ(w, 270);
    ASSERT_EQ(h, 480);
    auto rgb = [&](int x, int y) {
        const unsigned char* p = px + (y * w + x) * 3;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    auto isRed = [&](int x, int y) {
        auto c = rgb(x, y);
        return c[0] > 240 && c[1] < 15 && c[2] < 15;
    };

    // The bar spans x 35..235, y 50..100, filled from the left up to x 135.
    for (int x : {40, 80, 130}) EXPECT_TRUE(isRed(x, 75)) << "x " << x;
    for (int x : {140, 180, 230}) EXPECT_FALSE(isRed(x, 75)) << "x " << x;
    // The label's rect, x 10..260, y 150..225: white glyphs over the dark sky.
    int white = 0;
    for (int y = 150; y < 225; ++y)
        for (int x = 10; x < 260; ++x) white += rgb(x, y)[0] > 200 && rgb(x, y)[2] > 200;
    EXPECT_GT(white, 300) << "no text in the label's rect";
    // The button's picture: blue at its middle row, away from its label.
    const auto button = rgb(75, 300);
    EXPECT_GT(button[2], button[0] + 60) << "not the blue button";
    stbi_image_free(px);
}
