// ScreenSeries: the screens of a window test, one game run each. A run writes the screenshot of
// its last frame (a 180x320 window unless given, with the given arguments); the picture must not be blank and
// must differ from every screen of the series before it. Runs take a fixed step, so the last
// frame shows the same moment however busy the machine is.
#pragma once

#include "tests/support/RunProcess.hpp"
#include "tests/support/ShotPixels.hpp"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace ts::test {

class ScreenSeries {
public:
    // False when no window can be opened on this machine (the caller skips); failures are
    // reported to the running test.
    bool check(const std::string& name, std::vector<std::string> args, const std::string& window = "180x320") {
        TempDir shot;
        const std::string png = shot.file("shot.png");
        args.insert(args.end(), {"--screenshot", png, "--window", window, "--fixed-step"});
        auto r = runGame(args);
        if (r.exitCode != 0 && r.err.find("no window could be opened") != std::string::npos) {
            noWindow = r.err;
            return false;
        }
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        int w = 0, h = 0;
        const std::string pixels = readShotPixels(png, w, h);
        EXPECT_FALSE(pixels.empty()) << name;
        if (pixels.empty()) return true;
        EXPECT_GT(coarseColourCount(pixels), 12u) << name << ": next to blank";
        const auto [it, fresh] = seen_.emplace(pixels, name);
        EXPECT_TRUE(fresh) << name << ": the same picture as " << it->second;
        return true;
    }
    std::string noWindow;

private:
    std::map<std::string, std::string> seen_;  // pixels -> screen
};

} // namespace ts::test
