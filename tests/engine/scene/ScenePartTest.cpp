// Objects whose content is a part file, built the first time they show: until then nothing of
// the part exists; once built it starts exactly as the same content built with the scene; a
// broken part leaves its object empty and the scene running; validate checks every part.
#include "engine/core/Log.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/EnableEvents.hpp"
#include "engine/scene/EnableListener.hpp"
#include "engine/scene/SceneBuild.hpp"
#include "tests/support/Recorder.hpp"
#include "tests/support/RunProcess.hpp"

#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace ts;
using namespace ts::test;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

Journal& spJournal() {
    static Journal j;
    return j;
}

// Journals its hooks and its pings, and on creation what its reference reads (bound or not
// yet); holds references of both kinds.
class SpProbe : public Recorder {
public:
    SpProbe() : Recorder(&spJournal()) {}
    void onCreate() override {
        spJournal().add(object().name() + ":sees " + (buddy ? buddy->name() : "nothing"));
        Recorder::onCreate();
    }
    Ref<SceneObject> buddy;
    Ref<SpProbe> peer;
    void ping() { spJournal().add(object().name() + ":ping"); }
    static void describe(Schema<SpProbe>& s) {
        s.field("buddy", &SpProbe::buddy).field("peer", &SpProbe::peer).op("ping", &SpProbe::ping);
    }
};

// The scene: a root before the levels, and two levels whose content waits in part files.
const char* kScene = R"({"objects": [
    {"name": "Hud", "components": [{"type": "SpProbe"}]},
    {"name": "Levels", "children": [
        {"name": "A", "active": false, "content": "A.json"},
        {"name": "B", "active": false, "content": "B.json"}]}]})";

// A's content: references out to the scene, to its own object and into itself.
const char* kPartA = R"({"components": [{"type": "SpProbe", "fields": {"buddy": "@Hud", "peer": "@Levels/A/Inner#SpProbe"}}],
    "children": [{"name": "Inner", "components": [{"type": "SpProbe", "fields": {"buddy": "@Levels/A", "peer": "@Levels/A#SpProbe"}}],
                  "children": [{"name": "Leaf", "components": [{"type": "SpProbe"}]}]}]})";
const char* kPartB = R"({"children": [{"name": "Other", "components": [{"type": "SpProbe"}]}]})";

// The same scene with A's content written inline, as a scene holds it without parts.
std::string sceneWithAInline() {
    Json scene = Json::parse(kScene), part = Json::parse(kPartA);
    Json& a = scene["objects"][1]["children"][0];
    a.erase("content");
    a["components"] = part["components"];
    a["children"] = part["children"];
    return scene.dump();
}

bool empty(const SceneObject& o) { return o.components().empty() && o.childCount() == 0; }

class ScenePartTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerComponent<SpProbe>("SpProbe");
        registerComponent<EnableEvents>("EnableEvents");
        registerComponent<EnableListener>("EnableListener");
        spJournal().clear();
        w.scenes().setContentRoot(dir.path());
        dir.write("scene.json", kScene);
        dir.write("A.json", kPartA);
        dir.write("B.json", kPartB);
    }

    SceneObject& at(const std::string& path) {
        for (const auto& r : w.roots())
            if (path == r->name()) return *r;
            else if (path.starts_with(r->name() + "/"))
                if (SceneObject* hit = r->findChild(path.substr(r->name().size() + 1))) return *hit;
        throw std::runtime_error("no object " + path);
    }

    TempDir dir;
    World w;
};

} // namespace

TEST_F(ScenePartTest, APartIsBuiltWhenItsObjectFirstShowsAndStartsAsIfBuiltWithTheScene) {
    // The same steps on the scene with A inline and on the scene with A in its part file.
    auto run = [this](const std::string& sceneFile) {
        spJournal().clear();
        std::vector<std::string> errors;
        EXPECT_TRUE(w.scenes().addFile(sceneFile, &errors)) << (errors.empty() ? "" : errors.front());
        w.runFrame();
        at("Levels/A").setActive(true);
        w.runFrames(2);
        return spJournal().lines;
    };
    dir.write("inline.json", sceneWithAInline());
    const std::vector<std::string> inlineHooks = run("inline.json");
    for (const auto& r : w.roots()) w.destroy(*r);
    w.runFrame();

    ASSERT_TRUE(w.scenes().addFile("scene.json"));
    SceneObject& a = at("Levels/A");
    EXPECT_TRUE(a.hasPendingContent());
    EXPECT_TRUE(empty(a));
    for (const auto& r : w.roots()) w.destroy(*r);
    w.runFrame();
    const std::vector<std::string> partHooks = run("scene.json");
    EXPECT_EQ(partHooks, inlineHooks);
    EXPECT_THAT(partHooks, ::testing::Contains("Leaf:create"));
    EXPECT_THAT(partHooks, ::testing::Contains("Inner:sees A"));  // fields bound before any hook

    // References out of the part, to its own object and inside it.
    SceneObject& built = at("Levels/A");
    auto* outer = built.getComponent<SpProbe>();
    auto* inner = at("Levels/A/Inner").getComponent<SpProbe>();
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(outer->buddy.get(), &at("Hud"));
    EXPECT_EQ(outer->peer.get(), inner);
    EXPECT_EQ(inner->buddy.get(), &built);
    EXPECT_EQ(inner->peer.get(), outer);
    // Built once: hidden and shown again it keeps what it has. B never showed.
    built.setActive(false);
    built.setActive(true);
    EXPECT_EQ(built.childCount(), 1u);
    EXPECT_EQ(built.components().size(), 1u);
    EXPECT_TRUE(empty(at("Levels/B")));
    EXPECT_TRUE(at("Levels/B").hasPendingContent());
}

// Whatever makes an object active in the live tree builds its part first; nothing of it runs
// before it is active. A copy holds the content too.
TEST_F(ScenePartTest, EveryWayAnObjectCanShowBuildsItsPart) {
    struct Case {
        const char* how;
        std::function<SceneObject&(World&, SceneObject& levels)> show;  // returns the object that holds B's content
    };
    const Case cases[] = {
        {"activated itself", [](World&, SceneObject& levels) -> SceneObject& {
             levels.child(1)->setActive(true);
             return *levels.child(1);
         }},
        {"its parent activated", [](World&, SceneObject& levels) -> SceneObject& {
             SceneObject& b = *levels.child(1);
             levels.setActive(false);
             b.setActive(true);
             EXPECT_TRUE(b.hasPendingContent());  // active itself, its parent hidden: not yet
             levels.setActive(true);
             return b;
         }},
        {"moved under an active object", [](World& world, SceneObject& levels) -> SceneObject& {
             SceneObject& hidden = world.createObject("Hidden");
             hidden.setActive(false);
             SceneObject& b = *levels.child(1);
             b.setParent(&hidden);
             b.setActive(true);
             EXPECT_TRUE(b.hasPendingContent());
             b.setParent(&levels);
             return b;
         }},
        {"copied", [](World& world, SceneObject& levels) -> SceneObject& {
             SceneObject& copy = world.instantiate(*levels.child(1));
             EXPECT_FALSE(levels.child(1)->hasPendingContent());
             EXPECT_FALSE(levels.child(1)->activeSelf());  // the original stays hidden
             copy.setActive(true);
             return copy;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(w.scenes().addFile("scene.json"));
        spJournal().clear();
        SceneObject& holder = c.show(w, at("Levels"));
        ASSERT_EQ(holder.childCount(), 1u);
        EXPECT_EQ(holder.child(0)->name(), "Other");
        EXPECT_TRUE(holder.child(0)->activeInHierarchy());
        EXPECT_THAT(spJournal().lines, ::testing::ElementsAre("Other:sees nothing", "Other:create", "Other:enable"));
        for (const auto& r : w.roots()) w.destroy(*r);
        w.runFrame();
    }
    // An object that is active as the scene comes in is built with it.
    dir.write("shown.json", R"({"objects": [{"name": "Level", "content": "B.json"}]})");
    ASSERT_TRUE(w.scenes().addFile("shown.json"));
    EXPECT_EQ(at("Level").childCount(), 1u);
}

TEST_F(ScenePartTest, ABrokenPartLeavesItsObjectEmptyAndTheSceneRunning) {
    struct Case {
        const char* what;
        std::string part;  // empty: no file
        std::string says;
    };
    const Case cases[] = {
        {"no file", "", "cannot read"},
        {"not JSON", "{\"children\": [", "not valid JSON"},
        {"not an object", "[1]", "expected an object with \"components\" and \"children\""},
        {"unknown key", R"({"objects": []})", "Levels/B: objects: unknown key"},
        {"bad reference", R"({"children": [{"name": "X", "components": [{"type": "SpProbe", "fields": {"buddy": "@Nowhere"}}]}]})",
         "Levels/B/X: SpProbe.buddy: reference \"@Nowhere\" does not resolve"},
        {"bad reference of its own components",
         R"({"components": [{"type": "SpProbe"}, {"type": "SpProbe", "fields": {"peer": "@Levels/B/Gone#SpProbe"}}]})",
         "does not resolve"},
        {"a part inside a part", R"({"children": [{"name": "X", "content": "A.json"}]})",
         "only an object of a scene file takes its content from a part file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.part.empty())
            std::filesystem::remove(dir.file("B.json"));
        else
            dir.write("B.json", c.part);
        ASSERT_TRUE(w.scenes().addFile("scene.json"));
        spJournal().clear();
        LogCapture log;
        SceneObject& b = at("Levels/B");
        b.setActive(true);
        w.runFrames(2);
        EXPECT_TRUE(log.contains(c.says)) << (log.lines().empty() ? "" : log.lines().front());
        EXPECT_TRUE(log.contains("Levels/B: its content (B.json) did not build; the object stays empty"));
        // Nothing of the part ran, its components are gone, the rest of the scene goes on.
        EXPECT_TRUE(b.childCount() == 0 && b.getComponent<SpProbe>() == nullptr);
        for (const std::string& line : spJournal().lines) EXPECT_THAT(line, ::testing::StartsWith("Hud:"));
        EXPECT_THAT(spJournal().lines, ::testing::Contains("Hud:frame"));
        for (const auto& r : w.roots()) w.destroy(*r);
        w.runFrame();
    }
}

// Validate builds every part, each on its own, though a run builds only those that show.
TEST_F(ScenePartTest, ValidateChecksEveryPartOnItsOwn) {
    struct Case {
        const char* what;
        std::string scene;  // empty: kScene
        std::string partB;  // empty: kPartB
        std::string says;   // empty: no error
    };
    const Case cases[] = {
        {"the shipped shape", "", "", ""},
        {"an error in a part that never showed",
         "", R"({"children": [{"name": "X", "components": [{"type": "SpProbe", "fields": {"buddy": 3}}]}]})",
         "B.json: Levels/B/X: SpProbe.buddy: expected a reference"},
        {"the scene refers into a part",
         R"({"objects": [{"name": "Hud", "components": [{"type": "SpProbe", "fields": {"buddy": "@Levels/A/Inner"}}]},
                         {"name": "Levels", "children": [{"name": "A", "active": false, "content": "A.json"}]}]})",
         "", "\"@Levels/A/Inner\" is inside Levels/A, whose content is built when it first shows"},
        {"a part refers into another part", "",
         R"({"components": [{"type": "SpProbe", "fields": {"peer": "@Levels/A#SpProbe", "buddy": "@Levels/A/Inner"}}]})",
         "\"@Levels/A/Inner\" is inside Levels/A"},
        {"a part file outside the content folder",
         R"({"objects": [{"name": "A", "content": "../A.json"}]})", "", "expected a part file inside the content folder"},
        {"a part and components of its own",
         R"({"objects": [{"name": "A", "content": "A.json", "components": [{"type": "SpProbe"}]}]})", "",
         "has no components, children or \"use\" of its own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dir.write("scene.json", c.scene.empty() ? kScene : c.scene);
        dir.write("B.json", c.partB.empty() ? kPartB : c.partB);
        const std::vector<std::string> errors = w.scenes().validateFile("scene.json");
        if (c.says.empty()) {
            EXPECT_THAT(errors, IsEmpty());
        } else {
            EXPECT_THAT(errors, ::testing::Contains(HasSubstr(c.says)));
        }
        EXPECT_THAT(w.roots(), IsEmpty());
    }
    // A part file is no scene of its own.
    EXPECT_THAT(w.scenes().validateFile("A.json"), ::testing::ElementsAre(HasSubstr("a part file")));
    // A template cannot hold one: its copies would all share one part.
    dir.write("T.json", R"({"template": {"name": "T", "children": [{"name": "P", "content": "B.json"}]}})");
    EXPECT_THAT(w.scenes().validateFile("T.json"), ::testing::Contains(HasSubstr("only an object of a scene file")));
}

// A part answers objects outside it through their EnableEvents: its calls come first, and only
// while it runs.
TEST_F(ScenePartTest, AListenerHearsAnotherObjectShowWhileItRuns) {
    dir.write("panel.json", R"({"objects": [
        {"name": "Panel", "active": false, "components": [{"type": "EnableEvents", "fields": {"whenEnabled": [
            {"target": "@Panel", "component": "SpProbe", "op": "ping"}]}}, {"type": "SpProbe"}]},
        {"name": "Level", "components": [{"type": "EnableListener", "fields": {"sources": ["@Panel#EnableEvents"],
            "whenEnabled": [{"target": "@Level/Balloon", "component": "SpProbe", "op": "ping"}]}}],
         "children": [{"name": "Balloon", "components": [{"type": "SpProbe"}]}]}]})");
    ASSERT_TRUE(w.scenes().addFile("panel.json"));
    SceneObject& panel = at("Panel");
    auto pings = [] {
        std::vector<std::string> out;
        for (const std::string& l : spJournal().lines)
            if (l.ends_with(":ping")) out.push_back(l);
        return out;
    };
    spJournal().clear();
    panel.setActive(true);
    EXPECT_THAT(pings(), ::testing::ElementsAre("Balloon:ping", "Panel:ping"));
    panel.setActive(false);
    at("Level").setActive(false);
    spJournal().clear();
    panel.setActive(true);
    EXPECT_THAT(pings(), ::testing::ElementsAre("Panel:ping"));
}
