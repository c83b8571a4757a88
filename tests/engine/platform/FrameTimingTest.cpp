// Small pieces of the window backend that need no window: frame time, the world frames a display
// frame runs, the pacer's deadlines, the window size option, the camera shake, the link opener's
// search of PATH, and screenshot files.
#include "engine/core/Clock.hpp"
#include "engine/platform/sdl/CameraShake.hpp"
#include "engine/platform/sdl/FrameAccumulator.hpp"
#include "engine/platform/sdl/FramePacer.hpp"
#include "engine/platform/sdl/LinkOpener.hpp"
#include "engine/platform/sdl/Screenshot.hpp"
#include "engine/platform/sdl/SdlPlatform.hpp"
#include "tests/support/RunProcess.hpp"

#include <filesystem>
#include <gmock/gmock.h>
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
    // One 60th of a second and one millisecond pass through as measured. No ticks at all become 1
    // unit, and 5 seconds are held to a tenth. With 2^62 ticks, multiplying by the units per
    // second before dividing would overflow 64 bits. A frequency of 0 cannot be divided by and
    // gives the headless frame.
    for (const Case& c : {Case{1'000'000'000 / 60, 1'000'000'000, second / 60}, Case{1, 1000, second / 1000},
                          Case{0, 1000, 1}, Case{5'000, 1000, second / 10},
                          Case{std::uint64_t(1) << 62, 1'000'000'000, second / 10}, Case{10, 0, Clock::kHeadlessFrame}}) {
        SCOPED_TRACE(testing::Message() << c.ticks << " / " << c.frequency);
        EXPECT_EQ(SdlPlatform::clampedUnits(c.ticks, c.frequency), c.units);
    }
}

namespace {

template <typename T>
std::vector<T> repeated(std::initializer_list<T> pattern, int times) {
    std::vector<T> all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), pattern.begin(), pattern.end());
    return all;
}

std::vector<double> joined(std::initializer_list<std::vector<double>> parts) {
    std::vector<double> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace

// Real display frame durations in, world frames run in each display frame out.
TEST(FrameAccumulator, RunsOneWorldFrameADisplayFrameNear60HzAndKeepsToRealTimeOtherwise) {
    struct Case {
        const char* name;
        std::vector<double> ms;   // each display frame's real duration
        std::vector<int> frames;  // the world frames each runs
        bool fixedStep = false;
    };
    const double hz60 = 1000.0 / 60.0, hz120 = 1000.0 / 120.0;
    const std::vector<Case> cases = {
        {"steady 60 Hz", repeated({hz60}, 600), repeated({1}, 600)},
        {"59.9 Hz for 100 s", repeated({1000.0 / 59.9}, 6000), repeated({1}, 6000)},
        {"60.1 Hz for 100 s", repeated({1000.0 / 60.1}, 6000), repeated({1}, 6000)},
        {"a millisecond early and late in turn", repeated({hz60 - 1.0, hz60 + 1.0}, 300), repeated({1}, 600)},
        {"jitter within a millisecond", repeated({16.2, 17.5, 15.8, 17.0, 16.0, 17.6, 15.7}, 100), repeated({1}, 700)},
        {"30 Hz (33 ms)", repeated({33.0}, 300), repeated({2}, 300)},
        {"120 Hz: every other display frame", repeated({hz120}, 600), repeated({0, 1}, 300)},
        {"120 Hz with jitter", repeated({8.0, 8.5, 8.8, 4 * hz120 - 25.3}, 150), repeated({0, 1}, 300)},
        {"a late frame, made up by an early one", {hz60, 25.0, hz60, hz60 - 8.3, hz60}, {1, 1, 1, 1, 1}},
        {"a 0.5 s stall: 0.1 s of it caught up", joined({repeated({hz60}, 3), {500.0}, repeated({hz60}, 3)}), {1, 1, 1, 6, 1, 1, 1}},
        {"fixed step", {hz60, hz120, 33.0, 500.0, hz60 + 1.0}, {1, 1, 1, 1, 1}, true},
        {"fixed step at 120 Hz", repeated({hz120}, 10), repeated({1}, 10), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.ms.size(), c.frames.size());
        FrameAccumulator frames(c.fixedStep);
        std::vector<int> ran;
        for (double ms : c.ms) ran.push_back(frames.add(Clock::toUnits(ms / 1000.0)));
        EXPECT_EQ(ran, c.frames);
    }
}

// Where a display frame comes too soon for a world frame, the window waits untilDue(), and then
// one is due, never two: whatever real time is kept over from before.
TEST(FrameAccumulator, AfterWaitingUntilDueExactlyOneWorldFrameIsDue) {
    for (double first : {0.5, 4.0, 8.333, 12.0, 15.0}) {
        SCOPED_TRACE(first);
        FrameAccumulator frames;
        ASSERT_EQ(frames.add(Clock::toUnits(first / 1000.0)), 0);
        const std::int64_t wait = frames.untilDue();
        EXPECT_GT(wait, 0);
        EXPECT_EQ(frames.add(wait), 1);
        // The next display frame at 120 Hz again comes too soon.
        EXPECT_EQ(frames.add(Clock::toUnits(1.0 / 120.0)), 0);
    }
    FrameAccumulator fixed(true);
    EXPECT_EQ(fixed.untilDue(), 0);
}

// The deadlines of frames that are ready early (`workMs` after the last went out), and of
// those that are late: 60 a second on the counter, whatever its frequency, with no drift.
TEST(FramePacer, DeadlinesAreSixtyASecondOnTheCounterAndStartAgainAfterAMissedOne) {
    struct Frame {
        double workMs;    // from the last frame's going out to this one being ready
        double expectMs;  // when it goes out, from the first
    };
    struct Case {
        const char* name;
        std::uint64_t frequency;
        std::vector<Frame> frames;
    };
    std::vector<Frame> early;  // 3 ms of work: every deadline k/60 s
    for (int k = 0; k <= 180; ++k) early.push_back({3.0, 1000.0 * k / 60.0});
    early[0] = {0.0, 0.0};
    std::vector<Frame> lateOnce = {{0.0, 0.0}, {3.0, 16.667}, {25.0, 41.667}, {3.0, 58.333}, {3.0, 75.0}};
    std::vector<Frame> barelyLate = {{0.0, 0.0}, {3.0, 16.667}, {16.9, 33.333}, {3.0, 50.0}};
    const std::vector<Case> cases = {
        {"a nanosecond counter", 1'000'000'000, early},
        {"a counter of odd frequency", 3'579'545, early},
        {"a millisecond counter", 1000, early},
        {"late by 8 ms: the deadlines start again from it", 1'000'000'000, lateOnce},
        {"late by less than the slack: the deadlines hold", 1'000'000'000, barelyLate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FramePacer pacer(c.frequency);
        const std::uint64_t start = 5 * c.frequency;  // any counter reading
        std::uint64_t out = start;                    // when the last frame went out
        const double tick = 1000.0 / double(c.frequency);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "frame " << i);
            const std::uint64_t ready = out + std::uint64_t(c.frames[i].workMs * double(c.frequency) / 1000.0);
            const std::uint64_t at = pacer.deadline(ready);
            EXPECT_NEAR(double(at - start) * tick, c.frames[i].expectMs, std::max(tick, 0.001));
            out = std::max(at, ready);
        }
    }
    // Every second of deadlines is exactly the counter's second.
    FramePacer pacer(1000);
    std::uint64_t out = 0;
    for (int k = 0; k <= 600; ++k) out = pacer.deadline(out + 3);
    EXPECT_EQ(out, 3u + 10'000u);  // the first went out at 3
    FramePacer noCounter(0);
    EXPECT_EQ(noCounter.deadline(1234), 1234u);
}

TEST(CameraShake, ShakesOnlyForTheRequestedTimeAndNoFurtherThanItsAmplitude) {
    CameraShake shake;
    EXPECT_EQ(shake.offset(0.0), glm::vec3(0.f));
    // Lengths are in milliseconds but times in seconds: 200 from 10.0 ends at 10.2.
    shake.start(200, 10.0);
    float largest = 0.f;
    for (double t = 10.0; t < 10.2; t += 0.004) {
        const glm::vec3 o = shake.offset(t);
        // The limit holds for each axis by itself, so the whole offset may be longer than the
        // amplitude, up to about 1.7 times.
        for (int axis = 0; axis < 3; ++axis) EXPECT_LE(std::abs(o[axis]), CameraShake::kAmplitude);
        largest = std::max(largest, glm::length(o));
    }
    // Without this a shake that never moved would pass the checks above.
    EXPECT_GT(largest, CameraShake::kAmplitude * 0.3f);
    // The end is not part of the shake: at exactly 10.2 the camera is back in place.
    EXPECT_EQ(shake.offset(10.2), glm::vec3(0.f));
    // A shorter request inside a longer one does not cut it short; a later one extends it.
    shake.start(500, 20.0);
    // The first request runs to 20.5 and this one would end at 20.15, so the later end must stay.
    shake.start(50, 20.1);
    EXPECT_TRUE(shake.active(20.45));
    // This one ends at 20.7, past 20.5, so it takes over: still shaking at 20.65, over at 20.71.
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
    // Folders normally carry the execute bit too, so a check of that bit alone would take this one
    // for a program.
    std::filesystem::create_directory(a.file("folder"));
    const std::string both = a.path() + ":" + b.path();
    struct Case {
        std::string program, path;
        bool found;
    };
    // In the first case the search must pass over a's file and go on to b's. In the last, the
    // empty entries around b's folder are skipped.
    for (const Case& c : {Case{"opener", both, true}, Case{"opener", a.path(), false},  // a's is not executable
                          Case{"plain", both, false}, Case{"folder", both, false}, Case{"missing", both, false},
                          Case{"opener", "", false}, Case{b.path() + "/opener", both, false},  // names, not paths
                          Case{"opener", "::" + b.path() + ":", true}}) {
        SCOPED_TRACE(c.program + " in " + c.path);
        EXPECT_EQ(LinkOpener::onPath(c.program, c.path.c_str()), c.found);
    }
    // Null is what getenv gives when PATH is not set.
    EXPECT_FALSE(LinkOpener::onPath("opener", nullptr));
}

TEST(Screenshot, WritesTopRowFirstAndOpaque) {
    // Two rows as GL reads them: the bottom row (red) first, the top row (blue) second.
    FramePixels image{2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 7, 0, 0, 255, 7}};
    // Flipping comes before writing, as writePng keeps the rows in the order it gets them.
    Screenshot::flipRows(image);
    test::TempDir dir;
    const std::string path = Screenshot::timestampedPath(dir.path());
    // The rest of the name depends on the time, so only its start can be checked.
    EXPECT_EQ(path.rfind(dir.path() + "/tapstride-", 0), 0u) << path;
    ASSERT_TRUE(Screenshot::writePng(path, image));
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels gives 4 bytes a pixel whatever the file holds. A row is then 8 bytes,
    // so px[8] starts the bottom row and px[2] is the first pixel's blue.
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(px[2], 255);   // top-left is blue
    EXPECT_EQ(px[8], 255);   // bottom-left is red
    EXPECT_EQ(px[3], 255);   // opaque whatever the framebuffer's alpha was
    stbi_image_free(px);
    // A folder that does not exist is not made on the way: the write just fails.
    EXPECT_FALSE(Screenshot::writePng(dir.file("no/such/folder.png"), image));
    EXPECT_FALSE(Screenshot::writePng(dir.file("empty.png"), FramePixels{}));
}
