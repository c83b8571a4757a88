/*
 * Runs the save command inside the test process through one helper that captures its exit status
 * and both output streams, then compares them with tables of expected results. Every test works in
 * a temporary directory that its guard object removes at the end of the scope. The steps of the
 * session test share one directory, so their order matters, while the type test makes a fresh one
 * for each case. Where the printed text is not proof enough, a test opens the store file itself or
 * checks that it is absent.
 */
#include "app/SaveCommand.hpp"

#include "engine/services/KeyValueStore.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace ts {
namespace {

namespace fs = std::filesystem;

class SaveDir {
public:
    // mkdtemp overwrites the six X's in the buffer it is given, so the name must be a writable
    // string and path_ can only be taken from it after the call.
    SaveDir() {
        std::string name = (fs::temp_directory_path() / "tapstride-save-XXXXXX").string();
        if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
        path_ = name;
    }
    // The error_code overload reports a failed removal without throwing; an exception leaving a
    // destructor would end the whole test program.
    ~SaveDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // A copy would delete the directory when it went out of scope, while the first object was
    // still using it.
    SaveDir(const SaveDir&) = delete;
    SaveDir& operator=(const SaveDir&) = delete;
    std::string path() const { return path_.string(); }
    std::string store() const { return (path_ / kStoreFileName).string(); }

private:
    fs::path path_;
};

// The tests expect exit 0 for success, 1 for a missing key or a store that cannot be used or
// written, and 2 for bad usage or a refused value.
struct Outcome {
    int exit;
    std::string out;
    std::string err;
};

// The streams are new on each call, so an Outcome holds the text of that call alone. The args
// start at the subcommand, as in {"get", "coins"}.
Outcome save(const std::vector<std::string>& args, const std::string& dataDir) {
    std::ostringstream out;
    std::ostringstream err;
    const int exit = runSaveCommand(args, dataDir, out, err);
    return {exit, out.str(), err.str()};
}

// One session at the shell, each step on what the previous ones left.
TEST(SaveCommand, ASessionOfListGetSetClear) {
    struct Step {
        std::vector<std::string> args;
        int exit;
        std::string out;
        std::string errHas;
    };
    // Later rows depend on earlier ones: the list shows the seven entries set above it, sorted by
    // key, and "coins" changes from int 250 to the string "gold" near the end. A tab or newline in
    // a value is printed raw by get but as \t or \n by list, which keeps one entry to a line. The
    // "--" ends the options, so "--on" is stored as a value.
    const Step steps[] = {
        {{"list"}, 0, "", ""},
        {{"get", "coins"}, 1, "", "coins"},
        {{"set", "coins", "250"}, 0, "", ""},
        {{"set", "best.lap", "61.25"}, 0, "", ""},
        {{"set", "car", "Vesper"}, 0, "", ""},
        {{"set", "--type", "string", "zip", "01234"}, 0, "", ""},
        {{"set", "offset", "-5"}, 0, "", ""},
        {{"set", "note", "tab\there\nnext"}, 0, "", ""},
        {{"set", "flag", "--", "--on"}, 0, "", ""},
        {{"get", "coins"}, 0, "250\n", ""},
        {{"get", "best.lap"}, 0, "61.25\n", ""},
        {{"get", "note"}, 0, "tab\there\nnext\n", ""},
        {{"get", "Coins"}, 1, "", "Coins"},
        {{"list"},
         0,
         "best.lap\tfloat\t61.25\n"
         "car\tstring\tVesper\n"
         "coins\tint\t250\n"
         "flag\tstring\t--on\n"
         "note\tstring\ttab\\there\\nnext\n"
         "offset\tint\t-5\n"
         "zip\tstring\t01234\n",
         ""},
        {{"set", "coins", "gold"}, 0, "", ""},
        {{"get", "coins"}, 0, "gold\n", ""},
        {{"clear"}, 0, "", ""},
        {{"list"}, 0, "", ""},
    };
    SaveDir dir;
    for (const Step& step : steps) {
        std::string shown;
        for (const std::string& arg : step.args) shown += arg + " ";
        SCOPED_TRACE(shown);
        const Outcome run = save(step.args, dir.path());
        EXPECT_EQ(run.exit, step.exit);
        EXPECT_EQ(run.out, step.out);
        // Searching for an empty string succeeds in any text, so a step that expects silence needs
        // its own exact comparison.
        if (step.errHas.empty()) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_NE(run.err.find(step.errHas), std::string::npos) << run.err;
        }
    }
}

// What set stores, read back through the store itself; a refused value leaves no file.
TEST(SaveCommand, SetTakesTheTypeFromTheValueOrFromType) {
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string type;
        std::string value;
    };
    // Without --type, a whole number that fits 32 bits is an int, a decimal or exponent form is a
    // float and other text is a string. 1e3 is stored as "1000". 99999999999 is past the int range
    // and is refused, not turned into a string, yet with --type float it is stored as 1e+11. Plain
    // "inf" is a string, but --type float accepts "-inf".
    const Case cases[] = {
        {{"set", "k", "42"}, 0, "int", "42"},
        {{"set", "k", "-2147483648"}, 0, "int", "-2147483648"},
        {{"set", "k", "0.1"}, 0, "float", "0.1"},
        {{"set", "k", "1e3"}, 0, "float", "1000"},
        {{"set", "k", "nan"}, 0, "string", "nan"},
        {{"set", "k", "inf"}, 0, "string", "inf"},
        {{"set", "k", "12abc"}, 0, "string", "12abc"},
        {{"set", "k", " 5"}, 0, "string", " 5"},
        {{"set", "k", "0x10"}, 0, "string", "0x10"},
        {{"set", "k", ""}, 0, "string", ""},
        {{"set", "k", "7", "--type", "float"}, 0, "float", "7"},
        {{"set", "k", "7", "--type=string"}, 0, "string", "7"},
        {{"set", "k", "99999999999", "--type", "float"}, 0, "float", "1e+11"},
        {{"set", "k", "-inf", "--type", "float"}, 0, "float", "-inf"},
        {{"set", "k", "99999999999"}, 2, "", ""},
        {{"set", "k", "1e999"}, 2, "", ""},
        {{"set", "k", "1.5", "--type", "int"}, 2, "", ""},
        {{"set", "k", "abc", "--type", "int"}, 2, "", ""},
        {{"set", "k", "abc", "--type", "float"}, 2, "", ""},
        {{"set", "k", "1", "--type", "bool"}, 2, "", ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += arg + " ";
        SCOPED_TRACE(shown);
        // A store left by an earlier case would break the check that a refused value leaves no
        // file.
        SaveDir dir;
        const Outcome run = save(c.args, dir.path());
        EXPECT_EQ(run.exit, c.exit) << run.err;
        if (c.exit != 0) {
            EXPECT_NE(run.err, "");
            EXPECT_FALSE(fs::exists(dir.store()));
            continue;
        }
        // A second store object opened on the same path shows what reached the disk, whatever the
        // command printed.
        const auto entries = KeyValueStore(dir.store()).entries();
        // The assertion ends the test before entries[0] can index an empty list.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].type, c.type);
        EXPECT_EQ(entries[0].value, c.value);
    }
}

TEST(SaveCommand, BadUsageExitsTwoWithTheUsage) {
    const std::vector<std::string> cases[] = {
        {},
        {"frobnicate"},
        {"get"},
        {"get", "a", "b"},
        {"set", "k"},
        {"set", "k", "v", "extra"},
        {"list", "extra"},
        {"clear", "now"},
        {"list", "--type", "int"},
        {"set", "k", "v", "--type"},
        {"set", "k", "v", "--force"},
    };
    // One directory serves all the cases because none may create the store: a file left by any of
    // them fails the single check after the loop.
    SaveDir dir;
    for (const auto& args : cases) {
        std::string shown;
        for (const std::string& arg : args) shown += arg + " ";
        SCOPED_TRACE(shown);
        const Outcome run = save(args, dir.path());
        EXPECT_EQ(run.exit, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("usage:"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(dir.store()));
}

// get on a key that is not saved names the saved keys a slip of the keyboard away, nearest first.
TEST(SaveCommand, GetOnAMissingKeyNamesTheNearestSavedKeys) {
    SaveDir dir;
    for (const char* key : {"TotalCoinsEarned", "currentPlayer", "currentSelectedPlayer", "lap1", "lap2", "lap3", "lap4", "Vol"})
        ASSERT_EQ(save({"set", key, "1"}, dir.path()).exit, 0);
    struct Case {
        std::string key;
        std::string said;
    };
    // "lap" is one added character from lap1 to lap4, but only the first three are named. A
    // difference in case alone, as in "vol" and "Vol", still gets a suggestion. The empty key gets
    // none, and neither does one of 5000 characters.
    const Case cases[] = {
        {"TotalCoinEarned", "no entry \"TotalCoinEarned\"; did you mean \"TotalCoinsEarned\"?\n"},
        {"currentplayer", "no entry \"currentplayer\"; did you mean \"currentPlayer\"?\n"},
        {"currentSelectedPlayr", "no entry \"currentSelectedPlayr\"; did you mean \"currentSelectedPlayer\"?\n"},
        {"vol", "no entry \"vol\"; did you mean \"Vol\"?\n"},
        {"lap", "no entry \"lap\"; did you mean \"lap1\", \"lap2\" or \"lap3\"?\n"},
        {"lap5", "no entry \"lap5\"; did you mean \"lap1\", \"lap2\" or \"lap3\"?\n"},
        {"SelectedLevel", "no entry \"SelectedLevel\"\n"},
        {"", "no entry \"\"\n"},
        {std::string(5000, 'x'), "no entry \"" + std::string(5000, 'x') + "\"\n"},
    };
    for (const Case& c : cases) {
        // The cut keeps the 5000-character key from flooding a failure message.
        SCOPED_TRACE(c.key.substr(0, 40));
        const Outcome run = save({"get", c.key}, dir.path());
        EXPECT_EQ(run.exit, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "tapstride save: " + c.said);
    }
}

// A set that cannot reach a file must not look like it worked.
TEST(SaveCommand, AStoreThatCannotBeUsedExitsOne) {
    SaveDir dir;
    // A regular file stands where the data directory should be, so no store file can be created
    // beneath it. The loop's second value is an empty directory name.
    const std::string blocker = dir.path() + "/blocker";
    std::ofstream(blocker) << "a file, not a directory";
    for (const std::string& dataDir : {blocker, std::string()}) {
        SCOPED_TRACE(dataDir);
        const Outcome run = save({"set", "coins", "1"}, dataDir);
        EXPECT_EQ(run.exit, 1);
        EXPECT_NE(run.err, "");
    }
}

// A store that opens but whose file refuses the write (a fuzzer's find): the value is kept for
// the run, and set must still say it was not saved.
TEST(SaveCommand, AWriteTheFileRefusesIsNotReportedAsSaved) {
    SaveDir dir;
    // The command gets a copy under the store's usual name, so a write attempt cannot alter the
    // corpus file.
    std::filesystem::copy_file(std::string(TAPSTRIDE_FIXTURES_DIR) + "/../../fuzz/corpus/store/regression-fails-at-write",
                               dir.path() + "/" + kStoreFileName);
    const Outcome run = save({"set", "TotalCoinsEarned", "5000"}, dir.path());
    EXPECT_EQ(run.exit, 1);
    // Exit 1 is also used for other failures, so the message has to name the key and say that it
    // was not saved.
    EXPECT_NE(run.err.find("\"TotalCoinsEarned\" could not be saved"), std::string::npos) << run.err;
}

} // namespace
} // namespace ts
