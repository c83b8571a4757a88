// --ghost CODE on the command line: a friend's run of this game's content is offered on the
// menu; any other code stops the run at once, exit 2, with its reason, and nothing is saved.
#include "core/RunRecord.hpp"
#include "engine/core/TextFile.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "tests/support/RunProcess.hpp"
#include "tests/support/Sanitized.hpp"

#include <filesystem>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

RunRecord aWin(int level, int runner = 0, RunRecord::Mode mode = RunRecord::Mode::race) {
    RunRecord r;
    r.mode = mode;
    r.level = level;
    r.runner = runner;
    r.events = {{250, RunRecord::Action::start}, {251, RunRecord::Action::press}};
    r.won = true;
    r.resultFrame = 2000;
    r.raceFrames = 1700;
    return r;
}

} // namespace

// The browser test opens its page with the fixture's code: the native game takes it too. (The
// player has answered the consent panel before: on a first start the offer waits behind it.)
TEST(ChallengeRun, AFriendsCodeIsOfferedOnTheMenuAfterTheSplash) {
    std::string fixture, why;
    ASSERT_TRUE(TextFile::read(std::string(TAPSTRIDE_FIXTURES_DIR) + "/runs/friend-race-level3.code", 4096, fixture, why)) << why;
    // A real win of level 3: a code stands only when its race ends as it claims.
    {
        const std::string code = fixture.substr(0, fixture.find_last_not_of('\n') + 1);
        SCOPED_TRACE(code);
        TempDir data;
        ASSERT_EQ(runGame({"--data-dir", data.path(), "save", "set", "Consent", "1"}).exitCode, 0);
        auto r = runGame({"--headless", "--frames", "240", "--print-log", "--data-dir", data.path(), "--ghost", code});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("A friend challenges you to level 3"), std::string::npos) << r.err;
    }
}

TEST(ChallengeRun, ARefusedCodeStopsTheRunWithItsReasonAndSavesNothing) {
    // The fixture's real win, its claims changed and its checksum made good again.
    std::string fixture, why;
    ASSERT_TRUE(TextFile::read(std::string(TAPSTRIDE_FIXTURES_DIR) + "/runs/friend-race-level3.code", 4096, fixture, why)) << why;
    RunRecord real;
    ASSERT_TRUE(RunRecord::fromCode(fixture.substr(0, fixture.find_last_not_of('\n') + 1), real, why)) << why;
    RunRecord faster = real;
    faster.raceFrames -= 300;
    faster.resultFrame -= 300;
    const std::string forged = faster.toCode();
    RunRecord shifted = real;
    for (RunRecord::Event& e : shifted.events)
        if (e.action == RunRecord::Action::release) e.frame = std::min(e.frame + 40, shifted.resultFrame);
    std::sort(shifted.events.begin(), shifted.events.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    const std::string moved = shifted.toCode();
    std::string flipped = aWin(2).toCode();
    flipped[12] = flipped[12] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        std::string code;
        const char* reason;
    };
    const Case cases[] = {
        {"garbage", "not-a-code!", "character"},
        {"bad checksum", flipped, "checksum"},
        {"oversize", std::string(RunRecord::kMaxCodeChars + 1, 'A'), "too long"},
        {"a level the race lacks", aWin(40).toCode(), "levels 1 to 40"},
        {"a timed level the game lacks", aWin(12, 0, RunRecord::Mode::timed).toCode(), "levels 1 to 12"},
        {"a runner the game lacks", aWin(1, 6).toCode(), "runners 0 to 5"},
        {"a run of other levels", aWin(2).toCode(), "other levels"},
        {"a real win with a forged time", forged, "does not end as it claims"},
        {"a real win with its presses moved", moved, "does not end as it claims"},
    };
    for (const Case& c : cases) {
        // Each of the last two races the fixture whole; the sanitizer build races one of them.
        if (test::kSanitized && c.code == moved) continue;
        SCOPED_TRACE(c.what);
        TempDir data;
        auto r = runGame({"--headless", "--frames", "60", "--data-dir", data.path(), "--ghost=" + c.code});
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find("--ghost: the challenge code is refused: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("ran "), std::string::npos) << "no frame ran";
        KeyValueStore store(data.path() + "/" + kStoreFileName);
        EXPECT_TRUE(store.entries().empty());
    }
}
