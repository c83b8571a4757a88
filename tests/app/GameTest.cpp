// The game executable, as a player or a script runs it.
#include "app/Game.hpp"
#include "engine/core/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "tests/support/RunProcess.hpp"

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
