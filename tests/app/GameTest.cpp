// The game executable, as a player or a script runs it.
#include "app/Game.hpp"
#include "engine/core/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "tests/support/RunProcess.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

using namespace ts::test;

TEST(GameRun, HeadlessRunsTheExampleSceneForTheFramesAsked) {
    TempDir data;
    auto r = runGame({"--headless", "--frames", "120", "--data-dir", data.path(), "--start-scene", "Example"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("ran 120 frames (headless)"), std::string::npos) << r.out;
}

TEST(GameRun, SameSeedAndScriptGiveTheSameRun) {
    TempDir data;
    data.write("input.txt", "0 touch down\n30 touch up\n45 click Spinner\n200 quit\n");
    auto run = [&](const std::string& seed) {
        auto r = runGame({"--headless", "--frames", "500", "--data-dir", data.path(), "--start-scene", "Example", "--seed", seed, "--script",
                          data.file("input.txt"), "--print-log"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r;
    };
    auto a = run("7"), b = run("7"), c = run("8");
    EXPECT_EQ(a.err, b.err);
    EXPECT_NE(a.err, c.err);  // the example logs a roll of the seeded random numbers
    EXPECT_NE(a.out.find("ran 200 frames"), std::string::npos) << a.out;  // the script's quit
}

// Bad arguments or bad content: a clear message and a non-zero exit, never a crash.
TEST(GameRun, BadArgumentsAndContentFailWithAMessage) {
    TempDir data;
    data.write("bad-script.txt", "10 touch sideways\n");
    data.write("bad-scene.json", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"NoSuchType\"}]}]}");
    data.write("late-quit.txt", "9223372036854775808 quit\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--no-such-flag"}, 2, "no-such-flag"},
        {{"--headless", "--frames", "-3"}, 2, "--frames"},
        {{"--headless", "--frames", "ten"}, 2, "--frames"},
        {{"--headless"}, 2, "needs --frames"},
        {{"--headless", "--frames", "5", "--script", data.file("missing.txt")}, 2, "missing.txt"},
        {{"--headless", "--frames", "5", "--script", data.file("bad-script.txt")}, 2, "bad-script.txt:1"},
        {{"--headless", "--frames", "5", "--start-scene", "NoSuchScene"}, 1, "NoSuchScene"},
        {{"--headless", "--frames", "5", "--start-scene", "99"}, 1, "scene 99"},
        {{"--headless", "--frames", "5", "--start-scene", data.file("bad-scene.json")}, 1, "NoSuchType"},
        {{"--headless", "--frames", "5", "--app-id", "../../etc"}, 2, "--app-id"},
        {{"--headless", "--frames", "5", "--level", "41"}, 2, "--level 41: the race has levels 1 to 40"},
        {{"--headless", "--frames", "5", "--level", "0"}, 2, "--level"},
        {{"--headless", "--frames", "5", "--character", "6"}, 2, "--character 6: the race has characters 0 to 5"},
        {{"--headless", "--frames", "5", "--script", "/dev/zero"}, 2, "/dev/zero is not a regular file"},
        {{"--headless", "--frames", "5", "--script", data.file("late-quit.txt")}, 2, "past the last frame"},
        {{"--app-id", "a/b", "save", "list"}, 2, "--app-id \"a/b\" is not a valid application identifier"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", data.path()});
        auto r = runGame(args);
        SCOPED_TRACE(c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : ""));
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
    }
}

namespace {

// Saves as the game goes away, as a component that keeps progress on exit would.
class SavesOnExit : public ts::Component {
public:
    void onDisable() override { saved = world().store().writeInt("SavedOnDisable", 1); }
    void onDestroy() override { world().store().writeInt("SavedOnDestroy", saved ? 1 : 2); }

private:
    bool saved = false;
};

} // namespace

// Tear-down: the world goes before the store it refers to, and its components hear onDisable
// and onDestroy on the way out, so what they save reaches the file.
TEST(GameRun, ComponentsThatSaveOnTheWayOutReachTheFile) {
    ts::registerComponent<SavesOnExit>("SavesOnExit");
    TempDir data;
    data.write("saver.json", R"({"objects": [{"name": "Saver", "keep": true, "components": [{"type": "SavesOnExit"}]}]})");
    ts::Options options;
    options.headless = true;
    options.frames = 3;
    options.dataDir = data.path();
    options.startScene = data.file("saver.json");
    std::ostringstream out, err;
    ASSERT_EQ(ts::Game().run(options, out, err), 0) << err.str();
    ts::KeyValueStore saved(data.file(ts::kStoreFileName));
    EXPECT_EQ(saved.readInt("SavedOnDisable", 0), 1);
    EXPECT_EQ(saved.readInt("SavedOnDestroy", 0), 1);
}

TEST(GameRun, TheSaveCommandWorksOnTheDataFolderOfARun) {
    TempDir data;
    auto save = [&](std::vector<std::string> words) {
        std::vector<std::string> args = {"--data-dir", data.path(), "save"};
        args.insert(args.end(), words.begin(), words.end());
        return runGame(args);
    };
    EXPECT_EQ(save({"set", "TotalCoinsEarned", "5000"}).exitCode, 0);
    EXPECT_EQ(save({"set", "PlayerName", "Ada"}).exitCode, 0);
    auto got = save({"get", "TotalCoinsEarned"});
    EXPECT_EQ(got.exitCode, 0);
    EXPECT_EQ(got.out, "5000\n");
    auto list = save({"list"});
    EXPECT_NE(list.out.find("PlayerName\tstring\tAda"), std::string::npos) << list.out;
    EXPECT_EQ(save({"clear"}).exitCode, 0);
    EXPECT_EQ(save({"get", "TotalCoinsEarned"}).exitCode, 1);
    EXPECT_EQ(save({"frobnicate"}).exitCode, 2);
}

TEST(GameRun, ValidateReportsEachBadFile) {
    TempDir data;
    data.write("good.json", "{\"objects\": [{\"name\": \"A\"}]}");
    data.write("bad.json", "{\"objects\": [{\"name\": \"A\", \"colour\": 3}]}");
    auto ok = runGame({"validate", data.file("good.json")});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    auto bad = runGame({"validate", data.file("good.json"), data.file("bad.json")});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("bad.json: A: colour: unknown key"), std::string::npos) << bad.err;
    auto shipped = runGame({"validate"});
    EXPECT_EQ(shipped.exitCode, 0) << shipped.err;
}

// The balance run's CSV: its header and the level's row; racing in worker processes gives the
// same numbers as racing in one. One level (every level's balance is BalanceProof's) and two
// seeds, so that two workers share the work.
TEST(GameRun, TheBalanceRunPrintsTheSameCsvInOneProcessAsInWorkers) {
    auto alone = runGame({"sim", "--level", "2", "--runs", "2", "--csv", "--jobs", "1"});
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    std::istringstream lines(alone.out);
    std::string header, row, more;
    std::getline(lines, header);
    EXPECT_EQ(header,
              "level,environment,careful_win_rate,reaction_win_rate,careless_win_rate,ai_finish_s,careful_race_s,full_hold_s,"
              "careful_lost_hurdle,careful_lost_ai,reaction_lost_hurdle,reaction_lost_ai,careless_lost_hurdle,careless_lost_ai,"
              "ai_unfinished,unfinished");
    ASSERT_TRUE(std::getline(lines, row)) << alone.out;
    EXPECT_EQ(row.rfind("2,", 0), 0u) << row;
    EXPECT_FALSE(std::getline(lines, more)) << alone.out;
    auto workers = runGame({"sim", "--level", "2", "--runs", "2", "--csv", "--jobs", "2"});
    ASSERT_EQ(workers.exitCode, 0) << workers.err;
    EXPECT_EQ(workers.out, alone.out);
}

// The edges of what a script and --level may say.
TEST(GameHardening, TheLastFrameIsAFrameAndARefusedLevelIsNotSaved) {
    TempDir data;
    data.write("last-quit.txt", "0 touch down\n9223372036854775807 quit\n");
    auto last = runGame({"--data-dir", data.path(), "--headless", "--frames", "3", "--script", data.file("last-quit.txt")});
    EXPECT_EQ(last.exitCode, 0) << last.err;
    EXPECT_EQ(runGame({"--data-dir", data.path(), "--headless", "--frames", "3", "--level", "41"}).exitCode, 2);
    EXPECT_EQ(runGame({"--data-dir", data.path(), "save", "get", "SelectedLevel"}).exitCode, 1);
    auto ok = runGame({"--data-dir", data.path(), "--headless", "--frames", "3", "--level", "40", "--character", "5"});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_EQ(runGame({"--data-dir", data.path(), "save", "get", "SelectedLevel"}).out, "39\n");
    EXPECT_EQ(runGame({"--data-dir", data.path(), "save", "get", "currentSelectedPlayer"}).out, "5\n");
}

TEST(GameHardening, ControlBytesOfArgumentsAndSavedKeysAreShownEscaped) {
    TempDir data;
    const std::string red = "\x1b[31mred\r";
    auto scene = runGame({"--data-dir", data.path(), "--headless", "--frames", "1", "--start-scene", red});
    EXPECT_EQ(scene.exitCode, 1);
    EXPECT_NE(scene.err.find("no scene named \"\\x1b[31mred\\x0d\""), std::string::npos) << scene.err;
    auto flag = runGame({"--data-dir", data.path(), "--no-such" + red});
    EXPECT_EQ(flag.exitCode, 2);
    ASSERT_EQ(runGame({"--data-dir", data.path(), "save", "set", "bell\x07" + red, "1"}).exitCode, 0);
    auto list = runGame({"--data-dir", data.path(), "save", "list"});
    EXPECT_NE(list.out.find("bell\\x07\\x1b[31mred\\r\tint\t1"), std::string::npos) << list.out;
    for (const auto* r : {&scene, &flag, &list})
        for (const char c : r->out + r->err)
            EXPECT_FALSE(c == '\x1b' || c == '\r' || c == '\x07') << r->out << r->err;
}

TEST(GameHardening, ValidateReportsEveryBadFileAndGoesOnToTheNext) {
    TempDir data;
    data.write("huge.json", R"({"objects": [{"name": "A", "transform": {"position": [1e400, 0, 0]}}]})");
    data.write("deep.json", "{\"objects\": " + std::string(5000, '[') + std::string(5000, ']') + "}");
    data.write("good.json", R"({"objects": [{"name": "A"}]})");
    auto r = runGame({"validate", data.file("huge.json"), data.file("deep.json"), "/dev/zero", data.file("good.json")});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("huge.json: not valid JSON: line 1, column "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("number overflow"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("deep.json: not valid JSON: line 1, column 76: nested deeper than 64"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("/dev/zero is not a regular file"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("good.json: ok"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("unexpected error"), std::string::npos) << r.err;

    // A relative file is where the command runs, not in the content folder.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(data.path());
    auto here = runGame({"validate", "good.json"});
    std::filesystem::current_path(before);
    EXPECT_EQ(here.exitCode, 0) << here.err;
    EXPECT_EQ(here.out, "good.json: ok\n");
}

// --level names a level as players count them; a locked one races the highest open level.
TEST(GameHardening, ALevelGivenOnTheCommandLineIsRacedOnlyWhenOpen) {
    struct Case {
        const char* unlocked;  // "TotalLevelsUnlocked" saved before, or null
        const char* saved;     // "SelectedLevel" after the run
        bool warned;
    };
    for (const Case& c : {Case{nullptr, "0\n", true}, Case{"3", "3\n", true}, Case{"20", "11\n", false}}) {
        SCOPED_TRACE(c.unlocked ? c.unlocked : "a new store");
        TempDir data;
        if (c.unlocked) {
            ASSERT_EQ(runGame({"--data-dir", data.path(), "save", "set", "TotalLevelsUnlocked", c.unlocked}).exitCode, 0);
        }
        auto r = runGame({"--data-dir", data.path(), "--headless", "--frames", "5", "--start-scene", "Race", "--level", "12"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("saved \"SelectedLevel\" 11 is a locked level") != std::string::npos, c.warned) << r.err;
        EXPECT_EQ(runGame({"--data-dir", data.path(), "save", "get", "SelectedLevel"}).out, c.saved);
    }
}

// A level or character saved by an older build, or by hand, past what the race holds.
TEST(GameHardening, ASavedChoicePastTheContentFallsBackAndTheRaceEnds) {
    TempDir data;
    auto set = [&](const char* key, const char* value) {
        ASSERT_EQ(runGame({"--data-dir", data.path(), "save", "set", key, value}).exitCode, 0);
    };
    set("SelectedLevel", "99");
    set("currentSelectedPlayer", "-4");
    auto r = runGame({"--data-dir", data.path(), "--headless", "--frames", "20000", "--start-scene", "Race", "--drive",
                      "careless"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("tapstride: race "), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("saved \"SelectedLevel\" 99 is not a level of this race (0 to 39): using 0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("saved \"currentSelectedPlayer\" -4 is not a character"), std::string::npos) << r.err;
    EXPECT_EQ(runGame({"--data-dir", data.path(), "save", "get", "SelectedLevel"}).out, "0\n");
}
