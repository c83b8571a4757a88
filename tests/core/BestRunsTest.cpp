// Each level's best run in the saved store: only a faster win replaces it, each mode and level
// keeps its own, and a saved value that is no run of that level and mode is no best run.
#include "core/BestRuns.hpp"

#include "core/RunRecord.hpp"
#include "engine/core/Log.hpp"
#include "engine/services/KeyValueStore.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace ts;

namespace {

using Mode = RunRecord::Mode;

RunRecord run(Mode mode, int level, std::uint32_t raceFrames, bool won = true) {
    RunRecord r;
    r.mode = mode;
    r.level = level;
    r.runner = 1;
    r.content = 0xc0ff'ee00;
    r.events = {{30, RunRecord::Action::start}, {40, RunRecord::Action::press}, {90, RunRecord::Action::release}};
    r.won = won;
    r.raceFrames = raceFrames;
    r.resultFrame = 30 + raceFrames;
    return r;
}

// The saved best's race frames, or 0 when there is none.
std::uint32_t bestFrames(const KeyValueStore& store, Mode mode, int level) {
    RunRecord best;
    return BestRuns::read(store, mode, level, best) ? best.raceFrames : 0;
}

}  // namespace

TEST(BestRuns, KeysAreTheModesNameAndTheLevelsIndex) {
    EXPECT_EQ(BestRuns::key(Mode::race, 0), "BestRun0");
    EXPECT_EQ(BestRuns::key(Mode::race, 39), "BestRun39");
    EXPECT_EQ(BestRuns::key(Mode::timed, 7), "TimedBestRun7");
}

// A best of 1000 race frames on the race's level 3, then one run offered.
TEST(BestRuns, OnlyAFasterWinOfTheSameModeAndLevelReplacesTheBest) {
    struct Case {
        const char* name;
        RunRecord offered;
        bool kept;
        std::uint32_t raceLevel3, raceLevel4, timedLevel3;  // the bests afterwards
    };
    const Case cases[] = {
        {"a faster win", run(Mode::race, 3, 999), true, 999, 0, 0},
        {"a slower win", run(Mode::race, 3, 1001), false, 1000, 0, 0},
        {"an equal win", run(Mode::race, 3, 1000), false, 1000, 0, 0},
        {"a faster loss", run(Mode::race, 3, 10, false), false, 1000, 0, 0},
        {"another level's first win", run(Mode::race, 4, 2000), true, 1000, 2000, 0},
        {"the timed mode's first win on the level", run(Mode::timed, 3, 5000), true, 1000, 0, 5000},
        {"a loss on a level with no best", run(Mode::timed, 3, 10, false), false, 1000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyValueStore store(":memory:");
        ASSERT_TRUE(BestRuns::keepIfBetter(store, run(Mode::race, 3, 1000)));
        EXPECT_EQ(BestRuns::keepIfBetter(store, c.offered), c.kept);
        EXPECT_EQ(bestFrames(store, Mode::race, 3), c.raceLevel3);
        EXPECT_EQ(bestFrames(store, Mode::race, 4), c.raceLevel4);
        EXPECT_EQ(bestFrames(store, Mode::timed, 3), c.timedLevel3);
        EXPECT_FALSE(store.has(BestRuns::key(Mode::timed, 4)));
    }
    // The best read back is the whole run, not only its time.
    KeyValueStore store(":memory:");
    const RunRecord first = run(Mode::timed, 12, 700);
    BestRuns::keepIfBetter(store, first);
    RunRecord best;
    ASSERT_TRUE(BestRuns::read(store, Mode::timed, 12, best));
    EXPECT_EQ(best, first);
}

// Whatever stands under the race's "BestRun5": it is no best run (and the log says so), and
// the next win, however slow, takes its place.
TEST(BestRuns, ASavedValueThatIsNoRunOfTheLevelAndModeIsNoBestRun) {
    struct Case {
        const char* name;
        void (*save)(KeyValueStore&);
    };
    const Case cases[] = {
        {"not a code", [](KeyValueStore& s) { s.writeString("BestRun5", "not a run at all!"); }},
        {"a code cut short", [](KeyValueStore& s) { s.writeString("BestRun5", run(Mode::race, 5, 100).toCode().substr(0, 40)); }},
        {"a changed character", [](KeyValueStore& s) {
             std::string code = run(Mode::race, 5, 100).toCode();
             code[10] = code[10] == 'A' ? 'B' : 'A';
             s.writeString("BestRun5", code);
         }},
        {"an integer", [](KeyValueStore& s) { s.writeInt("BestRun5", 100); }},
        {"a float", [](KeyValueStore& s) { s.writeFloat("BestRun5", 1.5f); }},
        {"another level's run", [](KeyValueStore& s) { s.writeString("BestRun5", run(Mode::race, 6, 100).toCode()); }},
        {"the timed mode's run", [](KeyValueStore& s) { s.writeString("BestRun5", run(Mode::timed, 5, 100).toCode()); }},
        {"a loss", [](KeyValueStore& s) { s.writeString("BestRun5", run(Mode::race, 5, 100, false).toCode()); }},
        {"an empty string", [](KeyValueStore& s) { s.writeString("BestRun5", ""); }},
        {"an oversized string", [](KeyValueStore& s) { s.writeString("BestRun5", std::string(1'000'000, 'A')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyValueStore store(":memory:");
        c.save(store);
        LogCapture log;
        RunRecord best = run(Mode::race, 9, 1);
        const RunRecord untouched = best;
        EXPECT_FALSE(BestRuns::read(store, Mode::race, 5, best));
        EXPECT_EQ(best, untouched);
        EXPECT_TRUE(log.contains("\"BestRun5\"")) << "the log names the key";
        const RunRecord slow = run(Mode::race, 5, 30'000);
        EXPECT_TRUE(BestRuns::keepIfBetter(store, slow));
        ASSERT_TRUE(BestRuns::read(store, Mode::race, 5, best));
        EXPECT_EQ(best, slow);
    }
}
