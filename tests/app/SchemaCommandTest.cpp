// `tapstride schema --json`: every component type the game registers, with the fields and
// operations its schema has, printed the same way every run, without a display, content or data
// folder.
#include "app/Game.hpp"
#include "engine/scene/SchemaJson.hpp"
#include "tests/support/RunProcess.hpp"

#include <filesystem>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

// The game with no display and a home of its own, so a data folder it made would show.
ProcessResult runSchema(const TempDir& home, const std::vector<std::string>& args) {
    std::vector<std::string> all = {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "HOME=" + home.path(),
                                    "XDG_DATA_HOME=" + home.file("data"), TAPSTRIDE_GAME_EXE};
    all.insert(all.end(), args.begin(), args.end());
    return runProcess("/usr/bin/env", all, 60);
}

} // namespace

TEST(SchemaCommand, ListsEveryRegisteredTypeWithItsFieldsAndOperationsInOrder) {
    TempDir home;
    const ProcessResult r = runSchema(home, {"schema", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Json doc = Json::parse(r.out, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << r.out.substr(0, 400);

    Game::registerComponentTypes();
    const std::vector<const TypeInfo*> registered = TypeRegistry::global().all();
    std::map<std::string, const TypeInfo*> byName;
    for (const TypeInfo* t : registered) byName[t->name] = t;
    // The shipped content's types, and not one test type of this process.
    for (const char* name : {"GamePlay", "Button", "Scenery", "MenuScript", "GameplayScript_Handler", "TimedRunner"})
        EXPECT_TRUE(byName.count(name)) << name;

    std::vector<std::string> printed;
    for (const Json& c : doc["components"]) {
        const std::string name = c["name"];
        SCOPED_TRACE(name);
        printed.push_back(name);
        ASSERT_TRUE(byName.count(name)) << "not a registered type";
        const TypeInfo& info = *byName[name];
        ASSERT_EQ(c["fields"].size(), info.fields.size());
        for (std::size_t i = 0; i < info.fields.size(); ++i) {
            EXPECT_EQ(c["fields"][i]["name"], info.fields[i].name);
            EXPECT_EQ(c["fields"][i], [&] {
                Json f = info.fields[i].shape();
                f["name"] = info.fields[i].name;
                return f;
            }());
        }
        std::vector<std::pair<std::string, std::string>> ops;
        for (const OpInfo& o : info.ops) {
            std::pair<std::string, std::string> op{o.name, SchemaJson::argName(o.arg)};
            if (std::find(ops.begin(), ops.end(), op) == ops.end()) ops.push_back(op);
        }
        ASSERT_EQ(c["ops"].size(), ops.size());
        for (std::size_t i = 0; i < ops.size(); ++i) EXPECT_EQ(c["ops"][i], (Json{{"name", ops[i].first}, {"arg", ops[i].second}}));
    }
    EXPECT_TRUE(std::is_sorted(printed.begin(), printed.end()));
    std::set<std::string> game;
    for (const auto& [name, info] : byName)
        if (!name.starts_with("Sj") && !name.starts_with("Sb")) game.insert(name);
    for (const std::string& name : game) EXPECT_NE(std::find(printed.begin(), printed.end(), name), printed.end()) << name;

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
    EXPECT_EQ(field("GamePlay", "gamePlayType")["values"], Json::parse(R"([{"name": "normal", "value": 0}, {"name": "powerUp", "value": 1}])"));
    EXPECT_EQ(field("Scenery", "pieces")["of"]["type"], "struct");
    EXPECT_EQ(field("GamePlay", "levelNoTextLeft"), (Json{{"name", "levelNoTextLeft"}, {"type", "component"}, {"component", "TextLabel"}}));

    EXPECT_EQ(runSchema(home, {"schema", "--json"}).out, r.out) << "a second run printed other bytes";
    EXPECT_TRUE(std::filesystem::is_empty(home.path())) << "the schema command made something in the home folder";
}

TEST(SchemaCommand, WithoutJsonItExitsTwoAndSaysWhy) {
    TempDir home;
    const ProcessResult r = runSchema(home, {"schema"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--json is required"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}
