// The game executable with its window: a screenshot of a chosen frame, with no display at all.
#include "tests/support/RunProcess.hpp"
#include "tests/support/Sanitized.hpp"
#include "tests/support/ShotPixels.hpp"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <stb/stb_image.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ts::test;

TEST(WindowRun, ScreenshotOfTheLastFrameHasTheWindowSizeAndAPicture) {
    // The child inherits this: the offscreen driver, as on a machine with no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    TempDir data;
    const std::string png = data.file("out.png");
    auto r = runGame({"--screenshot", png, "--frames", "3", "--fixed-step", "--window", "180x320", "--start-scene", "Example",
                      "--data-dir", data.path()});
    unsetenv("SDL_VIDEODRIVER");
    if (r.exitCode != 0 && r.err.find("no window could be opened") != std::string::npos)
        GTEST_SKIP() << "no GL context on this machine: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("ran 3 frames (window)"), std::string::npos) << r.out;

    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr) << "no readable PNG at " << png;
    EXPECT_EQ(w, 180);
    EXPECT_EQ(h, 320);
    std::set<int> colours;
    for (int i = 0; i < w * h; ++i) colours.insert(px[i * 3] << 16 | px[i * 3 + 1] << 8 | px[i * 3 + 2]);
    stbi_image_free(px);
    EXPECT_GT(colours.size(), 20u) << "the picture is blank or nearly";
}

// One frame of each shipped scene, drawn with no display: each shows a picture, not one colour.
TEST(WindowRun, EveryShippedSceneDrawsAPicture) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const char* scene : {"Splash", "MenuScene", "Race", "Example"}) {
        SCOPED_TRACE(scene);
        TempDir data;
        const std::string png = data.file("shot.png");
        auto r = runGame({"--screenshot", png, "--frames", "2", "--fixed-step", "--window", "180x320", "--start-scene", scene,
                          "--data-dir", data.path()});
        if (r.exitCode != 0 && r.err.find("no window could be opened") != std::string::npos)
            GTEST_SKIP() << "no GL context on this machine: " << r.err;
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        int w = 0, h = 0;
        const std::string px = readShotPixels(png, w, h);
        ASSERT_FALSE(px.empty());
        std::set<int> colours;
        for (std::size_t i = 0; i + 2 < px.size(); i += 3)
            colours.insert(std::uint8_t(px[i]) << 16 | std::uint8_t(px[i + 1]) << 8 | std::uint8_t(px[i + 2]));
        EXPECT_GT(colours.size(), 8u) << "the picture is blank or nearly";
    }
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
}

// The window and its first frame come before the sound device, which the drivers' probes can
// hold up when there is none; the dummy driver then takes over while the game runs.
TEST(WindowRun, TheFirstFrameIsDrawnBeforeTheSoundDeviceOpens) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    TempDir data;
    auto r = runGame({"--frames", "120", "--window", "180x320", "--print-log", "--data-dir", data.path()});
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    if (r.exitCode != 0 && r.err.find("no window could be opened") != std::string::npos)
        GTEST_SKIP() << "no GL context on this machine: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::size_t first = r.err.find("first frame drawn"), noDevice = r.err.find("sound: no audio device"),
                      dummy = r.err.find("sound: dummy");
    ASSERT_NE(first, std::string::npos) << r.err;
    ASSERT_NE(noDevice, std::string::npos) << r.err;
    EXPECT_LT(first, noDevice) << r.err;
    // (Frames with no display can outrun the probe: a device found after the last one is
    // closed again unused.)
    if (dummy != std::string::npos) {
        EXPECT_LT(noDevice, dummy);
    }
}

// The first frame's figure counts from the process's start, not from its static objects: a
// second spent before the game's exec is in it.
TEST(WindowRun, TheFirstFrameIsCountedFromTheProcesssStart) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TempDir data;
    auto r = runProcess("/bin/sh", {"-c", "sleep 1; exec \"$0\" \"$@\"", TAPSTRIDE_GAME_EXE, "--frames", "1", "--window", "180x320",
                                    "--start-scene", "Example", "--print-log", "--data-dir", data.path()});
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    if (r.exitCode != 0 && r.err.find("no window could be opened") != std::string::npos)
        GTEST_SKIP() << "no GL context on this machine: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string mark = "first frame drawn ";
    const std::size_t at = r.err.find(mark);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_GE(std::atol(r.err.c_str() + at + mark.size()), 1000) << r.err;
}

// On a fixed step a window's frame is a headless frame: a driven race ends on the same frame
// whether it is drawn or not, and however long the drawing took.
TEST(WindowRun, OnAFixedStepADrivenRaceEndsOnTheHeadlessRunsFrame) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    struct Case {
        const char* drive;
        const char* level;
    };
    for (const Case& c : {Case{"careless", "3"}, Case{"careful", "1"}}) {
        // The sanitizer build runs the short one: the careful race is a whole race drawn.
        if (kSanitized && std::string(c.drive) != "careless") continue;
        SCOPED_TRACE(testing::Message() << c.drive << " on level " << c.level);
        const std::vector<std::string> race = {"--frames", "20000", "--start-scene", "Race", "--drive", c.drive, "--level", c.level};
        auto result = [](const std::string& out) { return out.substr(0, out.find('\n')); };
        TempDir headlessData, windowData;
        std::vector<std::string> headless = race, window = race;
        headless.insert(headless.end(), {"--headless", "--data-dir", headlessData.path()});
        window.insert(window.end(), {"--fixed-step", "--window", "180x320", "--data-dir", windowData.path()});
        auto plain = runGame(headless);
        ASSERT_EQ(plain.exitCode, 0) << plain.err;
        ASSERT_NE(plain.out.find("tapstride: race "), std::string::npos) << plain.out;
        auto drawn = runGame(window);
        if (drawn.exitCode != 0 && drawn.err.find("no window could be opened") != std::string::npos)
            GTEST_SKIP() << "no GL context on this machine: " << drawn.err;
        ASSERT_EQ(drawn.exitCode, 0) << drawn.out << drawn.err;
        EXPECT_EQ(result(drawn.out), result(plain.out));
        EXPECT_NE(drawn.out.find("(window)"), std::string::npos) << drawn.out;
    }
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
}

// A window's world frames are 1/60 s too, with or without a fixed step: a driven race of a seed
// ends on the headless run's frame however unevenly the display frames came (a busy machine
// runs two or more world frames in one). Under Xvfb where there is one (no vsync: the pacer's
// frames, at 60 a second), else on the offscreen driver (whose swaps do not wait: without a
// fixed step the window waits for each world frame to be due). Without a fixed step the race
// takes its real time, about 40 s.
TEST(WindowRun, ADrivenRaceOfASeedEndsOnTheHeadlessRunsFrameWithOrWithoutAFixedStep) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::vector<std::string> race = {"--frames", "20000", "--drive", "careful", "--seed", "5", "--level", "1"};
    auto result = [](const std::string& out) { return out.substr(0, out.find('\n')); };
    TempDir headlessData;
    std::vector<std::string> headless = race;
    headless.insert(headless.end(), {"--headless", "--data-dir", headlessData.path()});
    auto plain = runGame(headless);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_NE(plain.out.find("tapstride: race won after "), std::string::npos) << plain.out;
    const bool xvfb = access("/usr/bin/xvfb-run", X_OK) == 0;
    for (bool fixedStep : {true, false}) {
        // The run on real time waits for the clock, a whole race long: the release build runs it.
        if (kSanitized && !fixedStep) continue;
        SCOPED_TRACE(fixedStep ? "--fixed-step" : "real time");
        TempDir windowData;
        std::vector<std::string> window = race;
        window.insert(window.end(), {"--window", "180x320", "--data-dir", windowData.path()});
        if (fixedStep) window.push_back("--fixed-step");
        // On a fixed step the offscreen driver draws as fast as it can (a display would pace it
        // to 60 a second); on real time a display's frames are the point.
        const bool display = xvfb && !fixedStep;
        if (display) window.insert(window.begin(), {"-a", TAPSTRIDE_GAME_EXE});
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (display) unsetenv("SDL_VIDEODRIVER");
        auto drawn = display ? runProcess("/usr/bin/xvfb-run", window, 250) : runGame(window, 250);
        if (drawn.exitCode != 0 && drawn.err.find("no window could be opened") != std::string::npos)
            GTEST_SKIP() << "no GL context on this machine: " << drawn.err;
        ASSERT_EQ(drawn.exitCode, 0) << drawn.out << drawn.err;
        EXPECT_EQ(result(drawn.out), result(plain.out));
        EXPECT_NE(drawn.out.find("(window)"), std::string::npos) << drawn.out;
    }
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
}

// A scripted window run meets the main menu's interstitials as a person does: under the ad its
// back key and clicks are the ad's, its click on the ad's close control closes it, and it plays
// on into the race.
TEST(WindowRun, AScriptClosesTheMenusInterstitialsByTheirCloseControlAndPlaysIntoTheRace) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TempDir data;
    // An interstitial is loaded a second in; with the network's cap off, each screen change
    // shows one, closable 2 s later.
    data.write("taps.txt", "10 click Canvas/Consent/Agree\n"
                           "80 click Canvas/MainMenu/Play\n"
                           "90 key escape\n"                                         // the ad's, not the store's back
                           "100 click Canvas/SelectionScene/Select/ChooseLevel\n"   // the ad's
                           "210 click Ads/Close\n"
                           "220 click Canvas/SelectionScene/Select/ChooseLevel\n"
                           "350 click Ads/Close\n"
                           "360 click Canvas/LevelSelection/Levels/Level1\n");
    auto r = runGame({"--fixed-step", "--window", "180x320", "--start-scene", "MenuScene", "--frames", "500", "--script",
                      data.file("taps.txt"), "--print-log", "--data-dir", data.path(), "--ads", "cap=0"});
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    if (r.exitCode != 0 && r.err.find("no window could be opened") != std::string::npos)
        GTEST_SKIP() << "no GL context on this machine: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("scene \"Race\""), std::string::npos) << r.out;
    int closed = 0;
    for (std::size_t at = r.err.find("interstitial closed"); at != std::string::npos; at = r.err.find("interstitial closed", at + 1))
        ++closed;
    EXPECT_EQ(closed, 2) << r.err;
    EXPECT_EQ(r.err.find("no active object has that path"), std::string::npos) << r.err;
}

TEST(WindowRun, BadWindowSizesAreRefused) {
    TempDir data;
    for (const char* size : {"big", "0x100", "100x"}) {
        auto r = runGame({"--window", size, "--frames", "1", "--data-dir", data.path()});
        EXPECT_EQ(r.exitCode, 2) << size;
        EXPECT_NE(r.err.find("--window"), std::string::npos) << r.err;
    }
}
