// The content tool's timing rules (tools/race_timing.py, applied by race_levels.load_levels):
// a level the race cannot live with is refused with the reason, one it can is taken. Each case
// is one level in a levels file, read by the tool's own loader under python3.
#include "tests/support/RunProcess.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using namespace ts::test;

namespace {

const char* const kPython = "/usr/bin/python3";

std::string toolsDir() { return std::string(TAPSTRIDE_FIXTURES_DIR) + "/../../tools"; }

// One level with the given track, AI pace and sweep speed.
std::string levelsFile(const std::string& track, double aiSpeed, double sweep) {
    return R"({"levels": [{"name": "T", "env": "water", "reward": 1, "aiSpeed": )" + std::to_string(aiSpeed) +
           R"(, "sweep": )" + std::to_string(sweep) + R"(, "track": [)" + track + "]}]}";
}

} // namespace

TEST(LevelRules, TheContentToolRefusesLevelsTheRaceCannotLiveWith) {
    if (!std::filesystem::exists(kPython)) GTEST_SKIP() << "no " << kPython << " for the content tool";
    struct Case {
        const char* what;
        const char* track;
        double aiSpeed, sweep;
        const char* refusal;  // part of the reason; empty: taken
    };
    const Case cases[] = {
        {"hammers at one speed, a sweeper the AI racer gets past", R"("pendulums 2", "pendulums 2", "straight 60", "sweeper")", 4.5,
         40, ""},
        {"a hammer too fast to pass", R"("pendulums 3.6", "pendulums 3.6", "straight 60")", 4.5, 40, "leaves gaps of"},
        {"a bar too fast to pass", R"("pendulums 2", "pendulums 2", "rotator 400", "straight 60")", 4.5, 40, "leaves gaps of"},
        {"one bar: holding wins from some start moment", R"("rotator 80", "straight 80")", 4.5, 40,
         "holding all the way gets past"},
        {"a sweep the holder zone cannot hold a slow AI racer back from", R"("pendulums 2", "pendulums 2", "straight 60", "sweeper")",
         3.5, 70, "its holder zone does not hold"},
    };
    TempDir dir;
    const std::string code = "import sys; sys.path.insert(0, sys.argv[1]); import race_levels; race_levels.load_levels(sys.argv[2])";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("levels.json", levelsFile(std::string(R"("straight 6", )") + c.track, c.aiSpeed, c.sweep));
        const ProcessResult r = runProcess(kPython, {"-B", "-c", code, toolsDir(), dir.file("levels.json")});
        if (*c.refusal == '\0') {
            EXPECT_EQ(r.exitCode, 0) << r.err;
        } else {
            EXPECT_NE(r.exitCode, 0);
            EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("level 1: "), std::string::npos) << r.err;
        }
    }
}
