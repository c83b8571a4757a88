// Every screen of the timed mode drawn by the game in a window with no display, reached by taps
// as a player reaches it. The window runs on a fixed step, so frame N is N/60 s into the game on
// any machine; the taps repeat and each screen is one that stays: a copy of the content makes level 1 short
// (a 4 s limit, a path of 5 units), level 2's cut scene long, level 4's limit 1 s with an offer
// that stays open, and the loading screen 0.2 s.
#include "tests/support/JsonFile.hpp"
#include "tests/support/RunProcess.hpp"
#include "tests/support/Sanitized.hpp"
#include "tests/support/ScreenSeries.hpp"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ts::test;
using nlohmann::json;

namespace {

void writeJson(const std::string& path, const json& doc) { std::ofstream(path) << doc.dump(); }

json& modelOf(json& level) {
    for (json& c : level["template"]["components"])
        if (c["type"] == "LevelModel_Handler") return c["fields"];
    throw std::runtime_error("no level model");
}

void shortContent(const TempDir& dir) {
    namespace fs = std::filesystem;
    const std::string content = dir.file("content");
    fs::copy(std::string(TAPSTRIDE_FIXTURES_DIR) + "/../../content", content, fs::copy_options::recursive);
    auto edit = [&](const std::string& file, auto change) {
        json doc = readJson(content + "/" + file);
        change(doc);
        writeJson(content + "/" + file, doc);
    };
    edit("templates/TimedLevel1.json", [](json& level) {
        modelOf(level)["timeAloted"] = 4;
        for (json& child : level["template"]["children"])
            if (child["name"] == "PlayerPath") {
                json& points = child["components"][0]["fields"]["points"];
                points = json::array({points[0], points[1], points[2]});
            }
    });
    edit("templates/TimedLevel2.json", [](json& level) { modelOf(level)["cutSceneDuration"] = 30; });
    edit("templates/TimedLevel4.json", [](json& level) {
        modelOf(level)["timeAloted"] = 1;
        for (json& child : level["template"]["children"])
            if (child["name"] == "Timer") child["components"][0]["fields"]["stopSpinner"] = true;
    });
    edit("scenes/Demo.json", [](json& demo) {
        for (json& o : demo["objects"])
            if (o["name"] == "GameplayDialogs") o["components"][0]["fields"]["loadingScreenDisplayTime"] = 0.2;
    });
}

// The same tap every 50 frames from `from` to `to`.
std::string every50(int from, int to, const std::string& what) {
    std::string taps;
    for (int f = from; f <= to; f += 50) taps += std::to_string(f) + " " + what + "\n";
    return taps;
}

struct TimedScreen {
    const char* name;
    bool shortened;
    int level;
    std::string taps;
    int frames;
};

} // namespace

TEST(WindowRun, EachTimedModeScreenIsDrawnAndDiffersFromTheOthers) {
    // Thousands of window frames: the release build draws them; the sanitizer build runs the
    // same screens headless in TimedRun and TimedRunner.
    if (kSanitized) GTEST_SKIP() << "the release build draws the timed mode's screens";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TempDir content;
    shortContent(content);
    const std::string go = every50(50, 1000, "click Canvas/Objective/Go");
    const std::string run = "5 touch down\n" + go;
    const std::vector<TimedScreen> screens = {
        {"loading", false, 1, "", 10},
        {"objective", true, 3, "", 300},
        {"play", true, 3, run, 1200},
        {"pause", true, 3, run + "1100 key escape\n", 1200},
        {"cut scene", true, 2, "", 300},
        {"complete", true, 1, run, 2000},
        {"time-out offer", true, 4, go, 1500},
        {"failed", true, 4, go + every50(1000, 1500, "click Canvas/ExtraTime/NoThanks"), 2600},
    };
    ScreenSeries series;
    for (const TimedScreen& s : screens) {
        SCOPED_TRACE(s.name);
        TempDir data;
        data.write("taps.txt", s.taps);
        std::vector<std::string> args = {"--start-scene", "Demo", "--level", std::to_string(s.level), "--character", "1",
                                         "--ads", "no-fill", "--frames", std::to_string(s.frames), "--data-dir", data.path(),
                                         "--script", data.file("taps.txt")};
        if (s.shortened) args.insert(args.end(), {"--content", content.file("content")});
        if (!series.check(s.name, args)) GTEST_SKIP() << "no GL context on this machine: " << series.noWindow;
    }
    unsetenv("SDL_VIDEODRIVER");
}
