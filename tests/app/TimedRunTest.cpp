// The timed mode played whole by the game, headless, with scripted taps: from the main menu
// (consent, "Race the clock"), through the timed menu (a runner from its shop, Play, level 1) to
// the scene "Demo" with its shipped level 1 (a 40 s limit on a track a steady runner needs about
// 30 s for), its simulated ads and its saved store; or straight into "Demo" by the command line.
#include "engine/services/KeyValueStore.hpp"
#include "tests/support/RunProcess.hpp"
#include "tests/support/Sanitized.hpp"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

using namespace ts::test;

namespace {

// The taps through the menus; "Demo" has taken over a few frames after the level's button.
constexpr const char* kThroughTheMenus = "10 click Canvas/Consent/Agree\n"
                                         "20 click Canvas/MainMenu/TimedMode\n"
                                         "40 click Canvas/MainPanel/Shop\n"
                                         "50 click Canvas/Shop/Box/Runners/Runner4\n"
                                         "60 click Canvas/Shop/Box/Close\n"
                                         "130 click Canvas/MainPanel/Play\n"
                                         "140 click Canvas/LevelPanel/Levels/Level1\n";
constexpr int kDemoFromTheMenus = 180;  // frames before "Demo" as it starts by the command line

// A script for "Demo" started at frame 0, moved on by `by` frames.
std::string later(const std::string& script, int by) {
    std::istringstream in(script);
    std::string out, line;
    while (std::getline(in, line)) {
        const std::size_t space = line.find(' ');
        out += std::to_string(std::stoi(line.substr(0, space)) + by) + line.substr(space) + "\n";
    }
    return out;
}

struct Start {
    const char* how;
    bool fromTheMenus;
    int character;  // the runner Demo should play
    int coins;      // the balance before the level's reward (the main menu's first-run grant)
};
const Start kStarts[] = {{"from the main menu", true, 4, 5000}, {"by --level 1 --character 2", false, 2, 0}};

ProcessResult play(const TempDir& data, const Start& start, const std::string& demoScript, const std::string& ads) {
    std::vector<std::string> args = {"--headless", "--data-dir", data.path(), "--ads", ads, "--script", data.file("taps.txt"),
                                     "--print-log"};
    if (start.fromTheMenus) {
        data.write("taps.txt", kThroughTheMenus + later(demoScript, kDemoFromTheMenus));
        args.insert(args.end(), {"--start-scene", "MenuScene"});
    } else {
        data.write("taps.txt", demoScript);
        args.insert(args.end(), {"--start-scene", "Demo", "--level", "1", "--character", "2"});
    }
    return runGame(args);
}

// The objective dialog's button once the loading screen (1.5 s) has gone.
constexpr const char* kGo = "120 click Canvas/Objective/Go\n";

} // namespace

TEST(TimedRun, TheChosenRunnerWinsLevelOneAgainstTheClockThenNext) {
    // Held from the start: the line comes near 33 s, the complete dialog 2 s later; a tap on
    // Next before it is there does nothing.
    const std::string script = std::string(kGo) + "130 touch down\n2150 touch up\n"
                               "2300 click Canvas/Complete/Next\n2500 click Canvas/Complete/Next\n2700 quit\n";
    for (const Start& start : kStarts) {
        SCOPED_TRACE(start.how);
        TempDir data;
        auto r = play(data, start, script, "fill=1");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ts::KeyValueStore saved(data.file(ts::kStoreFileName));
        EXPECT_EQ(saved.readInt("TotalLevelsUnlocked", 0), 1) << r.err;
        EXPECT_EQ(saved.readInt("TotalCoinsEarned", 0), start.coins + 100) << "level 1's reward";
        EXPECT_EQ(saved.readInt("SelectedLevel", -1), 1) << "next: level 2";
        EXPECT_EQ(saved.readInt("currentSelectedPlayer", -1), start.character);
        EXPECT_NE((r.out + r.err).find("scene \"Demo\""), std::string::npos) << "Demo again, for level 2";
        if (start.fromTheMenus) {
            // The timed menu's own keys: the runner shown next time, the level picked.
            EXPECT_EQ(saved.readInt("currentPlayer", -1), start.character);
            EXPECT_EQ(saved.readInt("CurrentLevel", -1), 0);
            std::istringstream taps(kThroughTheMenus);
            for (std::string tap; std::getline(taps, tap);) {
                const std::string path = tap.substr(tap.find("Canvas/"));
                EXPECT_EQ(r.err.find("click on \"" + path + "\": no active object"), std::string::npos) << path << " was not there";
            }
        }
    }
}

TEST(TimedRun, OutOfTimeARewardedVideoBuysTheTimeToWin) {
    // Runs 19.5 s of the way, stands until the clock runs out (near 45 s, after the
    // interstitial), taps the offer's video button while the offer stands, then runs on.
    const std::string script = std::string(kGo) + "130 touch down\n1300 touch up\n"
                               "2560 click Canvas/ExtraTime/Watch\n2620 click Canvas/ExtraTime/Watch\n"
                               "2680 click Canvas/ExtraTime/Watch\n2740 click Canvas/ExtraTime/Watch\n"
                               "2800 click Canvas/ExtraTime/Watch\n2860 touch down\n4200 quit\n";
    const struct {
        const char* ads;
        bool wins;
    } cases[] = {
        {"fill=1", true},                  // the video plays to its end: 30 s more
        {"fill=1,video=skipped", false},   // skipped: no reward, the spinner runs out
        {"no-fill", false},                // no video to show
    };
    for (const Start& start : kStarts)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(start.how) + ", " + c.ads);
            // The sanitizer build plays the win from the menus only: each run is thousands of frames.
            if (kSanitized && !(c.wins && start.fromTheMenus)) continue;
            TempDir data;
            auto r = play(data, start, script, c.ads);
            ASSERT_EQ(r.exitCode, 0) << r.err;
            ts::KeyValueStore saved(data.file(ts::kStoreFileName));
            EXPECT_EQ(saved.readInt("TotalLevelsUnlocked", 0), c.wins ? 1 : 0) << r.err;
            EXPECT_EQ(r.err.find("Rewarded Ad Completed") != std::string::npos, c.wins) << r.err;
            EXPECT_EQ(saved.readInt("currentSelectedPlayer", -1), start.character);
        }
}

// --level counts in the scene the run starts: "Demo" has the timed levels, the race and the
// menus (which lead to the race) the race's. Out of range, the run stops before its first frame
// with the range; in range, the level is the one saved and played, with no warning.
TEST(TimedRun, TheLevelIsCheckedAgainstTheSceneThatPlaysIt) {
    const struct {
        const char* scene;
        int level;
        int exitCode;
        const char* says;
    } cases[] = {
        {"Demo", 13, 2, "--level 13: the timed scene \"Demo\" has levels 1 to 12"},
        {"scenes/Demo.json", 13, 2, "--level 13: the timed scene \"scenes/Demo.json\" has levels 1 to 12"},
        {"Demo", 12, 0, "scene \"Demo\""},
        {"Race", 13, 0, "scene \"Race\""},
        {"Race", 41, 2, "--level 41: the race has levels 1 to 40"},
        {"MenuScene", 40, 0, "scene \"MenuScene\""},
        {"MenuScene", 41, 2, "--level 41: the race has levels 1 to 40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + ", level " + std::to_string(c.level));
        TempDir data;
        auto r = runGame({"--headless", "--data-dir", data.path(), "--frames", "3", "--start-scene", c.scene, "--level",
                          std::to_string(c.level)});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
        EXPECT_EQ(r.err.find("is not a timed level"), std::string::npos) << r.err;
        if (c.exitCode != 0) {
            EXPECT_EQ(r.out.find("ran "), std::string::npos) << "no frame runs: " << r.out;
        } else {
            ts::KeyValueStore saved(data.file(ts::kStoreFileName));
            EXPECT_EQ(saved.readInt("SelectedLevel", -1), c.level - 1);
        }
    }
}
