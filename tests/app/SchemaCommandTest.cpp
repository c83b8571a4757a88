// `tapstride schema --json`: every component type the game registers, with the fields and
// operations its schema has, printed the same way every run, without a display, content or data
// folder.
#include "app/Game.hpp"
#include "engine/scene/SchemaJson.hpp"
#include "tests/support/RunProcess.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace ts;
using namespace ts::test;

namespace {

// The game with no display and a home of its own, so a data folder it made would show.
ProcessResult runSchema(const TempDir& home, const std::vector<std::string>& args) {
    // env reads its own options first, then the assignments, then the program to run, so this
    // order must hold. Both variables point into the temporary home, which is where a data folder
    // would appear.
    std::vector<std::string> all = {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "HOME=" + home.path(),
                                    "XDG_DATA_HOME=" + home.file("data"), TAPSTRIDE_GAME_EXE};
    all.insert(all.end(), args.begin(), args.end());
    return runProcess("/usr/bin/env", all, 60);
}

// The component types the shipped scenes, parts and templates name.
std::set<std::string> contentTypes() {
    // Walks each JSON file with an explicit stack in place of recursion, so components are found
    // at any depth, including those of nested children. A set keeps one copy of each name.
    std::set<std::string> types;
    const std::filesystem::path content = std::filesystem::path(TAPSTRIDE_FIXTURES_DIR) / "../../content";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(content)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        // With exceptions turned off, a file that does not parse gives a discarded value. It is
        // neither object nor array, so it adds no types.
        std::vector<Json> open = {Json::parse(in, nullptr, false)};
        while (!open.empty()) {
            // The value is moved out before the pop because the pushes below can reallocate the
            // vector, which would leave a reference into it dangling.
            Json j = std::move(open.back());
            open.pop_back();
            if (j.is_object()) {
                if (auto c = j.find("components"); c != j.end() && c->is_array())
                    for (const Json& comp : *c)
                        if (comp.is_object() && comp.contains("type") && comp["type"].is_string()) types.insert(comp["type"]);
                for (auto& [key, value] : j.items()) open.push_back(value);
            } else if (j.is_array()) {
                for (const Json& value : j) open.push_back(value);
            }
        }
    }
    return types;
}

} // namespace

TEST(SchemaCommand, ListsEveryRegisteredTypeWithItsFieldsAndOperationsInOrder) {
    TempDir home;
    const ProcessResult r = runSchema(home, {"schema", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Json doc = Json::parse(r.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << r.out.substr(0, 400);

    // The command ran in another process with its own registry, so this process must register the
    // types too before the two can be compared.
    Game::registerComponentTypes();
    const std::vector<const TypeInfo*> registered = TypeRegistry::global().all();
    std::map<std::string, const TypeInfo*> byName;
    for (const TypeInfo* t : registered) byName[t->name] = t;
    std::vector<std::string> printed;
    for (const Json& c : doc["components"]) {
        const std::string name = c["name"];
        SCOPED_TRACE(name);
        printed.push_back(name);
        // Indexing the map with an unknown name would insert a null pointer, and the next
        // statement would dereference it.
        ASSERT_TRUE(byName.count(name)) << "not a registered type";
        const TypeInfo& info = *byName[name];
        ASSERT_EQ(c["fields"].size(), info.fields.size());
        for (std::size_t i = 0; i < info.fields.size(); ++i) {
            EXPECT_EQ(c["fields"][i]["name"], info.fields[i].name);
            // The whole object is compared, so a property missing from the printed field or added
            // to it fails as well as a wrong value.
            EXPECT_EQ(c["fields"][i], [&] {
                Json f = info.fields[i].shape();
                f["name"] = info.fields[i].name;
                return f;
            }());
        }
        // Operations that share both name and argument type are expected once, at their first
        // position. Registered as A(int), A(int), A(string), they would give two rows.
        std::vector<std::pair<std::string, std::string>> ops;
        for (const OpInfo& o : info.ops) {
            std::pair<std::string, std::string> op{o.name, SchemaJson::argName(o.arg)};
            if (std::find(ops.begin(), ops.end(), op) == ops.end()) ops.push_back(op);
        }
        ASSERT_EQ(c["ops"].size(), ops.size());
        for (std::size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(c["ops"][i], (Json{{"name", ops[i].first}, {"arg", ops[i].second}}));
    }
    // is_sorted accepts equal neighbours, so duplicates need the second check, which relies on
    // sorting having put them side by side.
    EXPECT_TRUE(std::is_sorted(printed.begin(), printed.end()));
    EXPECT_EQ(std::adjacent_find(printed.begin(), printed.end()), printed.end()) << "a type printed twice";
    // Every type the shipped content names is there.
    const std::set<std::string> named = contentTypes();
    // A walk that found no types would let the loop below pass without checking anything.
    EXPECT_GT(named.size(), 40u);
    for (const std::string& name : named) EXPECT_NE(std::find(printed.begin(), printed.end(), name), printed.end()) << name;

    // A few the tools lean on, as the loader reads them.
    const auto field = [&](const std::string& type, const std::string& name) {
        for (const Json& c : doc["components"])
            if (c["name"] == type)
                for (const Json& f : c["fields"])
                    if (f["name"] == name) return f;
        return Json();
    };
    EXPECT_EQ(field("GamePlay", "levels"), (Json{{"name", "levels"}, {"type", "array"}, {"of", {{"type", "object"}}}}));
    EXPECT_EQ(field("Button", "onClick"), (Json{{"name", "onClick"}, {"type", "array"}, {"of", {{"type", "call"}}}}));
    EXPECT_EQ(field("GamePlay", "gamePlayType")["values"],
              Json::parse(R"([{"name": "normal", "value": 0}, {"name": "powerUp", "value": 1}])"));
    EXPECT_EQ(field("Scenery", "pieces")["of"]["type"], "struct");
    EXPECT_EQ(field("GamePlay", "levelNoTextLeft"), (Json{{"name", "levelNoTextLeft"}, {"type", "component"}, {"component", "TextLabel"}}));

    EXPECT_EQ(runSchema(home, {"schema", "--json"}).out, r.out) << "a second run printed other bytes";
    // Checked after both runs. The data folder would lie inside this home, so one look covers both
    // variables.
    EXPECT_TRUE(std::filesystem::is_empty(home.path())) << "the schema command made something in the home folder";
}

TEST(SchemaCommand, WithoutJsonItExitsTwoAndSaysWhy) {
    TempDir home;
    const ProcessResult r = runSchema(home, {"schema"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--json is required"), std::string::npos) << r.err;
    // A caller that reads the schema from standard output gets no text at all on a usage error.
    EXPECT_EQ(r.out, "");
}
