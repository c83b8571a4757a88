// Templates: instances placed in a scene with "use" and overrides, and copies made at run time
// of a template or of a live object. A copy is deep: references inside the original point into
// the copy, the rest stay; the template itself never runs.
#include "engine/core/Log.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/SceneBuild.hpp"
#include "tests/support/InlineScene.hpp"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Shared by all probes and reset by SetUp(), and again inside tests that look at one stretch of
// hooks. The pointers in ran are compared and not followed, so they may outlive their components.
struct TpHooks {
    std::vector<std::string> lines;
    std::vector<const Component*> ran;  // every component that got any hook
};
TpHooks& tpHooks() {
    static TpHooks h;
    return h;
}

class TpProbe : public Component {
public:
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onFirstFrame() override { note("first"); }
    void onDestroy() override { note("destroy"); }

private:
    // The path is taken when the hook runs, so a line reads like "Rocket/Nose:create" and shows
    // both the object and the order of the calls.
    void note(const char* hook) {
        tpHooks().lines.push_back(object().path() + ":" + hook);
        tpHooks().ran.push_back(this);
    }
};

// Declared ahead because TpSpot holds a reference to TpBox, which in turn holds a TpSpot.
class TpBox;

// References one level down in a struct: a copy has to redirect these as well, not just the ones
// that sit directly in a component.
struct TpSpot {
    Ref<SceneObject> at;
    Ref<TpBox> box;
    static void describe(StructSchema<TpSpot>& s) { s.field("at", &TpSpot::at).field("box", &TpSpot::box); }
};

// Holds a reference in each form the tests follow through a copy: to an object, to a component, in
// a list, in a struct and as the target of a call. The field opened is left out of describe(), so
// a copy starts it at 0 whatever the original had counted.
class TpBox : public Component {
public:
    int weight = 0;
    Ref<SceneObject> self;
    Ref<TpBox> lid;
    Ref<SceneObject> buddy;
    std::vector<Ref<SceneObject>> crowd;
    TpSpot spot;
    BoundCallList onOpen;
    Ref<SceneObject> spawns;
    int opened = 0;  // run-time state, not a field

    void open() { ++opened; }
    static void describe(Schema<TpBox>& s) {
        s.field("weight", &TpBox::weight)
            .field("self", &TpBox::self)
            .field("lid", &TpBox::lid)
            .field("buddy", &TpBox::buddy)
            .field("crowd", &TpBox::crowd)
            .field("spot", &TpBox::spot)
            .field("onOpen", &TpBox::onOpen)
            .field("spawns", &TpBox::spawns)
            .op("open", &TpBox::open);
    }
    // The limit itself passes: 100 is accepted and 101, which one of the refused overrides uses,
    // is an error.
    void validate(Validation& v) const {
        if (weight > 100) v.error("weight", "must be at most 100");
    }
};

constexpr const char* kCrate = "scenes/templates/Crate.json";
constexpr const char* kRocket = "scenes/templates/Rocket.json";

class TemplateTest : public ::testing::Test {
protected:
    // The component names must be registered before any JSON that mentions them is built. The
    // content root points at the fixtures, so paths like kCrate resolve there.
    void SetUp() override {
        registerComponent<TpProbe>("TpProbe");
        registerComponent<TpBox>("TpBox");
        tpHooks() = {};
        w.scenes().setContentRoot(TAPSTRIDE_FIXTURES_DIR);
    }

    struct Built {
        std::vector<std::string> errors;
        std::vector<std::unique_ptr<SceneObject>> roots;
    };
    // Builds without attaching, so no hook runs and the caller can look at errors and roots
    // together. Templates are fetched through the world's scene manager, the same source that
    // templateRoot() asks. The errors are read after finish(), and ownership of the roots passes
    // to the result.
    Built build(const std::string& json) {
        SceneBuild b(w, kLabel, [this](const std::string& f, std::vector<std::string>& e) { return w.scenes().templateRoot(f, e); });
        b.startJson(Json::parse(json));
        b.finish();
        return {b.errors(), b.takeRoots()};
    }
    // For scenes that must build without errors. The roots are attached in document order, so
    // roots[0] is the first object of the JSON. Ownership goes to the world, and the returned
    // pointers are plain views of its objects.
    std::vector<SceneObject*> load(const std::string& json) {
        Built b = build(json);
        EXPECT_THAT(b.errors, IsEmpty());
        std::vector<SceneObject*> out;
        for (auto& r : b.roots) out.push_back(&w.attach(std::move(r)));
        return out;
    }
    // Gives the template object itself and not a copy. Tests compare its address and look at its
    // fields to see that instances left it alone.
    SceneObject& templateRoot(const char* file) {
        std::vector<std::string> errors;
        SceneObject* t = w.scenes().templateRoot(file, errors);
        EXPECT_THAT(errors, IsEmpty());
        return *t;
    }
    // Searches the object and everything below it for a component that got a hook. It compares
    // addresses, since paths cannot tell a template from its copy: both are called "Rocket/Nose".
    bool ran(const SceneObject& o) const {
        for (const auto& c : o.components())
            if (std::count(tpHooks().ran.begin(), tpHooks().ran.end(), c.get())) return true;
        for (std::size_t i = 0; i < o.childCount(); ++i)
            if (ran(*o.child(i))) return true;
        return false;
    }

    World w;
};

// ---- "use" in a scene ----

TEST_F(TemplateTest, InstancesTakeTheTemplateWithTheirOverrides) {
    // CrateA is renamed and the third instance is CrateC, so "@Crate" can match just the second
    // instance, which keeps the template's own name.
    auto roots = load(R"({"objects": [
        {"use": "scenes/templates/Crate.json", "name": "CrateA", "transform": {"position": [5, 0, 0]},
         "overrides": [{"type": "TpBox", "fields": {"weight": 5, "buddy": "@Crate"}},
                       {"path": "Lid", "active": false},
                       {"path": "Light", "type": "TpProbe", "enabled": false}]},
        {"use": "scenes/templates/Crate.json"},
        {"use": "scenes/templates/Crate.json", "name": "CrateC", "active": false}]})");
    ASSERT_EQ(roots.size(), 3u);
    SceneObject& a = *roots[0];
    SceneObject& plain = *roots[1];
    EXPECT_EQ(a.name(), "CrateA");
    EXPECT_EQ(a.tag(), "Prop");
    EXPECT_EQ(a.transform().localPosition(), glm::vec3(5.f, 0.f, 0.f));
    const TpBox& box = *a.getComponent<TpBox>();
    EXPECT_EQ(box.weight, 5);
    EXPECT_EQ(box.buddy.get(), &plain);  // references in overrides resolve in the scene
    EXPECT_EQ(box.self.get(), &a);
    // The template's inner references have moved along: lid points to the Lid below this instance,
    // not to the one in the template or in another instance.
    EXPECT_EQ(box.lid.get(), a.findChild("Lid")->getComponent<TpBox>());
    EXPECT_EQ(a.findChild("Lid")->getComponent<TpBox>()->self.get(), a.findChild("Lid"));
    EXPECT_FALSE(a.findChild("Lid")->activeSelf());
    EXPECT_FALSE(a.findChild("Light")->getComponent<TpProbe>()->enabled());

    // An instance without overrides is the template as it is: overrides do not leak.
    EXPECT_EQ(plain.name(), "Crate");
    EXPECT_EQ(plain.getComponent<TpBox>()->weight, 1);
    EXPECT_EQ(plain.getComponent<TpBox>()->self.get(), &plain);
    EXPECT_TRUE(plain.findChild("Lid")->activeSelf());
    EXPECT_FALSE(roots[2]->activeSelf());
    // CrateA set its own weight to 5, and the template must still say 1, or later instances would
    // start from the override.
    EXPECT_EQ(templateRoot(kCrate).getComponent<TpBox>()->weight, 1);

    // Three instances but one pair of hooks: the Light of CrateA is disabled by its override, and
    // CrateC is inactive as a whole. What remains is the Light of the plain instance.
    EXPECT_THAT(tpHooks().lines, ElementsAre("Crate/Light:create", "Crate/Light:enable"));
    EXPECT_FALSE(ran(templateRoot(kCrate)));
    EXPECT_FALSE(templateRoot(kCrate).live());
}

// One refused override fails the whole build: no roots come out and no hook runs. Trouble with the
// override entry itself is placed at "overrides[0]", while a bad field value is placed at the
// object, component and field it was meant for.
TEST_F(TemplateTest, BadOverridesAreRefusedWithTheirPlace) {
    struct Case {
        const char* overrides;
        const char* place;    // object path and field
        const char* message;
    } cases[] = {
        {R"([{"path": "Lids", "active": false}])", "CrateA: overrides[0]", "the template has no object \"Lids\""},
        {R"([{"path": 3, "active": false}])", "CrateA: overrides[0]", "expected a string, got an integer"},
        {R"([{"path": "Lid", "type": "TpProbe", "enabled": false}])", "CrateA: overrides[0]", "has no component TpProbe"},
        {R"([{"path": "Lid", "fields": {"weight": 3}}])", "CrateA: overrides[0]", "need a \"type\""},
        {R"([{"colour": 3}])", "CrateA: overrides[0]", "unknown key \"colour\""},
        {R"([{"active": "no"}])", "CrateA: overrides[0]", "expected a boolean"},
        {R"([{"type": "TpBox", "fields": {"weight": "heavy"}}])", "CrateA: TpBox.weight", "expected an integer"},
        {R"([{"path": "Lid", "type": "TpBox", "fields": {"self": "@Nowhere"}}])", "CrateA/Lid: TpBox.self",
         "does not resolve"},
        {R"([{"path": "Lid", "type": "TpBox", "fields": {"weight": 101}}])", "CrateA/Lid: TpBox.weight",
         "must be at most 100"},
        {R"([{"type": 3}])", "CrateA: overrides[0]", "expected a string, got an integer"},
        {R"({"type": "TpBox"})", "CrateA: overrides", "expected an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overrides);
        tpHooks() = {};
        Built b = build(std::string(R"({"objects": [{"use": "scenes/templates/Crate.json", "name": "CrateA", "overrides": )") +
                        c.overrides + "}]}");
        EXPECT_THAT(b.roots, IsEmpty());
        // Contains lets other messages stand beside the expected one. The prefix ends in ": ", so
        // the place must match completely and not just begin the same way.
        EXPECT_THAT(b.errors, ::testing::Contains(::testing::AllOf(
                                  ::testing::StartsWith(std::string(kLabel) + ": " + c.place + ": "), HasSubstr(c.message))));
        EXPECT_THAT(tpHooks().lines, IsEmpty());
    }
    // An instance without a name of its own is named as its template in messages.
    Built b = build(R"({"objects": [{"name": "Yard", "children": [
        {"use": "scenes/templates/Crate.json", "overrides": [{"path": "Lids", "active": false}]}]}]})");
    EXPECT_THAT(b.errors, ElementsAre("inline.json: Yard/Crate: overrides[0]: the template has no object \"Lids\""));

    // A refused override leaves the cached template as it was.
    EXPECT_EQ(templateRoot(kCrate).findChild("Lid")->getComponent<TpBox>()->weight, 2);
}

// The loop must end in an error both when a scene uses the file and when the template is asked for
// directly. The second attempt matters because a half-built template kept from the first could be
// handed out as if it were complete.
TEST_F(TemplateTest, ATemplateThatUsesItselfIsAnErrorAndDoesNotHang) {
    for (const char* file : {"scenes/templates/SelfUse.json", "scenes/templates/LoopA.json"}) {
        SCOPED_TRACE(file);
        for (int attempt = 0; attempt < 2; ++attempt) {  // and again: nothing broken stays cached
            Built b = build(std::string(R"({"objects": [{"name": "Thing", "use": ")") + file + "\"}]}");
            EXPECT_THAT(b.roots, IsEmpty());
            EXPECT_THAT(b.errors, ::testing::Contains(::testing::AllOf(
                                      ::testing::StartsWith(std::string(kLabel) + ": Thing: use: "), HasSubstr("uses itself"))));
        }
        std::vector<std::string> errors;
        EXPECT_EQ(w.scenes().templateRoot(file, errors), nullptr);
        EXPECT_THAT(errors, ::testing::Contains(HasSubstr("uses itself")));
    }
}

// Covers both ways to name a template, "use" on an object and a "$" reference in a field.
// ElementsAre wants exactly these two messages in this order, so the build has to go on after the
// first error.
TEST_F(TemplateTest, OnlyATemplateFileCanBeUsed) {
    Built b = build(R"({"objects": [{"name": "Thing", "use": "scenes/templates/NotATemplate.json"},
                                    {"name": "Other", "components": [{"type": "TpBox", "fields": {"spawns": "$scenes/templates/NotATemplate.json"}}]}]})");
    EXPECT_THAT(b.roots, IsEmpty());
    EXPECT_THAT(b.errors, ElementsAre(HasSubstr("inline.json: Thing: use: scenes/templates/NotATemplate.json: not a template"),
                                      HasSubstr("inline.json: Other: TpBox.spawns: scenes/templates/NotATemplate.json: not a template")));
}

// ---- Copies at run time ----

TEST_F(TemplateTest, ACopyOfATemplateIsDeepAndPointsIntoItself) {
    auto roots = load(R"({"objects": [{"name": "Spawner", "components": [
        {"type": "TpBox", "fields": {"spawns": "$scenes/templates/Rocket.json"}}]}]})");
    ASSERT_EQ(roots.size(), 1u);
    // A "$" reference gives the template itself, which is not live, so game code has to pass it to
    // instantiate() to get something that runs.
    SceneObject* tpl = roots[0]->getComponent<TpBox>()->spawns.get();
    ASSERT_EQ(tpl, &templateRoot(kRocket));
    EXPECT_FALSE(tpl->live());

    // One copy without a parent and one below Spawner. Everything checked in the loop holds for
    // both, wherever the copy was placed.
    SceneObject& one = w.instantiate(*tpl);
    SceneObject& two = w.instantiate(*tpl, roots[0]);
    EXPECT_EQ(two.parent(), roots[0]);
    for (SceneObject* copy : {&one, &two}) {
        SCOPED_TRACE(copy->path());
        EXPECT_NE(copy, tpl);
        EXPECT_TRUE(copy->live());
        SceneObject* nose = copy->findChild("Nose");
        SceneObject* tip = copy->findChild("Nose/Tip");
        ASSERT_NE(nose, nullptr);
        ASSERT_NE(tip, nullptr);
        EXPECT_FALSE(tip->activeSelf());
        EXPECT_FALSE(copy->findChild("Tail")->getComponent<TpProbe>()->enabled());
        EXPECT_EQ(copy->transform().localPosition(), glm::vec3(0.f, 1.f, 0.f));

        TpBox& box = *copy->getComponent<TpBox>();
        TpBox* noseBox = nose->getComponent<TpBox>();
        EXPECT_EQ(box.weight, 3);
        EXPECT_EQ(noseBox->weight, 4);
        EXPECT_EQ(box.self.get(), nose);
        EXPECT_EQ(box.lid.get(), noseBox);
        ASSERT_EQ(box.crowd.size(), 3u);
        EXPECT_EQ(box.crowd[0].get(), copy);
        EXPECT_EQ(box.crowd[1].get(), tip);
        // An empty entry keeps its place in the list, so the size stays 3 and later positions
        // would not shift.
        EXPECT_EQ(box.crowd[2].get(), nullptr);
        EXPECT_EQ(box.spot.at.get(), nose);
        // The component reference inside the struct comes back to the copy's own box, the very one
        // that holds the struct.
        EXPECT_EQ(box.spot.box.get(), &box);
        ASSERT_EQ(box.onOpen.size(), 1u);
        EXPECT_EQ(box.onOpen[0].target.get(), nose);
        // Outside the original: the other template stays what it was.
        EXPECT_EQ(box.spawns.get(), &templateRoot(kCrate));

        // Run for both copies, and each Nose counts 1. Calls still aimed at the template would
        // leave the copy at 0 and raise the template's counter, which is checked after the loop.
        invokeAll(box.onOpen);
        EXPECT_EQ(noseBox->opened, 1);
    }
    EXPECT_EQ(tpl->findChild("Nose")->getComponent<TpBox>()->opened, 0);
    EXPECT_EQ(tpl->getComponent<TpBox>()->self.get(), tpl->findChild("Nose"));
}

// Creation hooks run inside instantiate(), before any frame. The Tail never shows up in the lines,
// not even with a destroy, because it stays disabled from creation to the end.
TEST_F(TemplateTest, ACopyRunsItsCreationHooksOnAttachAndTheTemplateNever) {
    SceneObject& tpl = templateRoot(kRocket);
    SceneObject& copy = w.instantiate(tpl);
    // Parents first; the inactive Tip and the disabled Tail wait.
    EXPECT_THAT(tpHooks().lines, ElementsAre("Rocket:create", "Rocket:enable", "Rocket/Nose:create", "Rocket/Nose:enable"));
    // The first frame brings the "first" hooks of Rocket and Nose. Tip is activated after it and
    // destroyed before the next one, so Tip gets create and enable, then disable and destroy, but
    // no "first".
    w.runFrame();
    copy.findChild("Nose/Tip")->setActive(true);
    w.destroy(copy);
    w.runFrame();
    EXPECT_THAT(tpHooks().lines,
                ElementsAre("Rocket:create", "Rocket:enable", "Rocket/Nose:create", "Rocket/Nose:enable", "Rocket:first",
                            "Rocket/Nose:first", "Rocket/Nose/Tip:create", "Rocket/Nose/Tip:enable", "Rocket:disable",
                            "Rocket:destroy", "Rocket/Nose:disable", "Rocket/Nose:destroy", "Rocket/Nose/Tip:disable",
                            "Rocket/Nose/Tip:destroy"));
    EXPECT_FALSE(ran(tpl));
    EXPECT_FALSE(tpl.live());
    // The template outlives its copies and can be copied again.
    EXPECT_EQ(w.instantiate(tpl).findChild("Nose")->getComponent<TpBox>()->weight, 4);
}

// Depot stands for everything outside the copied tree and Bed for what is inside. Each kind of
// reference in Truck's box is set to one or the other, so the test can tell redirected references
// from kept ones.
TEST_F(TemplateTest, ACopyOfALiveObjectKeepsOutsideReferencesAndLeavesRunTimeState) {
    SceneObject& depot = w.createObject("Depot");
    addRegistered<TpBox>(depot);
    SceneObject& truck = w.createObject("Truck");
    truck.transform().setLocalPosition({1.f, 2.f, 3.f});
    SceneObject& bed = w.createObject("Bed", &truck);
    SceneObject& smoke = w.createObject("Smoke", &truck);
    TpBox& bedBox = addRegistered<TpBox>(bed);
    addRegistered<TpProbe>(bed).setEnabled(false);
    TpBox& box = addRegistered<TpBox>(truck);
    box.weight = 9;
    box.opened = 5;
    box.self = &bed;
    box.lid = &bedBox;
    box.buddy = &depot;
    box.crowd = {&truck, &depot, &smoke};
    box.spot = {&depot, &bedBox};
    // One call goes inside the tree and one outside: in the copy the first must move to the copied
    // Bed and the second must stay with Depot.
    box.onOpen = {BoundCall{&bed, "TpBox", "open", {}}, BoundCall{&depot, "TpBox", "open", {}}};
    addRegistered<TpProbe>(truck);
    // Lets the originals get their creation and first-frame hooks now, so that clearing the record
    // below leaves just what the copy causes.
    w.runFrame();
    w.destroy(smoke);  // marked: not part of a copy made before the frame ends
    tpHooks() = {};

    SceneObject& copy = w.instantiate(truck);
    EXPECT_THAT(tpHooks().lines, ElementsAre("Truck:create", "Truck:enable"));  // the original's hooks do not run again
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(copy.transform().localPosition(), glm::vec3(1.f, 2.f, 3.f));
    // Truck has two children, but Smoke is already marked for destruction, so Bed alone is copied.
    ASSERT_EQ(copy.childCount(), 1u);
    SceneObject* copyBed = copy.findChild("Bed");
    ASSERT_NE(copyBed, nullptr);
    EXPECT_FALSE(copyBed->getComponent<TpProbe>()->enabled());

    const TpBox& c = *copy.getComponent<TpBox>();
    TpBox* copyBedBox = copyBed->getComponent<TpBox>();
    EXPECT_EQ(c.weight, 9);
    EXPECT_EQ(c.opened, 0);
    EXPECT_EQ(c.self.get(), copyBed);
    EXPECT_EQ(c.lid.get(), copyBedBox);
    EXPECT_EQ(c.buddy.get(), &depot);
    // The entry that pointed to Smoke still takes up its slot, so the list keeps three entries
    // although Smoke has no counterpart in the copy.
    ASSERT_EQ(c.crowd.size(), 3u);
    EXPECT_EQ(c.crowd[0].get(), &copy);
    EXPECT_EQ(c.crowd[1].get(), &depot);
    EXPECT_EQ(c.spot.at.get(), &depot);
    EXPECT_EQ(c.spot.box.get(), copyBedBox);
    ASSERT_EQ(c.onOpen.size(), 2u);
    EXPECT_EQ(c.onOpen[0].target.get(), copyBed);
    EXPECT_EQ(c.onOpen[1].target.get(), &depot);
    // The copied Bed and Depot count one each. The original Bed stays at 0, which shows that the
    // copy's call list no longer reaches into the original.
    invokeAll(c.onOpen);
    EXPECT_EQ(copyBedBox->opened, 1);
    EXPECT_EQ(bedBox.opened, 0);
    EXPECT_EQ(depot.getComponent<TpBox>()->opened, 1);

    // The original is untouched.
    EXPECT_EQ(box.self.get(), &bed);
    EXPECT_EQ(box.crowd[0].get(), &truck);
}

} // namespace
