// The game executable, as a player or a script runs it.
#include "app/Game.hpp"
#include "engine/core/TextFile.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "tests/support/RunProcess.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <sys/stat.h>

using namespace ts::test;

namespace {

// Sets (or, with no value, unsets) an environment variable that a child inherits, and puts back
// what was there before when it goes.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

} // namespace

TEST(GameRun, HeadlessRunsTheExampleSceneForTheFramesAsked) {
    TempDir data;
    auto r = runGame({"--headless", "--frames", "120", "--data-dir", data.path(), "--start-scene", "Example"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("ran 120 frames (headless)"), std::string::npos) << r.out;
}

TEST(GameRun, SameSeedAndScriptGiveTheSameRun) {
    TempDir data;
    // The quit at frame 200 comes well before the 500 frames asked for, so frames 0 to 199 run and
    // the count printed is 200.
    data.write("input.txt", "0 touch down\n30 touch up\n45 click Spinner\n200 quit\n");
    auto run = [&](const std::string& seed) {
        auto r = runGame({"--headless", "--frames", "500", "--data-dir", data.path(), "--start-scene", "Example", "--seed", seed, "--script",
                          data.file("input.txt"), "--print-log"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r;
    };
    // The three runs share one data folder, so the second run with seed 7 must match the first
    // even though it starts from what that one left behind.
    auto a = run("7"), b = run("7"), c = run("8");
    // --print-log sends the log to the error stream, so this compares the whole log. A line with a
    // clock time, a process number or an address would break it.
    EXPECT_EQ(a.err, b.err);
    EXPECT_NE(a.err, c.err);  // the example logs a roll of the seeded random numbers
    EXPECT_NE(a.out.find("ran 200 frames"), std::string::npos) << a.out;  // the script's quit
}

// Bad arguments or bad content: a clear message and a non-zero exit, never a crash.
TEST(GameRun, BadArgumentsAndContentFailWithAMessage) {
    TempDir data;
    data.write("bad-script.txt", "10 touch sideways\n");
    data.write("bad-scene.json", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"NoSuchType\"}]}]}");
    // This frame is 2^63, one more than a signed 64-bit number can hold. The frame just below it
    // is accepted, as the test of the last frame shows.
    data.write("late-quit.txt", "9223372036854775808 quit\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    // The exit code tells the two kinds of failure apart: 2 when an argument or the input script
    // is refused, 1 when the arguments are fine but the scene cannot be found or loaded.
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
        // The data folder goes after the case's own arguments, so in the last case it follows the
        // words of the save command. The bad application identifier must be reported all the same.
        args.insert(args.end(), {"--data-dir", data.path()});
        auto r = runGame(args);
        SCOPED_TRACE(c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : ""));
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        // Both streams are searched as one text, so the table does not fix which of them carries
        // the message.
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << r.out << r.err;
    }
}

// A number outside what an option takes is refused with exit code 2: never wrapped (a negative
// into an unsigned) nor cut to the largest it could hold.
TEST(GameRun, NumbersOutOfAnOptionsRangeExitTwoWithAMessage) {
    TempDir data;
    const std::string seedRange = "expected a whole number from 0 to 18446744073709551615, not ";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--headless", "--frames", "1", "--seed", "-1"}, "--seed: " + seedRange + "\"-1\""},
        {{"--headless", "--frames", "1", "--seed", "18446744073709551616"}, "--seed: " + seedRange + "\"18446744073709551616\""},
        {{"--headless", "--frames", "1", "--seed", "99999999999999999999999"}, "--seed: " + seedRange},
        {{"--headless", "--frames", "1", "--seed", "+5"}, "--seed: " + seedRange},
        {{"--headless", "--frames", "99999999999999999999"}, "--frames"},
        {{"--headless", "--frames", "1", "--level", "4294967297"}, "--level"},
        {{"--headless", "--frames", "1", "--character", "-1"}, "--character"},
        {{"--headless", "--frames", "1", "--window", "-540x960"}, "--window"},
        {{"--headless", "--frames", "1", "--window", "540x4294967297"}, "--window"},
        {{"sim", "--level", "1", "--runs", "1", "--seed", "-1"}, "--seed: " + seedRange + "\"-1\""},
        {{"sim", "--level", "1", "--runs", "1", "--seed", "18446744073709551616"}, "--seed: " + seedRange},
        {{"sim", "--level", "1", "--runs", "2", "--seed", "18446744073709551615"}, "goes past the last seed"},
        {{"sim", "--level", "-1"}, "--level"},
        {{"sim", "--runs", "4294967297"}, "--runs"},
        {{"sim", "--jobs", "-2"}, "--jobs"},
        {{"save", "list", "--data-dir"}, "--data-dir needs a folder"},
        {{"--data-dir", data.path(), "save", "list", "--data-dir", data.path()}, "--data-dir is given twice"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += arg + " ";
        SCOPED_TRACE(shown);
        std::vector<std::string> args = c.args;
        if (args.front() == "--headless") args.insert(args.end(), {"--data-dir", data.path()});
        auto r = runGame(args, 60);
        EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("races"), std::string::npos) << "no race was run: " << r.out;
    }
    // The edges themselves are seeds.
    for (const char* seed : {"0", "18446744073709551615"}) {
        auto r = runGame({"--headless", "--frames", "1", "--data-dir", data.path(), "--seed", seed});
        EXPECT_EQ(r.exitCode, 0) << seed << ": " << r.err;
    }
}

// The save command takes its data folder on either side of the action, and a key it does not
// have is answered with the saved keys nearest to it.
TEST(GameRun, TheSaveCommandTakesTheDataFolderBeforeOrAfterItsAction) {
    TempDir data;
    EXPECT_EQ(runGame({"--data-dir", data.path(), "save", "set", "TotalCoinsEarned", "5000"}).exitCode, 0);
    EXPECT_EQ(runGame({"save", "set", "PlayerName", "Ada", "--data-dir", data.path()}).exitCode, 0);
    EXPECT_EQ(runGame({"save", "--data-dir=" + data.path(), "set", "flag", "--", "--data-dir"}).exitCode, 0);
    auto list = runGame({"save", "list", "--data-dir", data.path()});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, "PlayerName\tstring\tAda\nTotalCoinsEarned\tint\t5000\nflag\tstring\t--data-dir\n");
    auto got = runGame({"save", "get", "TotalCoinsEarned", "--data-dir=" + data.path()});
    EXPECT_EQ(got.exitCode, 0) << got.err;
    EXPECT_EQ(got.out, "5000\n");
    auto typo = runGame({"save", "get", "TotalCoinEarned", "--data-dir", data.path()});
    EXPECT_EQ(typo.exitCode, 1);
    EXPECT_NE(typo.err.find("no entry \"TotalCoinEarned\"; did you mean \"TotalCoinsEarned\"?"), std::string::npos)
        << typo.err;
    auto usage = runGame({"save"});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("--data-dir"), std::string::npos) << "the usage names the data folder: " << usage.err;
}

// The log file of the data folder may be anything a hand or another program put there: what is
// not a regular file is left alone (a FIFO would hold the open, or every line, for good), and
// the run goes on without a log file, saying so once.
TEST(GameHardening, ALogFileThatIsNotARegularFileIsLeftAloneAndTheRunGoesOn) {
    struct Case {
        const char* what;
        void (*make)(const TempDir& data, const std::string& log);
    };
    const Case cases[] = {
        {"a FIFO", [](const TempDir&, const std::string& log) { ASSERT_EQ(mkfifo(log.c_str(), 0600), 0); }},
        {"a folder", [](const TempDir&, const std::string& log) { std::filesystem::create_directory(log); }},
        {"a link", [](const TempDir& data, const std::string& log) {
             data.write("elsewhere.txt", "");
             std::filesystem::create_symlink(data.file("elsewhere.txt"), log);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir data;
        c.make(data, data.file("tapstride.log"));
        auto r = runGame({"--headless", "--frames", "3", "--data-dir", data.path()}, 60);
        ASSERT_FALSE(r.timedOut) << "the run waited on the log file";
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("ran 3 frames"), std::string::npos) << r.out;
        EXPECT_EQ(countOf(r.err, "is not a regular file; the game runs on without a log file"), 1) << r.err;
        if (std::filesystem::exists(data.file("elsewhere.txt"))) {
            EXPECT_EQ(std::filesystem::file_size(data.file("elsewhere.txt")), 0u) << "the log went through the link";
        }
    }
}

// With no display the window is drawn offscreen, where nobody sees it: a run that would wait
// for the player to close it says so and exits 2; one that ends by itself runs.
TEST(WindowRun, WithNoDisplayARunThatWouldNeverEndIsRefused) {
    EnvironmentVariable x11("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr), video("SDL_VIDEODRIVER", nullptr),
        audio("SDL_AUDIODRIVER", "dummy");
    TempDir data;
    data.write("quit.txt", "5 quit\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string said;
    };
    const std::vector<Case> cases = {
        {{}, 2, "no display: the window would be drawn offscreen"},
        {{"--screenshot", data.file("shot.png")}, 2, "give --frames N"},
        {{"--frames", "3"}, 0, "ran 3 frames (window)"},
        {{"--script", data.file("quit.txt")}, 0, "ran 5 frames (window)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no options" : c.args.front());
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--window", "180x320", "--start-scene", "Example", "--data-dir", data.path()});
        auto r = runGame(args, 60);
        if (r.exitCode == 1 && r.err.find("no window could be opened") != std::string::npos)
            GTEST_SKIP() << "no GL context on this machine: " << r.err;
        ASSERT_FALSE(r.timedOut) << "the run went on unseen";
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << r.out << r.err;
    }
}

// A machine with no sound card: the window runs without sound and says so once, in the log,
// with none of the sound library's own lines on the terminal.
TEST(WindowRun, WithNoSoundCardTheRunSaysSoOnceInTheLogAndNothingOnTheTerminal) {
    EnvironmentVariable video("SDL_VIDEODRIVER", "offscreen"), audio("SDL_AUDIODRIVER", nullptr);
    TempDir data;
    auto r = runGame({"--frames", "120", "--window", "180x320", "--start-scene", "Example", "--data-dir", data.path()}, 120);
    if (r.exitCode == 1 && r.err.find("no window could be opened") != std::string::npos)
        GTEST_SKIP() << "no GL context on this machine: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    std::string log, why;
    ASSERT_TRUE(ts::TextFile::read(data.file("tapstride.log"), 1 << 20, log, why)) << why;
    if (log.find("sound: no audio device") == std::string::npos) GTEST_SKIP() << "this machine has a sound device";
    EXPECT_EQ(r.err.find("ALSA"), std::string::npos) << r.err;
    EXPECT_EQ(countOf(log, "the game runs without sound"), 1) << log;
}

namespace {

// Saves as the game goes away, as a component that keeps progress on exit would.
class SavesOnExit : public ts::Component {
public:
    // Keeps the result of this write so that onDestroy can report on it. The two calls therefore
    // depend on their order.
    void onDisable() override { saved = world().store().writeInt("SavedOnDisable", 1); }
    // Writes 1 only if onDisable ran earlier and its write succeeded. If onDestroy came first, or
    // that write failed, the flag is still false and the value is 2.
    void onDestroy() override { world().store().writeInt("SavedOnDestroy", saved ? 1 : 2); }

private:
    bool saved = false;
};

} // namespace

// Tear-down: the world goes before the store it refers to, and its components hear onDisable
// and onDestroy on the way out, so what they save reaches the file.
TEST(GameRun, ComponentsThatSaveOnTheWayOutReachTheFile) {
    // The type exists only in this test program, so the game is run in this process further down
    // and not as the separate executable. Registration comes first because the scene file refers
    // to the type by name.
    ts::registerComponent<SavesOnExit>("SavesOnExit");
    TempDir data;
    data.write("saver.json", R"({"objects": [{"name": "Saver", "keep": true, "components": [{"type": "SavesOnExit"}]}]})");
    ts::Options options;
    options.headless = true;
    options.frames = 3;
    options.dataDir = data.path();
    options.startScene = data.file("saver.json");
    std::ostringstream out, err;
    // The Game is a temporary, destroyed before the next statement. Its tear-down is therefore
    // over when the file is opened again below; a named Game would still be alive at that point.
    ASSERT_EQ(ts::Game().run(options, out, err), 0) << err.str();
    // A new store on the same file reads what was really written to disk, not what the game's own
    // store held in memory.
    ts::KeyValueStore saved(data.file(ts::kStoreFileName));
    EXPECT_EQ(saved.readInt("SavedOnDisable", 0), 1);
    // The default of 0 differs from both values the component writes: 0 means onDestroy saved
    // nothing, 2 means it ran without a successful onDisable before it.
    EXPECT_EQ(saved.readInt("SavedOnDestroy", 0), 1);
}

TEST(GameRun, TheSaveCommandWorksOnTheDataFolderOfARun) {
    TempDir data;
    // Each call is a process of its own, so a value set by one and read by the next must have gone
    // through the file in the data folder.
    auto save = [&](std::vector<std::string> words) {
        std::vector<std::string> args = {"--data-dir", data.path(), "save"};
        args.insert(args.end(), words.begin(), words.end());
        return runGame(args);
    };
    EXPECT_EQ(save({"set", "TotalCoinsEarned", "5000"}).exitCode, 0);
    EXPECT_EQ(save({"set", "PlayerName", "Ada"}).exitCode, 0);
    auto got = save({"get", "TotalCoinsEarned"});
    EXPECT_EQ(got.exitCode, 0);
    // The output is the bare value and a newline, with no key or type, so that a script can use it
    // directly. The list has three columns separated by tabs: key, type and value.
    EXPECT_EQ(got.out, "5000\n");
    auto list = save({"list"});
    EXPECT_NE(list.out.find("PlayerName\tstring\tAda"), std::string::npos) << list.out;
    EXPECT_EQ(save({"clear"}).exitCode, 0);
    // A key that is not there gives 1, while a word the save command does not know gives 2, as
    // other bad arguments do.
    EXPECT_EQ(save({"get", "TotalCoinsEarned"}).exitCode, 1);
    EXPECT_EQ(save({"frobnicate"}).exitCode, 2);
}

TEST(GameRun, ValidateReportsEachBadFile) {
    TempDir data;
    data.write("good.json", "{\"objects\": [{\"name\": \"A\"}]}");
    data.write("bad.json", "{\"objects\": [{\"name\": \"A\", \"colour\": 3}]}");
    auto ok = runGame({"validate", data.file("good.json")});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    // One bad file is enough for exit code 1, even when a good one comes before it.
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
    // BalanceProofTest.cpp holds the same header in kHeader and looks up its figures by these
    // names, so a change to the columns must be made in both places.
    EXPECT_EQ(header,
              "level,environment,careful_win_rate,reaction_win_rate,careless_win_rate,ai_finish_s,careful_race_s,full_hold_s,"
              "careful_lost_hurdle,careful_lost_ai,reaction_lost_hurdle,reaction_lost_ai,careless_lost_hurdle,careless_lost_ai,"
              "ai_unfinished,unfinished");
    ASSERT_TRUE(std::getline(lines, row)) << alone.out;
    // Searching backwards from position 0 can match only at the start of the row. The comma
    // belongs to the check: without it, a row for level 20 would pass as well.
    EXPECT_EQ(row.rfind("2,", 0), 0u) << row;
    EXPECT_FALSE(std::getline(lines, more)) << alone.out;
    auto workers = runGame({"sim", "--level", "2", "--runs", "2", "--csv", "--jobs", "2"});
    ASSERT_EQ(workers.exitCode, 0) << workers.err;
    // The texts must be equal byte for byte, so neither the figures nor their rounding may depend
    // on how the seeds are shared out or which worker finishes first.
    EXPECT_EQ(workers.out, alone.out);
}

// The balance run's progress redraws one line on the terminal: its own carriage returns reach
// it as they are, not shown as text.
TEST(GameRun, TheBalanceRunsProgressRedrawsOneLine) {
    auto r = runGame({"sim", "--level", "1", "--runs", "1", "--jobs", "1"}, 120);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("\rraces 1 of 5\rraces 2 of 5"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("\\x0d"), std::string::npos) << r.err;
}

// The edges of what a script and --level may say.
TEST(GameHardening, TheLastFrameIsAFrameAndARefusedLevelIsNotSaved) {
    TempDir data;
    // This is 2^63 - 1, the largest frame a script may name. The run stops after 3 frames and
    // never reaches it; what counts is that the script is accepted.
    data.write("last-quit.txt", "0 touch down\n9223372036854775807 quit\n");
    auto last = runGame({"--data-dir", data.path(), "--headless", "--frames", "3", "--script", data.file("last-quit.txt")});
    EXPECT_EQ(last.exitCode, 0) << last.err;
    EXPECT_EQ(runGame({"--data-dir", data.path(), "--headless", "--frames", "3", "--level", "41"}).exitCode, 2);
    // Exit code 1 means the key is absent. That holds only while neither the refused run nor the
    // plain run before it has stored a level in this shared folder.
    EXPECT_EQ(runGame({"--data-dir", data.path(), "save", "get", "SelectedLevel"}).exitCode, 1);
    auto ok = runGame({"--data-dir", data.path(), "--headless", "--frames", "3", "--level", "40", "--character", "5"});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    // --level counts from 1 but the saved value counts from 0, so level 40 is stored as 39.
    // --character counts from 0 on both sides, so 5 stays 5.
    EXPECT_EQ(runGame({"--data-dir", data.path(), "save", "get", "SelectedLevel"}).out, "39\n");
    EXPECT_EQ(runGame({"--data-dir", data.path(), "save", "get", "currentSelectedPlayer"}).out, "5\n");
}

TEST(GameHardening, ControlBytesOfArgumentsAndSavedKeysAreShownEscaped) {
    TempDir data;
    // An escape sequence that would colour a terminal, then a carriage return that would move the
    // cursor back to the start of the line.
    const std::string red = "\x1b[31mred\r";
    auto scene = runGame({"--data-dir", data.path(), "--headless", "--frames", "1", "--start-scene", red});
    EXPECT_EQ(scene.exitCode, 1);
    EXPECT_NE(scene.err.find("no scene named \"\\x1b[31mred\\x0d\""), std::string::npos) << scene.err;
    auto flag = runGame({"--data-dir", data.path(), "--no-such" + red});
    EXPECT_EQ(flag.exitCode, 2);
    ASSERT_EQ(runGame({"--data-dir", data.path(), "save", "set", "bell\x07" + red, "1"}).exitCode, 0);
    auto list = runGame({"--data-dir", data.path(), "save", "list"});
    // The list writes a carriage return as \r, where the scene message above has \x0d; the other
    // control bytes are in hexadecimal in both. The real tabs are the column separators and stay
    // as they are.
    EXPECT_NE(list.out.find("bell\\x07\\x1b[31mred\\r\tint\t1"), std::string::npos) << list.out;
    // No raw control byte of the three may reach either stream. This is also the only check on how
    // the unknown flag is printed, since its exit code says nothing about that.
    for (const auto* r : {&scene, &flag, &list})
        for (const char c : r->out + r->err)
            EXPECT_FALSE(c == '\x1b' || c == '\r' || c == '\x07') << r->out << r->err;
}

TEST(GameHardening, ValidateReportsEveryBadFileAndGoesOnToTheNext) {
    TempDir data;
    data.write("huge.json", R"({"objects": [{"name": "A", "transform": {"position": [1e400, 0, 0]}}]})");
    // The column follows from the nesting. The text before the first bracket takes 12 characters
    // and the outer object is level 1, so bracket number k is at column 12 + k and opens level k +
    // 1. Level 65, the first past 64, is bracket 64 at column 76.
    data.write("deep.json", "{\"objects\": " + std::string(5000, '[') + std::string(5000, ']') + "}");
    data.write("good.json", R"({"objects": [{"name": "A"}]})");
    // The good file comes last, so its "ok" shows that none of the three bad ones ended the run
    // early.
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
    // The child process inherits the working folder, which belongs to the whole test process. It
    // is put back straight after the run, or later code would resolve relative paths in the
    // temporary folder.
    std::filesystem::current_path(data.path());
    auto here = runGame({"validate", "good.json"});
    std::filesystem::current_path(before);
    EXPECT_EQ(here.exitCode, 0) << here.err;
    // The file is named as it was given, not by its full path.
    EXPECT_EQ(here.out, "good.json: ok\n");
}

// --level names a level as players count them. It is raced open or locked, so any balance race
// can be watched; a locked one is a practice: its win pays nothing and opens nothing.
TEST(GameHardening, ALevelGivenOnTheCommandLineIsRacedAndPaysOnlyWhenOpen) {
    struct Case {
        const char* unlocked;  // "TotalLevelsUnlocked" saved before, or null
        std::string after;     // the saved store after the driven win
        bool practice;
    };
    const Case cases[] = {
        {nullptr, "SelectedLevel\tint\t1\n", true},
        {"1", "SelectedLevel\tint\t1\nTotalCoinsEarned\tint\t125\nTotalLevelsUnlocked\tint\t2\n", false},
        {"20", "SelectedLevel\tint\t1\nTotalCoinsEarned\tint\t125\nTotalLevelsUnlocked\tint\t20\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unlocked ? c.unlocked : "a new store");
        TempDir data;
        if (c.unlocked) {
            ASSERT_EQ(runGame({"--data-dir", data.path(), "save", "set", "TotalLevelsUnlocked", c.unlocked}).exitCode, 0);
        }
        auto r = runGame({"--data-dir", data.path(), "--headless", "--print-log", "--drive", "careful", "--level", "2", "--seed", "1"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE((r.out + r.err).find("tapstride: race won"), std::string::npos) << r.out << r.err;
        EXPECT_EQ(r.err.find("a practice race") != std::string::npos, c.practice) << r.err;
        // An open level's win keeps its run as the level's best (the code itself is the run's);
        // a practice keeps none.
        std::string saved = runGame({"--data-dir", data.path(), "save", "list"}).out;
        const std::string best = "BestRun1\tstring\t";
        const std::size_t at = saved.find(best);
        EXPECT_EQ(at != std::string::npos, !c.practice) << saved;
        if (at != std::string::npos) saved.erase(at, saved.find('\n', at) + 1 - at);
        EXPECT_EQ(saved, c.after);
    }
}

// A level or character saved by an older build, or by hand, past what the race holds.
TEST(GameHardening, ASavedChoicePastTheContentFallsBackAndTheRaceEnds) {
    TempDir data;
    // A failed ASSERT leaves only this lambda, so the test itself would go on to the race with the
    // value not set.
    auto set = [&](const char* key, const char* value) {
        ASSERT_EQ(runGame({"--data-dir", data.path(), "save", "set", key, value}).exitCode, 0);
    };
    set("SelectedLevel", "99");
    set("currentSelectedPlayer", "-4");
    auto r = runGame({"--data-dir", data.path(), "--headless", "--frames", "20000", "--start-scene", "Race", "--drive",
                      "careless"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("tapstride: race "), std::string::npos) << r.out;
    // Both bounds count from 0, so 39 is the last of the forty levels and 99 lies past it.
    EXPECT_NE(r.err.find("saved \"SelectedLevel\" 99 is not a level of this race (0 to 39): using 0"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("saved \"currentSelectedPlayer\" -4 is not a character"), std::string::npos) << r.err;
    // The fallback is also written back: the saved 99 has become 0 by the end of the run.
    EXPECT_EQ(runGame({"--data-dir", data.path(), "save", "get", "SelectedLevel"}).out, "0\n");
}

// Back twice on the main menu ends the run with 0 at that frame, as closing the window does;
// in the window too, where nothing but the game takes the key (no ad fills).
TEST(GameRun, BackTwiceOnTheMainMenuEndsTheRun) {
    EnvironmentVariable x11("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr), video("SDL_VIDEODRIVER", nullptr),
        audio("SDL_AUDIODRIVER", "dummy");
    TempDir data;
    // The first back closes the consent panel of a first start; the next two are the menu's.
    data.write("back.txt", "30 key escape\n60 key escape\n90 key escape\n");
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "window" : "headless");
        std::vector<std::string> args = {"--start-scene", "MenuScene", "--frames", "600", "--ads", "no-fill", "--script",
                                         data.file("back.txt"), "--data-dir", data.path(), "--print-log"};
        if (window) args.insert(args.end(), {"--window", "180x320"});
        else args.push_back("--headless");
        auto r = runGame(args, 60);
        if (window && r.exitCode == 1 && r.err.find("no window could be opened") != std::string::npos)
            GTEST_SKIP() << "no GL context on this machine: " << r.err;
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("ran 91 frames"), std::string::npos) << r.out;
        EXPECT_EQ(countOf(r.err, "notice: Press back again to leave"), 1) << r.err;
    }
}
