// The timed mode's content: the tool's check of the timed levels (tools/timed_content.py, run
// alone: it writes nothing), the templates it wrote, and `validate` on templates edited badly.
#include "tests/support/JsonFile.hpp"
#include "tests/support/RunProcess.hpp"
#include "tests/support/SourceTree.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace ts::test;
using nlohmann::json;

namespace {

// Each call overwrites timed.json, so a test can reuse one directory for case after case. Going
// through env finds python3 on the PATH.
ProcessResult checkTimed(const TempDir& dir, const std::string& timed) {
    dir.write("timed.json", timed);
    return runProcess("/usr/bin/env", {"python3", kRoot + "/tools/timed_content.py", "--timed", dir.file("timed.json")});
}

// A level the tool accepts, used as the first entry beside a bad one and as the base for the
// objective cases. By the sum shown in the test below, its track is 8 + 40 + 12 = 60 units, or 12
// s at 5 a second. With a quarter more that is 15 s, well under its limit of 30.
const char* kGood = R"({"name": "Warm Up", "env": "water", "track": ["straight 40"], "timeLimit": 30, "objective": "Run"})";

} // namespace

TEST(TimedContent, TheToolRefusesABadTimedLevelNamingIt) {
    // Each entry goes second in the list, after a good level, so the message must count to 2 and
    // not just blame the first. Quick needs 24 s and a quarter more, 30 s, so its limit of 29 is
    // one second short. Faults in a single field are reported by number and field, while those of
    // the track or the time limit also give the level's name.
    const struct {
        std::string second;
        std::string message;
    } cases[] = {
        // 8 + 100 + 12 units at 5 a second: 24 s, and a quarter more to spare.
        {R"({"name": "Quick", "env": "water", "track": ["straight 100"], "timeLimit": 29, "objective": "Run"})",
         "timed level 2 (Quick): a time limit of 29 s is too short: a runner at 5 units a second needs 24.0 s (24.0 s running, "
         "0.0 s waiting at 0 hurdles); give it at least 30 s"},
        {R"({"name": "Harbour", "race": 1, "timeLimit": 45, "objective": "Run"})",
         "timed level 2 (Harbour): a time limit of 45 s is too short"},
        {R"({"name": "Far", "race": 99, "timeLimit": 45, "objective": "Run"})", "timed level 2: race: expected a race level from 1 to 40"},
        {R"({"name": "Both", "race": 1, "track": ["straight 9"], "timeLimit": 45, "objective": "Run"})",
         "timed level 2: race, track: give either the number of a race level or a track of its own"},
        {R"({"name": "Blink", "race": 1, "timeLimit": 90, "cutScene": 1, "objective": "Run"})",
         "timed level 2: cutScene: 1 s is too short to see"},
        {R"({"name": "Long", "race": 1, "timeLimit": 90, "objective": ")" + std::string(500, 'x') + R"("})",
         "timed level 2: objective: expected a text of 1 to 120 printable characters"},
        {R"({"name": "Slow", "race": 1, "timeLimit": "fast", "objective": "Run"})", "timed level 2: timeLimit: expected a number, not text"},
        {R"({"name": "Rich", "race": 1, "timeLimit": 90, "objective": "Run", "reward": 5})", "timed level 2: reward: not a field"},
        {R"({"name": "Moon", "env": "moon", "track": ["straight 40"], "timeLimit": 90, "objective": "Run"})",
         "timed level 2: env: expected one of water, jungle, desert, rock"},
        {R"({"name": "Odd", "env": "rock", "track": ["loop 40"], "timeLimit": 90, "objective": "Run"})",
         "timed level 2 (Odd): 'loop 40': unknown section 'loop'"},
        // The name sits on the level's button in the timed menu.
        {R"({"name": "A Very Long Way Round The Bay", "race": 1, "timeLimit": 90, "objective": "Run"})",
         "timed level 2: name: expected a text of 1 to 24 printable characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        TempDir dir;
        auto r = checkTimed(dir, std::string(R"({"timedLevels": [)") + kGood + ", " + c.second + "]}");
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Python also exits with 1 on an uncaught exception, so the status alone cannot tell a
        // refusal from a crash.
        EXPECT_EQ(r.err.find("Traceback"), std::string::npos) << r.err;
    }
    // The level panel holds thirty buttons.
    std::string many = R"({"timedLevels": [)" + std::string(kGood);
    // The text already holds one level, so counting from 1 adds thirty more and makes 31, one past
    // the limit. The empty list tests the other end.
    for (int i = 1; i < 31; ++i) many += std::string(", ") + kGood;
    for (const auto& [levels, message] : {std::pair<std::string, const char*>{R"({"timedLevels": []})", "expected 1 to 30 levels, not 0"},
                                          {many + "]}", "expected 1 to 30 levels, not 31"}}) {
        TempDir dir;
        auto r = checkTimed(dir, levels);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(std::string("timed levels: ") + message), std::string::npos) << r.err;
    }
}

TEST(TimedContent, DemoPlaysTenOrMoreTemplatesSomeWithACutScene) {
    const json scenes = readJson(kRoot + "/content/scenes.json");
    bool registered = false;
    for (const json& s : scenes) registered = registered || (s["name"] == "Demo" && s["file"] == "scenes/Demo.json");
    EXPECT_TRUE(registered);
    const json demo = readJson(kRoot + "/content/scenes/Demo.json");
    // Stays null if no object has the expected name. A null value has size 0, so the assertion
    // below then stops the test before the loop.
    json levels;
    for (const json& o : demo["objects"])
        if (o["name"] == "GameplayDialogs") levels = o["components"][0]["fields"]["Levels"];
    ASSERT_GE(levels.size(), 10u);
    int cutScenes = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(i);
        // The list counts from 0 and the files from 1, so Levels[0] must be TimedLevel1.json. A
        // gap or a swap in the numbering fails here.
        EXPECT_EQ(levels[i], "$templates/TimedLevel" + std::to_string(i + 1) + ".json");
        // The template is copied out of the temporary document, which keeps the reference to its
        // fields valid. The level's model must be the first component on the root, because it is
        // looked up by position.
        const json root = readJson(kRoot + "/content/templates/TimedLevel" + std::to_string(i + 1) + ".json")["template"];
        const json& model = root["components"][0]["fields"];
        EXPECT_FALSE(model["primaryObjective"].get<std::string>().empty());
        EXPECT_GT(model["timeAloted"].get<double>(), 0.0);
        if (model["containsCutScene"].get<bool>()) {
            ++cutScenes;
            // The cut scene's end hides its camera, so the follow camera draws again.
            EXPECT_EQ(model["onCutSceneEndEvent"][0]["op"], "Hide");
        }
    }
    // Together the two bounds keep both kinds of level in the content: at least three with a cut
    // scene and at least one without.
    EXPECT_GE(cutScenes, 3);
    EXPECT_LT(cutScenes, int(levels.size()));
    // Every shipped limit leaves a steady runner its margin (the tool's check, run alone).
    auto r = runProcess("/usr/bin/env", {"python3", kRoot + "/tools/timed_content.py"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

// The timed menu's level panel is written from the same timed levels as the templates: a
// button for each, in order, with its number and name, choosing that level.
TEST(TimedContent, TheLevelPanelHasAButtonForEveryTemplate) {
    const json timed = readJson(kRoot + "/content/timed_levels.json")["timedLevels"];
    const json menu = readJson(kRoot + "/content/scenes/AltMenu.json");
    // Found by walking Canvas, LevelPanel, Levels by name. If one of them is renamed this stays
    // null with size 0, and the count check below fails.
    json buttons;
    for (const json& o : menu["objects"])
        if (o["name"] == "Canvas")
            for (const json& panel : o["children"])
                if (panel["name"] == "LevelPanel")
                    for (const json& c : panel["children"])
                        if (c["name"] == "Levels") buttons = c["children"];
    ASSERT_EQ(buttons.size(), timed.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(std::filesystem::exists(kRoot + "/content/templates/TimedLevel" + std::to_string(i + 1) + ".json"));
        const json& b = buttons[i];
        EXPECT_EQ(b["name"], "Level" + std::to_string(i + 1));
        // Labels are collected in child order, so the number must come before the name for the
        // comparison below to hold.
        std::vector<std::string> texts;
        for (const json& label : b["children"])
            for (const json& c : label["components"])
                if (c["type"] == "TextLabel") texts.push_back(c["fields"]["text"]);
        EXPECT_EQ(texts, (std::vector<std::string>{std::to_string(i + 1), timed[i]["name"]}));
        // The button's name and label count from 1 but the argument of its call counts from 0:
        // Level3 shows "3" and passes 2. Other calls on the same button are ignored, and a button
        // without a SetLevel call leaves this null, which matches no index.
        json setLevel;
        for (const json& c : b["components"])
            if (c["type"] == "Button")
                for (const json& callJson : c["fields"]["onClick"])
                    if (callJson["op"] == "SetLevel") setLevel = callJson;
        EXPECT_EQ(setLevel["arg"], int(i));
    }
}

TEST(TimedContent, ValidateRefusesABadLevelTemplateWithItsReason) {
    // The base must be a level with a cut scene, since the case with a cutSceneDuration of 0
    // expects the complaint made only for such levels.
    const json shipped = readJson(kRoot + "/content/templates/TimedLevel2.json");
    // Each row spoils one field. The times are tried below and far above their range, the
    // objective both empty and too long, and the secondary list at six against a limit of five.
    // Some messages are only the part that matters, such as the bare field name for a time given
    // as text.
    const struct {
        const char* field;
        json value;
        const char* message;
    } cases[] = {
        {"timeAloted", -3, "LevelModel_Handler.timeAloted: must be more than 0 and at most 360000 seconds"},
        {"timeAloted", 1e30, "LevelModel_Handler.timeAloted: must be more than 0"},
        {"cutSceneDuration", 0, "LevelModel_Handler.cutSceneDuration: a level with a cut scene needs its length above 0"},
        {"cutSceneDuration", 1e9, "LevelModel_Handler.cutSceneDuration: must be 0 to 600 seconds"},
        {"primaryObjective", "", "LevelModel_Handler.primaryObjective: must be a text of 1 to 120 characters"},
        {"primaryObjective", std::string(5000, 'x'), "LevelModel_Handler.primaryObjective: must be a text of 1 to 120 characters"},
        {"secondaryObjectives", json(std::vector<std::string>(6, "x")), "LevelModel_Handler.secondaryObjectives: must hold at most 5"},
        {"timerScript", "@TimedLevel2/Nowhere#TimerScript", "does not resolve"},
        {"timeAloted", "forty", "timeAloted"},
    };
    // One run of validate for every file: each one's reason stands on its own line.
    TempDir dir;
    // The temporary directory serves as the content root, so the "$templates/" reference in the
    // scene below resolves to files written here.
    std::filesystem::create_directories(dir.file("templates"));
    std::vector<std::string> args = {"--content", dir.path(), "validate"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Every file starts again from the shipped template, so the reason reported for it can
        // only come from its own changed field.
        json bad = shipped;
        bad["template"]["components"][0]["fields"][cases[i].field] = cases[i].value;
        dir.write("templates/Bad" + std::to_string(i) + ".json", bad.dump());
        // The row's index is part of the file name, which is how the loop at the end pairs each
        // file with its expected message.
        args.push_back(dir.file("templates/Bad" + std::to_string(i) + ".json"));
    }
    // A controller whose template is no level.
    dir.write("templates/NoLevel.json", R"({"template": {"name": "Box"}})");
    // The template itself parses, but its root has no components. The fault shows only through the
    // controller that lists it, so the scene is what gets validated.
    dir.write("Scene.json", R"({"objects": [{"name": "GameplayDialogs", "components": [{"type": "GameplayScript_Handler",
        "fields": {"Levels": ["$templates/NoLevel.json"]}}]}]})");
    args.push_back(dir.file("Scene.json"));
    auto r = runGame(args);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    std::vector<std::string> lines;
    // The added newline keeps the last line of one stream from running into the first line of the
    // other.
    std::istringstream all(r.out + "\n" + r.err);
    for (std::string line; std::getline(all, line);) lines.push_back(line);
    // File and message must stand on the same line. The two timeAloted range cases share the start
    // of their message, so searching the whole output would let one file's line answer for the
    // other.
    auto reported = [&](const std::string& file, const std::string& message) {
        for (const std::string& line : lines)
            if (line.find(file + ":") != std::string::npos && line.find(message) != std::string::npos) return true;
        return false;
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(reported("Bad" + std::to_string(i) + ".json", cases[i].message)) << cases[i].message << "\n" << r.out << r.err;
    EXPECT_TRUE(reported("Scene.json", "Levels[0]: the template Box has no LevelModel_Handler on its root")) << r.out << r.err;
}

// An objective is counted in characters, the same by the tool and by the game, against the one
// limit both read (content/text_limits.json): a text at the limit in letters of one to four
// bytes passes both, one character more is refused by both. The game's templates carry the
// texts escaped as the tool writes them (\uXXXX, a surrogate pair past the first plane).
TEST(TimedContent, AnObjectiveTheToolTakesTheGameTakesAndNoOther) {
    const json limits = readJson(kRoot + "/content/text_limits.json");
    // Both limits are read from the content, so these cases move with them. The messages expected
    // in the test above spell out 120 and 5, and must be changed by hand if the limits change.
    const int most = limits["objectiveCharacters"];
    const int further = limits["secondaryObjectives"];
    // Appends a whole byte sequence each time, since the fill constructor of std::string can only
    // repeat a single byte.
    auto repeat = [](const std::string& character, int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += character;
        return text;
    };
    // The pairs tell characters from bytes. With a limit of 120, the four-byte letter makes 480
    // bytes and must pass, while 121 plain letters are only 121 bytes and must fail. The last
    // three rows apply the same limit to secondary objectives, then exceed their number by one.
    const struct {
        std::string objective;
        std::vector<std::string> secondary;
        bool takes;
    } cases[] = {
        {repeat("x", most), {}, true},
        {repeat("\xc3\xa9", most), {}, true},          // é: two bytes
        {repeat("\xe8\xb5\xb0", most), {}, true},      // 走: three
        {repeat("\xf0\x9f\x8f\x83", most), {}, true},  // 🏃: four
        {repeat("x", most + 1), {}, false},
        {repeat("\xe8\xb5\xb0", most + 1), {}, false},
        {"Run", std::vector<std::string>(std::size_t(further), repeat("\xe8\xb5\xb0", most)), true},
        {"Run", {repeat("\xe8\xb5\xb0", most + 1)}, false},
        {"Run", std::vector<std::string>(std::size_t(further) + 1, "Go"), false},
    };
    const json shipped = readJson(kRoot + "/content/templates/TimedLevel2.json");
    TempDir dir;
    std::filesystem::create_directories(dir.file("templates"));
    std::vector<std::string> args = {"--content", dir.path(), "validate"};
    // Filled in the order of the cases, so the index used in the last loop picks the tool's answer
    // for the same row.
    std::vector<bool> toolTakes;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The tool reads "objective" and "secondary", the game's template "primaryObjective" and
        // "secondaryObjectives". Both get the same texts, so a difference in the answers comes
        // from how they are checked.
        json level = json::parse(kGood);
        level["objective"] = cases[i].objective;
        level["secondary"] = cases[i].secondary;
        // The list holds this one level, so the exit status speaks for this case alone. Here the
        // text is written as plain UTF-8.
        toolTakes.push_back(checkTimed(dir, json{{"timedLevels", {level}}}.dump()).exitCode == 0);
        json model = shipped;
        model["template"]["components"][0]["fields"]["primaryObjective"] = cases[i].objective;
        model["template"]["components"][0]["fields"]["secondaryObjectives"] = cases[i].secondary;
        dir.write("templates/Case" + std::to_string(i) + ".json", model.dump(-1, ' ', true));
        args.push_back(dir.file("templates/Case" + std::to_string(i) + ".json"));
    }
    // Some of the files must be refused, so the exit status of the whole run says nothing about a
    // single case. The loop looks for each file's own "ok" line.
    auto r = runGame(args);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Twelve bytes is a whole number of characters for letters of one, two, three or four
        // bytes, so the cut does not split one.
        SCOPED_TRACE("case " + std::to_string(i) + ": " + cases[i].objective.substr(0, 12));
        EXPECT_EQ(toolTakes[i], cases[i].takes);
        const bool gameTakes = r.out.find(dir.file("templates/Case" + std::to_string(i) + ".json") + ": ok") != std::string::npos;
        EXPECT_EQ(gameTakes, cases[i].takes) << r.out << r.err;
    }
}
