// The timed mode played whole by the game, headless, with scripted taps: the scene "Demo" with
// its shipped level 1 (a 40 s limit on a track a steady runner needs about 30 s for), its
// simulated ads and its saved store.
#include "engine/services/KeyValueStore.hpp"
#include "tests/support/RunProcess.hpp"
#include "tests/support/Sanitized.hpp"

#include <gtest/gtest.h>
#include <string>

using namespace ts::test;

namespace {

// The objective dialog's button once the loading screen (1.5 s) has gone.
constexpr const char* kGo = "120 click Canvas/Objective/Go\n";

ProcessResult playDemo(const TempDir& data, const std::string& script, const std::string& ads) {
    data.write("taps.txt", script);
    return runGame({"--headless", "--data-dir", data.path(), "--start-scene", "Demo", "--level", "1", "--character", "2",
                    "--ads", ads, "--script", data.file("taps.txt"), "--print-log"});
}

} // namespace

TEST(TimedRun, ASavedCharacterWinsLevelOneAgainstTheClockThenNext) {
    TempDir data;
    // Held from the start: the line comes near 33 s, the complete dialog 2 s later; a tap on
    // Next before it is there does nothing.
    const std::string script = std::string(kGo) + "130 touch down\n2150 touch up\n"
                               "2300 click Canvas/Complete/Next\n2500 click Canvas/Complete/Next\n2700 quit\n";
    auto r = playDemo(data, script, "fill=1");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ts::KeyValueStore saved(data.file(ts::kStoreFileName));
    EXPECT_EQ(saved.readInt("TotalLevelsUnlocked", 0), 1) << r.err;
    EXPECT_EQ(saved.readInt("TotalCoinsEarned", 0), 100) << "level 1's reward";
    EXPECT_EQ(saved.readInt("SelectedLevel", -1), 1) << "next: level 2";
    EXPECT_EQ(saved.readInt("currentSelectedPlayer", -1), 2);
    EXPECT_NE((r.out + r.err).find("scene \"Demo\""), std::string::npos) << "Demo again, for level 2";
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ads);
        // The sanitizer build plays the win only: each run is thousands of frames.
        if (kSanitized && !c.wins) continue;
        TempDir data;
        auto r = playDemo(data, script, c.ads);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ts::KeyValueStore saved(data.file(ts::kStoreFileName));
        EXPECT_EQ(saved.readInt("TotalLevelsUnlocked", 0), c.wins ? 1 : 0) << r.err;
        EXPECT_EQ(r.err.find("Rewarded Ad Completed") != std::string::npos, c.wins) << r.err;
    }
}
