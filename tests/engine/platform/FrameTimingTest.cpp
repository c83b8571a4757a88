// Small pieces of the window backend that need no window: frame time, the window size option,
// the camera shake, the link opener's search of PATH, and screenshot files.
#include "engine/core/Clock.hpp"
#include "engine/platform/sdl/CameraShake.hpp"
#include "engine/platform/sdl/LinkOpener.hpp"
#include "engine/platform/sdl/Screenshot.hpp"
#include "engine/platform/sdl/SdlPlatform.hpp"
#include "tests/support/RunProcess.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/stat.h>

using namespace ts;

TEST(SdlPlatform, FrameTimeIsTheMeasuredTimeWithinOneUnitAndATenthOfASecond) {
    struct Case {
        std::uint64_t ticks, frequency;
        std::int64_t units;
    };
    const std::int64_t second = Clock::kUnitsPerSecond;
    for (const Case& c : {Case{1'000'000'000 / 60, 1'000'000'000, second / 60}, Case{1, 1000, second / 1000},
                          Case{0, 1000, 1}, Case{5'000, 1000, second / 10},
                          Case{std::uint64_t(1) << 62, 1'000'000'000, second / 10}, Case{10, 0, Clock::kHeadlessFrame}}) {
        SCOPED_TRACE(testing::Message() << c.ticks << " / " << c.frequency);
        EXPECT_EQ(SdlPlatform::clampedUnits(c.ticks, c.frequency), c.units);
    }
}

TEST(CameraShake, ShakesOnlyForTheRequestedTimeAndNoFurtherThanItsAmplitude) {
    CameraShake shake;
    EXPECT_EQ(shake.offset(0.0), glm::vec3(0.f));
    shake.start(200, 10.0);
    float largest = 0.f;
    for (double t = 10.0; t < 10.2; t += 0.004) {
        const glm::vec3 o = shake.offset(t);
        for (int axis = 0; axis < 3; ++axis) EXPECT_LE(std::abs(o[axis]), CameraShake::kAmplitude);
        largest = std::max(largest, glm::length(o));
    }
    EXPECT_GT(largest, CameraShake::kAmplitude * 0.3f);
    EXPECT_EQ(shake.offset(10.2), glm::vec3(0.f));
    // A shorter request inside a longer one does not cut it short; a later one extends it.
    shake.start(500, 20.0);
    shake.start(50, 20.1);
    EXPECT_TRUE(shake.active(20.45));
    shake.start(300, 20.4);
    EXPECT_TRUE(shake.active(20.65));
    EXPECT_FALSE(shake.active(20.71));
    shake.start(0, 30.0);
    EXPECT_FALSE(shake.active(30.0));
}

TEST(LinkOpener, FindsOnlyExecutableFilesOnThePath) {
    test::TempDir a, b;
    a.write("opener", "#!/bin/sh\n");
    b.write("opener", "#!/bin/sh\n");
    b.write("plain", "not a program\n");
    chmod(b.file("opener").c_str(), 0755);
    std::filesystem::create_directory(a.file("folder"));
    const std::string both = a.path() + ":" + b.path();
    struct Case {
        std::string program, path;
        bool found;
    };
    for (const Case& c : {Case{"opener", both, true}, Case{"opener", a.path(), false},  // a's is not executable
                          Case{"plain", both, false}, Case{"folder", both, false}, Case{"missing", both, false},
                          Case{"opener", "", false}, Case{b.path() + "/opener", both, false},  // names, not paths
                          Case{"opener", "::" + b.path() + ":", true}}) {
        SCOPED_TRACE(c.program + " in " + c.path);
        EXPECT_EQ(LinkOpener::onPath(c.program, c.path.c_str()), c.found);
    }
    EXPECT_FALSE(LinkOpener::onPath("opener", nullptr));
}

TEST(Screenshot, WritesTopRowFirstAndOpaque) {
    // Two rows as GL reads them: the bottom row (red) first, the top row (blue) second.
    FramePixels image{2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 7, 0, 0, 255, 7}};
    Screenshot::flipRows(image);
    test::TempDir dir;
    const std::string path = Screenshot::timestampedPath(dir.path());
    EXPECT_EQ(path.rfind(dir.path() + "/tapstride-", 0), 0u) << path;
    ASSERT_TRUE(Screenshot::writePng(path, image));
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(px[2], 255);   // top-left is blue
    EXPECT_EQ(px[8], 255);   // bottom-left is red
    EXPECT_EQ(px[3], 255);   // opaque whatever the framebuffer's alpha was
    stbi_image_free(px);
    EXPECT_FALSE(Screenshot::writePng(dir.file("no/such/folder.png"), image));
    EXPECT_FALSE(Screenshot::writePng(dir.file("empty.png"), FramePixels{}));
}
