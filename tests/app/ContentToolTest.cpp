// The content tool (tools/make_race_content.py) on a levels file a person edited badly: every
// fault is one line "level N: field: reason" and exit 1, never a traceback, and nothing is
// written; what it does write is strict JSON, and what is committed is what it writes. Every
// component it writes is checked against the game's schema (the build's schema.json) first. A bad
// command line is argparse's usage and exit 2.
#include "core/StoreScriptHandler.hpp"
#include "tests/support/RunProcess.hpp"
#include "tests/support/Sanitized.hpp"
#include "tests/support/SourceTree.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

using namespace ts::test;

namespace {

const std::string kTool = std::string(TAPSTRIDE_FIXTURES_DIR) + "/../../tools/make_race_content.py";
// The component types of this build, as `tapstride schema --json` wrote them.
const std::string kSchema = TAPSTRIDE_SCHEMA_FILE;

ProcessResult runTool(const TempDir& dir, const std::string& levels) {
    dir.write("levels.json", levels);
    return runProcess("/usr/bin/env",
                      {"python3", kTool, "--levels", dir.file("levels.json"), "--out", dir.file("out"), "--schema", kSchema});
}

// A shipped level with one field replaced (or removed, for an empty value).
std::string levelWith(const std::string& field, const std::string& value) {
    std::string level = R"({"name": "Harbour Sprint", "env": "water", "reward": 100, "aiSpeed": 3.91, "sweep": 40,
        "track": ["straight 6", "rotator 76", "stop", "sweeper", "turn 17 30", "pendulum 1.92", "pendulum 1.91", "sweeper"]})";
    nlohmann::json doc = nlohmann::json::parse(level);
    // The value is JSON text, not a plain string: 5000000 gives a number, while a text has to
    // bring its own quotes. With an empty value the field is gone from the level, which the tool
    // reports as null in the case for reward.
    if (value.empty())
        doc.erase(field);
    else
        doc[field] = nlohmann::json::parse(value, nullptr, true, true);
    // Going through the parser rewrites numbers: 1e12 is read as floating point and comes out as
    // 1000000000000.0, so the tool meets a number that is not a whole one. A bare NaN or 1e400
    // would not get through this parser, so the cases for those spell out the whole file instead.
    return doc.dump();
}

// Puts a good level before the one under test, so a fault in the second must be reported as "level
// 2". Levels are counted from 1 in the messages, but sections from 0: a bad second section is
// track[1].
std::string levels(const std::string& second) {
    return R"({"levels": [)" + levelWith("name", "\"First\"") + ", " + second + "]}";
}

} // namespace

TEST(ContentTool, EveryBadFieldIsNamedWithItsLevelAndNothingIsWritten) {
    TempDir dir;
    struct Case {
        std::string levels;
        std::string message;
    };
    const std::vector<Case> cases = {
        {levels(levelWith("reward", "")), "level 2: reward: expected a whole number of coins, not null"},
        {levels(levelWith("reward", "\"100\"")), "level 2: reward: expected a whole number of coins, not text"},
        {levels(levelWith("reward", "true")), "level 2: reward: expected a whole number of coins, not true or false"},
        {levels(levelWith("reward", "5000000")), "level 2: reward: 5000000 is outside 0 to 1000000"},
        {levels(levelWith("reward", "-5000")), "level 2: reward: -5000 is outside 0 to 1000000"},
        {levels(levelWith("reward", "1e12")), "level 2: reward: expected a whole number of coins, not a number"},
        {levels(levelWith("env", "\"moon\"")), "level 2: env: expected one of water, jungle, desert, rock"},
        {levels(levelWith("name", "")), "level 2: name: expected a text of 1 to 80 printable characters"},
        {levels(levelWith("aiSpeed", "0")), "level 2: aiSpeed: 0 is outside 1 to 20"},
        {levels(levelWith("aiSpeed", "-3")), "level 2: aiSpeed: -3 is outside 1 to 20"},
        {levels(levelWith("sweep", "\"fast\"")), "level 2: sweep: expected a number, not text"},
        {levels(levelWith("track", "\"straight 6\"")), "level 2: track: expected a list of 1 to 100 sections"},
        {levels(levelWith("track", "[\"straight 6\", \"pendulum 0\"]")), "level 2: track[1]: 'pendulum 0': speed 0 is outside 0.1 to 10"},
        {levels(levelWith("track", "[\"straight nan\"]")), "level 2: track[0]: 'straight nan': length must be a finite number"},
        {levels(levelWith("track", "[\"rotator inf\"]")), "level 2: track[0]: 'rotator inf': speed must be a finite number"},
        {levels(levelWith("track", "[\"straight 1e9\"]")), "level 2: track[0]: 'straight 1e9': length 1e9 is outside 0 to 500"},
        {levels(levelWith("track", "[\"turn 10 -400\"]")), "level 2: track[0]: 'turn 10 -400': angle -400 is outside 0 to 180 either way"},
        {levels(levelWith("track", "[\"straight 6\", 7]")), "level 2: track[1]: expected a section text"},
        {levels(levelWith("track", "[\"straight 400\", \"straight 400\", \"straight 400\"]")), "level 2: track: 1200 units in all"},
        {R"({"levels": [{"name": "A", "env": "water", "reward": 1e400, "track": []}]})", "levels.json: the number 1e400 is too large"},
        {R"({"levels": [{"name": "A", "env": "water", "reward": NaN, "track": []}]})", "levels.json: NaN is not a number JSON allows"},
        {R"({"levels": [{"name": "A", "env": "water", "reward": -Infinity, "track": []}]})", "levels.json: -Infinity is not a number JSON allows"},
        {R"({"levels": []})", "levels: expected 1 to 200 levels, not 0"},
        {R"({"levels": {}})", "levels: expected an object with a list \"levels\""},
        {R"([1, 2])", "levels: expected an object with a list \"levels\""},
        {R"({"levels": [3]})", "level 1: expected an object, not a number"},
        {"{\"levels\": " + std::string(100000, '[') + std::string(100000, ']') + "}", "levels.json: nested too deep"},
        {"{\"levels\": [", "levels.json: not valid JSON: line 1, column 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        auto r = runTool(dir, c.levels);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Traceback"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out/scenes/Race.json")));
    }
}

// The tool's bound on a reward or price is the game's wallet's, so the tool never writes a
// scene that validate then refuses.
TEST(ContentTool, ItsBoundOnCoinsIsTheWallets) {
    const std::string tools = std::string(TAPSTRIDE_FIXTURES_DIR) + "/../../tools";
    auto r = runProcess("/usr/bin/env", {"python3", "-B", "-c",
                                         "import sys; sys.path.insert(0, sys.argv[1]); import level_fields; print(level_fields.MAX_REWARD)",
                                         tools});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, std::to_string(ts::StoreScriptHandler::kMaxAmount) + "\n");
}

TEST(ContentTool, TheShippedLevelsGiveStrictJson) {
    // The tool is Python: it runs the same under the sanitizer build, so the release build runs it.
    if (kSanitized) GTEST_SKIP() << "the release build runs the content tool";
    TempDir dir;
    std::ifstream in(std::string(TAPSTRIDE_FIXTURES_DIR) + "/../../content/levels.json");
    std::stringstream shipped;
    shipped << in.rdbuf();
    auto r = runTool(dir, shipped.str());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* file : {"scenes/Race.json", "scenes/Race/Level0.json", "scenes/Race/Level39.json", "scenes/Menu.json",
                             "scenes/Splash.json", "scenes/AltMenu.json", "templates/HitEffect.json"}) {
        SCOPED_TRACE(file);
        std::ifstream f(dir.file("out/") + file);
        std::stringstream text;
        text << f.rdbuf();
        EXPECT_FALSE(nlohmann::json::parse(text.str(), nullptr, false).is_discarded());
        for (const char* word : {"NaN", "Infinity"}) EXPECT_EQ(text.str().find(word), std::string::npos);
    }
}

namespace {

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file under the folder, by its path inside it, with when it was last written and its size:
// a file written again with the same bytes shows too.
std::map<std::string, std::pair<std::filesystem::file_time_type, std::uintmax_t>> snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::pair<std::filesystem::file_time_type, std::uintmax_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] = {entry.last_write_time(), entry.file_size()};
    return files;
}

} // namespace

// The scenes and templates in content/ are the tool's output from the levels files beside them,
// as they are now: run again into a scratch folder, it writes the very same bytes, and nothing
// in content/ is left over from an older run. Only its inputs and the hand-made example scene
// are not the tool's.
TEST(ContentTool, TheCommittedContentIsWhatTheToolWrites) {
    // The tool is Python: it runs the same under the sanitizer build, so the release build runs it.
    if (kSanitized) GTEST_SKIP() << "the release build runs the content tool";
    TempDir dir;
    auto r = runProcess("/usr/bin/env", {"python3", kTool, "--out", dir.file("out"), "--schema", kSchema});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto written = snapshot(dir.file("out"));
    for (const auto& [file, stamp] : written) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(std::filesystem::exists(kContent / file));
        EXPECT_TRUE(fileText(kContent / file) == fileText(std::filesystem::path(dir.file("out")) / file))
            << "content/" << file << " differs from what the tool writes now: run python3 tools/make_race_content.py";
    }
    const std::set<std::string> inputs = {"levels.json", "timed_levels.json", "text_limits.json", "scenes/Example.json"};
    for (const auto& [file, stamp] : snapshot(kContent))
        EXPECT_TRUE(written.count(file) || inputs.count(file)) << "content/" << file << " is not written by the tool";
}

// Both tools parse their command lines alike: a bad one exits with 2 and the usage, --help
// prints it and exits with 0, and neither reads a level or writes a file.
TEST(ContentTool, ABadCommandLineGetsTheUsageAndWritesNothing) {
    TempDir dir;
    dir.write("file", "not a folder");
    const std::string timedTool = kContent.string() + "/../tools/timed_content.py";
    const struct {
        std::string tool;
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {kTool, {"--out"}, 2, "argument --out: expected one argument"},
        {kTool, {"--summary", "--levels"}, 2, "argument --levels: expected one argument"},
        {kTool, {"--timed"}, 2, "argument --timed: expected one argument"},
        {kTool, {"--out", "--summary"}, 2, "argument --out: expected one argument"},
        {kTool, {"--out", ""}, 2, "argument --out: expected a folder"},
        {kTool, {"--out", dir.file("file")}, 2, "argument --out: expected a folder"},
        {kTool, {"--levles", "levels.json"}, 2, "unrecognized arguments: --levles"},
        {kTool, {"content"}, 2, "unrecognized arguments: content"},
        {kTool, {"--help"}, 0, "--out DIR"},
        {kTool, {"-h"}, 0, "--out DIR"},
        {timedTool, {"--timed"}, 2, "argument --timed: expected one argument"},
        {timedTool, {"--levels"}, 2, "argument --levels: expected one argument"},
        {timedTool, {"--out", dir.file("out")}, 2, "unrecognized arguments: --out"},
        {timedTool, {"--help"}, 0, "--timed FILE"},
    };
    const auto before = snapshot(kContent);
    for (const auto& c : cases) {
        std::vector<std::string> args = {"python3", c.tool};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string line;
        for (const std::string& a : c.args) line += " '" + a + "'";
        SCOPED_TRACE(c.tool.substr(c.tool.rfind('/') + 1) + line);
        auto r = runProcess("/usr/bin/env", args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        const std::string& shown = c.exitCode == 0 ? r.out : r.err;
        EXPECT_EQ(shown.rfind("usage: ", 0), 0u) << shown;
        EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
        EXPECT_EQ(r.err.find("Traceback"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
    }
    EXPECT_TRUE(snapshot(kContent) == before) << "a bad command line or --help wrote into content/";
}

namespace {

const std::string kTools = kContent.string() + "/../tools";
const std::string kWrongFields = std::string(TAPSTRIDE_FIXTURES_DIR) + "/tools/wrong_fields.py";

} // namespace

// A builder that names a field the component does not have, or gives a field a value of another
// type (or an unknown type, operation or argument), stops at that component: one line naming the
// file, the object's path, the type and the field, as the game's validate names it, and no file
// is written. The same document written unchecked, the game refuses with the same words.
TEST(ContentTool, ABuilderNamingAWrongFieldOrTypeStopsWithItsPlaceAndWritesNothing) {
    const struct {
        const char* fault;
        std::string message;
    } cases[] = {
        {"field", "Canvas/Title: TextLabel.txt: unknown field"},
        {"type", "Canvas/Title: TextLabel.fontSize: expected a number, got a string"},
        {"enum", "Canvas/Title: TextLabel.alignment: \"Middle\" is not a value of TextAlignment"},
        {"component", "Canvas/Title: components[1]: unknown component type \"Picture\""},
        {"op", "Canvas/Banner: Button.onClick[0]: unknown operation \"ShowBanners\" of AdsTestPanel"},
        {"arg", "Canvas/Banner: Button.onClick[0]: AdsTestPanel.ShowBanner takes no argument"},
        {"ref", "Canvas: AdsTestPanel.rewardText: expected a component reference \"@Path#TextLabel\", got \"Canvas/Title\""},
        {"struct", "Ground: Scenery.pieces[0].colour: unknown field"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TempDir dir;
        auto r = runProcess("/usr/bin/env", {"python3", "-B", kWrongFields, kTools, kSchema, dir.file("out"), c.fault});
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_EQ(r.err, "scenes/Test.json: " + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir.file("out"))) << "the tool wrote a file";
        auto raw = runProcess("/usr/bin/env", {"python3", "-B", kWrongFields, kTools, kSchema, dir.file("raw"), c.fault, "unchecked"});
        ASSERT_EQ(raw.exitCode, 0) << raw.err;
        auto game = runGame({"validate", dir.file("raw/scenes/Test.json")});
        EXPECT_EQ(game.exitCode, 1);
        EXPECT_NE(game.err.find(c.message), std::string::npos) << game.err;
    }
    // Without a fault the same builder writes its scene, and the game takes it.
    TempDir dir;
    auto r = runProcess("/usr/bin/env", {"python3", "-B", kWrongFields, kTools, kSchema, dir.file("out"), "none"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto game = runGame({"validate", dir.file("out/scenes/Test.json")});
    EXPECT_EQ(game.exitCode, 0) << game.err;
}

// The schema file is the build's, but it is read as any input is: one that is missing, too
// large, not JSON or not a schema stops the tool with its name and the reason, before a level
// is read or a file written.
TEST(ContentTool, ABadSchemaFileStopsTheToolBeforeAnythingIsWritten) {
    TempDir dir;
    const struct {
        std::string text;  // empty: no file
        std::string message;
    } cases[] = {
        {"", "schema.json: no such file: build the game (cmake --build --preset release writes it), or give --schema FILE"},
        {"{\"components\": [", "schema.json: not valid JSON: line 1, column 17"},
        {std::string(5 * 1024 * 1024, ' '), "schema.json: larger than 4194304 bytes"},
        {"[]", "schema.json: expected an object with a list \"components\""},
        {R"({"components": [{"name": "A", "fields": [{"name": "x", "type": "number"}], "ops": []}]})",
         "schema.json: A.x: unknown type \"number\""},
        {R"({"components": [{"name": "A", "fields": [], "ops": [{"name": "go", "arg": "string"}]}]})",
         "schema.json: A: ops[0]: expected {\"name\", \"arg\"} with arg one of none, int, float, bool"},
        {R"({"components": [{"name": "A", "fields": [{"name": "x", "type": "enum", "values": [{"name": "a", "value": NaN}]}], "ops": []}]})",
         "schema.json: NaN is not a number JSON allows"},
        {R"({"components": [{"name": "A", "fields": [], "ops": []}, {"name": "A", "fields": [], "ops": []}]})",
         "schema.json: components[1]: A is there twice"},
        {"{\"components\": [{\"name\": \"A\", \"ops\": [], \"fields\": [{\"name\": \"x\", \"type\": \"array\", \"of\": " +
             [] {
                 std::string deep;
                 for (int i = 0; i < 20; ++i) deep += "{\"type\": \"array\", \"of\": ";
                 return deep + "{\"type\": \"int\"}" + std::string(20, '}');
             }() + "}]}]}",
         "schema.json: A.x[][][][][][][][][][][][][][][][][]: nested deeper than 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::filesystem::remove(dir.file("schema.json"));
        if (!c.text.empty()) dir.write("schema.json", c.text);
        auto r = runProcess("/usr/bin/env", {"python3", "-B", kTool, "--out", dir.file("out"), "--schema", dir.file("schema.json")});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Traceback"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
    }
}
