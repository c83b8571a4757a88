// Scene files read into object trees: every kind of bad content is refused with its place,
// and good content lands in the fields, references and transforms it names.
#include "engine/scene/SceneBuild.hpp"
#include "engine/core/Log.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/JsonText.hpp"
#include "tests/support/InlineScene.hpp"
#include "tests/support/Recorder.hpp"
#include "tests/support/RunProcess.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The values match the name table given in registerTypes, so "Slow" in a file becomes 2. A value
// outside the table is still legal here: the fields test reads 7 and expects SbMode(7) back.
enum class SbMode { Normal = 0, Fast = 1, Slow = 2 };

// Used both directly and inside a vector by SbLeg, so error places grow through it, as in
// "SbAll.leg.stops[1].at". A field left out of the file keeps its default: a stop given only x has
// an empty reference.
struct SbStop {
    int x = 0;
    std::string label;
    Ref<SceneObject> at;
    static void describe(StructSchema<SbStop>& s) {
        s.field("x", &SbStop::x).field("label", &SbStop::label).field("at", &SbStop::at);
    }
};

struct SbLeg {
    SbStop from;
    std::vector<SbStop> stops;
    static void describe(StructSchema<SbLeg>& s) { s.field("from", &SbLeg::from).field("stops", &SbLeg::stops); }
};

// One journal for the probes of the whole program, because the loader makes them itself and no
// test can hand them one in between. It is static, so it outlives the fixture's world and takes
// the hooks of its tear-down; SetUp clears what an earlier test left.
Journal& sbJournal() {
    static Journal j;
    return j;
}

// Journals its hooks, so a test sees whether anything of a scene started.
class SbProbe : public Recorder {
public:
    // The journal goes in at construction, so it is already there when the create hook runs.
    // Setting it after loading would be too late for the lines the tests look for.
    SbProbe() : Recorder(&sbJournal()) {}
};

// The receiving end of bound calls and typed references. The defaults differ from the arguments
// the bound call test sends (-4, 3 and true), so an operation that did not run shows up as an
// unchanged value.
class SbTarget : public Component {
public:
    int hits = 0;
    int lastInt = 0;
    float lastFloat = 0.f;
    bool lastBool = false;
    void hit() { ++hits; }
    void takeInt(int v) { lastInt = v; }
    void takeFloat(float v) { lastFloat = v; }
    void takeBool(bool v) { lastBool = v; }
    static void describe(Schema<SbTarget>& s) {
        // One operation for each argument form the tests use: none, integer, float and boolean.
        // The strings are what "op" in a file is matched against, so renaming one means changing
        // the documents too.
        s.op("hit", &SbTarget::hit)
            .op("takeInt", &SbTarget::takeInt)
            .op("takeFloat", &SbTarget::takeFloat)
            .op("takeBool", &SbTarget::takeBool);
    }
};

// One field of every kind the loader reads.
class SbAll : public Component {
public:
    // The defaults from here down differ from what the fields test writes, so a field the loader
    // skipped cannot pass by luck. Keep that true when adding a field.
    bool flag = false;
    int count = 0;
    float speed = 0.f;
    std::string label;
    glm::vec3 offset{0.f};
    Color tint;
    Color shade;
    SbMode mode = SbMode::Normal;
    std::vector<SbMode> modes;
    Ref<SceneObject> buddy;
    Ref<SbTarget> target;
    // Same type as target but filled from "@Goal" without a "#SbTarget" part, so the component has
    // to be picked by the field's own type. The field after it takes the base class and is given
    // "@Goal#SbProbe", a derived type.
    Ref<SbTarget> anyTarget;
    Ref<Component> anything;
    std::vector<int> counts;
    std::vector<Ref<SceneObject>> crowd;
    SbLeg leg;
    BoundCallList onHit;
    int limit = 0;

    static void describe(Schema<SbAll>& s) {
        // These strings are the keys accepted under "fields"; a key missing from the list is
        // refused as an unknown field, as "countt" is. The order counts as well, since fields are
        // read in the order declared here and their errors come out in that order.
        s.field("flag", &SbAll::flag)
            .field("count", &SbAll::count)
            .field("speed", &SbAll::speed)
            .field("label", &SbAll::label)
            .field("offset", &SbAll::offset)
            .field("tint", &SbAll::tint)
            .field("shade", &SbAll::shade)
            .field("mode", &SbAll::mode)
            .field("modes", &SbAll::modes)
            .field("buddy", &SbAll::buddy)
            .field("target", &SbAll::target)
            .field("anyTarget", &SbAll::anyTarget)
            .field("anything", &SbAll::anything)
            .field("counts", &SbAll::counts)
            .field("crowd", &SbAll::crowd)
            .field("leg", &SbAll::leg)
            .field("onHit", &SbAll::onHit)
            .field("limit", &SbAll::limit);
    }
    // Checks a value that was read well but breaks the component's own rule: 10 passes, 11 is
    // refused. The name given to error becomes the last part of the place, "SbAll.limit". It is
    // expected to run even when other fields failed, as the test with three errors shows.
    void validate(Validation& v) const {
        if (limit > 10) v.error("limit", "must be at most 10, is " + std::to_string(limit));
    }
};

// A field type that notes the order in which the loader reads it.
struct SbSeen {
    int value = 0;
};
// Shared by all SbSeen reads and not cleared by SetUp, so a test that looks at it has to clear it
// first.
std::vector<std::string>& sbSeenOrder() {
    static std::vector<std::string> order;
    return order;
}

} // namespace

namespace ts {
// The specialisation has to sit in namespace ts and come before the first describe that uses an
// SbSeen field, which is why the unnamed namespace is closed above and opened again below.
template <> struct Codec<SbSeen> : PlainCopy<SbSeen> {
    static Json shape() { return plainShape("int"); }
    static bool read(const Json& j, SbSeen& out, ReadContext& ctx) {
        // Noted before the value is parsed, so a refused value would leave its mark too. The
        // context's field is the full place, for instance "SbOrderedHolder.record.zulu", which
        // lets one list cover nested records as well.
        sbSeenOrder().push_back(ctx.field);
        return readInt(j, out.value, ctx);
    }
};
} // namespace ts

namespace {

// The declared order, zulu, alpha, mike, is neither alphabetical (alpha, mike, zulu) nor the order
// in the test's file (mike, alpha, zulu). Only reading by declaration gives the expected list, so
// keep the three orders different.
class SbOrdered : public Component {
public:
    SbSeen zulu, alpha, mike;
    static void describe(Schema<SbOrdered>& s) {
        s.field("zulu", &SbOrdered::zulu).field("alpha", &SbOrdered::alpha).field("mike", &SbOrdered::mike);
    }
};

// The same check one level down: zulu is declared first, while the file gives alpha first. It
// shows that nested records follow their declaration as components do.
struct SbOrderedRecord {
    SbSeen zulu, alpha;
    static void describe(StructSchema<SbOrderedRecord>& s) {
        s.field("zulu", &SbOrderedRecord::zulu).field("alpha", &SbOrderedRecord::alpha);
    }
};

class SbOrderedHolder : public Component {
public:
    SbOrderedRecord record;
    static void describe(Schema<SbOrderedHolder>& s) { s.field("record", &SbOrderedHolder::record); }
};

// Runs before each test of the fixture, so registering the same name again in one process has to
// be harmless. The names here are the ones the documents use for "type" and "component" and the
// ones error messages print.
void registerTypes() {
    registerEnum<SbMode>("SbMode", {{"Normal", 0}, {"Fast", 1}, {"Slow", 2}});
    registerComponent<SbProbe>("SbProbe");
    registerComponent<SbTarget>("SbTarget");
    registerComponent<SbAll>("SbAll");
    registerComponent<SbOrdered>("SbOrdered");
    registerComponent<SbOrderedHolder>("SbOrderedHolder");
}

// What is left of a build once its SceneBuild is gone. The roots are owned here and belong to no
// world until load attaches them.
struct Built {
    std::vector<std::string> errors;
    std::vector<std::unique_ptr<SceneObject>> roots;
};

class SceneBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTypes();
        // The journal is static, so lines from an earlier test, its world's tear-down included,
        // would otherwise count against this one.
        sbJournal().clear();
    }

    Built build(const std::string& json) {
        // Templates named by "use" are looked up through the world's scene manager, so they are
        // found relative to the content root the test has set. The label stands where a file name
        // would and begins each error.
        SceneBuild b(w, kLabel, [this](const std::string& f, std::vector<std::string>& e) { return w.scenes().templateRoot(f, e); });
        b.startJson(Json::parse(json));
        // Does the whole build in one call, where a background load would spread it over frames.
        // Errors and roots are complete only after it, so both are taken below, before the builder
        // goes out of scope.
        b.finish();
        Built out;
        out.errors = b.errors();
        out.roots = b.takeRoots();
        return out;
    }

    // Builds and attaches; the document must be free of errors.
    std::vector<SceneObject*> load(const std::string& json) {
        Built b = build(json);
        // EXPECT and not ASSERT, because ASSERT needs a function returning void. On an error the
        // call goes on and may return fewer roots than expected, so callers that index the result
        // check its size first.
        EXPECT_THAT(b.errors, IsEmpty());
        std::vector<SceneObject*> out;
        // Attaching hands ownership to the world and starts the create and enable hooks of active
        // objects. The returned pointers are plain ones, good only until the world destroys the
        // objects.
        for (auto& r : b.roots) out.push_back(&w.attach(std::move(r)));
        return out;
    }

    World w;
};

// ---- Bad content ----

struct BadCase {
    const char* what;      // for the test's own message
    std::string document;
    // The path from the root, such as "Car/Wheel". With the label before it and the field after
    // it, this must be the exact beginning of an error, whereas the message need only occur
    // somewhere in that error.
    std::string objectPath;
    std::string field;
    std::string message;   // found within the message
};

// A car with a probe and an SbAll whose fields are `fields`, and a goal to point at.
std::string carWith(const std::string& fields) {
    // The text is pasted in unquoted, so it must be a complete JSON value. Probes sit on Car ahead
    // of the SbAll, on its child and on Goal, so a scene that started even in part would leave a
    // journal line. Goal comes after Car, which makes references to it point forward in the
    // document.
    return R"({"objects": [
        {"name": "Car", "components": [{"type": "SbProbe"}, {"type": "SbAll", "fields": )" +
           fields + R"(}],
         "children": [{"name": "Wheel", "components": [{"type": "SbProbe"}]}]},
        {"name": "Goal", "components": [{"type": "SbProbe"}, {"type": "SbTarget"}]}]})";
}

// The call is the only item of the list, which is why the cases below expect the place
// "SbAll.onHit[0]".
std::string callWith(const std::string& call) { return carWith(R"({"onHit": [)" + call + "]}"); }

// Each case breaks one thing in an otherwise good document, so the expected place points at the
// cause. Numbers are chosen to miss one rule alone: 3000000000 is a whole number but exceeds
// 2147483647, the largest 32-bit int, so it fails on range and not on kind.
std::vector<BadCase> badCases() {
    return {
        {"unknown component type",
         R"({"objects": [{"name": "Car", "components": [{"type": "SbProbe"}, {"type": "SbNoSuchType"}]}]})", "Car",
         "components[1]", "unknown component type \"SbNoSuchType\""},
        {"unknown field", carWith(R"({"count": 1, "countt": 2})"), "Car", "SbAll.countt", "unknown field"},
        {"unknown key of a component",
         R"({"objects": [{"name": "Car", "components": [{"type": "SbAll", "count": 1}]}]})", "Car", "SbAll.count",
         "unknown key"},
        {"unknown key of an object", R"({"objects": [{"name": "Car", "colour": 1}]})", "Car", "colour", "unknown key"},
        {"fields not an object", R"({"objects": [{"name": "Car", "components": [{"type": "SbAll", "fields": [1]}]}]})",
         "Car", "SbAll.fields", "expected an object"},
        {"enabled not a boolean",
         R"({"objects": [{"name": "Car", "components": [{"type": "SbAll", "enabled": "no"}]}]})", "Car",
         "SbAll.enabled", "expected a boolean, got a string"},
        {"unknown operation", callWith(R"({"target": "@Goal", "component": "SbTarget", "op": "explode"})"), "Car",
         "SbAll.onHit[0]", "unknown operation \"explode\" of SbTarget"},
        {"unknown type in a bound call", callWith(R"({"target": "@Goal", "component": "SbNope", "op": "hit"})"),
         "Car", "SbAll.onHit[0]", "unknown component type \"SbNope\""},
        {"bound call target without the component",
         callWith(R"({"target": "@Car/Wheel", "component": "SbTarget", "op": "hit"})"), "Car", "SbAll.onHit[0]",
         "the target Car/Wheel has no SbTarget"},
        {"bound call target that does not resolve",
         callWith(R"({"target": "@Nowhere", "component": "SbTarget", "op": "hit"})"), "Car", "SbAll.onHit[0]",
         "\"@Nowhere\" does not resolve"},
        {"bound call on a template",
         callWith(R"({"target": "$scenes/templates/Crate.json", "component": "TpBox", "op": "open"})"), "Car",
         "SbAll.onHit[0]", "not a template"},
        {"argument of the wrong type",
         callWith(R"({"target": "@Goal", "component": "SbTarget", "op": "takeInt", "arg": "four"})"), "Car",
         "SbAll.onHit[0]", "expected an integer, got a string"},
        {"float argument of the wrong type",
         callWith(R"({"target": "@Goal", "component": "SbTarget", "op": "takeFloat", "arg": true})"), "Car",
         "SbAll.onHit[0]", "expected a number, got a boolean"},
        {"missing argument", callWith(R"({"target": "@Goal", "component": "SbTarget", "op": "takeBool"})"), "Car",
         "SbAll.onHit[0]", "takes a boolean argument"},
        {"argument to an operation without one",
         callWith(R"({"target": "@Goal", "component": "SbTarget", "op": "hit", "arg": 1})"), "Car", "SbAll.onHit[0]",
         "takes no argument"},
        {"bound call key", callWith(R"({"target": "@Goal", "component": "SbTarget", "op": "hit", "when": 1})"), "Car",
         "SbAll.onHit[0]", "unknown key \"when\""},
        {"reference that does not resolve", carWith(R"({"buddy": "@Goal/Post"})"), "Car", "SbAll.buddy",
         "\"@Goal/Post\" does not resolve"},
        {"bool", carWith(R"({"flag": 1})"), "Car", "SbAll.flag", "expected a boolean, got an integer"},
        {"int from a fraction", carWith(R"({"count": 1.5})"), "Car", "SbAll.count", "expected an integer, got a number"},
        {"int out of range", carWith(R"({"count": 3000000000})"), "Car", "SbAll.count", "out of range"},
        {"float", carWith(R"({"speed": "fast"})"), "Car", "SbAll.speed", "expected a number, got a string"},
        {"string", carWith(R"({"label": 7})"), "Car", "SbAll.label", "expected a string, got an integer"},
        {"vec3 too short", carWith(R"({"offset": [1, 2]})"), "Car", "SbAll.offset", "expected an array of 3 numbers"},
        {"vec3 of strings", carWith(R"({"offset": [1, "2", 3]})"), "Car", "SbAll.offset",
         "expected a number, got a string"},
        {"colour name", carWith(R"({"tint": "red"})"), "Car", "SbAll.tint", "bad colour \"red\""},
        {"colour digits", carWith(R"({"tint": "#ff00zz"})"), "Car", "SbAll.tint", "bad colour"},
        {"colour kind", carWith(R"({"tint": 5})"), "Car", "SbAll.tint", "expected a colour, got an integer"},
        {"enum name", carWith(R"({"mode": "Turbo"})"), "Car", "SbAll.mode", "\"Turbo\" is not a value of SbMode"},
        {"enum value out of range", carWith(R"({"mode": 3000000000})"), "Car", "SbAll.mode",
         "value out of range for SbMode"},
        {"enum kind", carWith(R"({"mode": true})"), "Car", "SbAll.mode", "expected a name or an integer of SbMode"},
        {"object reference kind", carWith(R"({"buddy": 5})"), "Car", "SbAll.buddy", "expected a reference"},
        {"object reference with a type", carWith(R"({"buddy": "@Goal#SbTarget"})"), "Car", "SbAll.buddy",
         "expected an object reference"},
        {"component reference kind", carWith(R"({"target": 5})"), "Car", "SbAll.target",
         "expected a component reference \"@Path#SbTarget\""},
        {"component reference to an object without it", carWith(R"({"target": "@Car/Wheel"})"), "Car",
         "SbAll.target", "the object has no SbTarget"},
        {"component reference of another type", carWith(R"({"target": "@Goal#SbProbe"})"), "Car", "SbAll.target",
         "has no SbProbe that is a SbTarget"},
        {"component reference that does not resolve", carWith(R"({"target": "@Gaol#SbTarget"})"), "Car",
         "SbAll.target", "\"@Gaol#SbTarget\" does not resolve"},
        {"vector kind", carWith(R"({"counts": 3})"), "Car", "SbAll.counts", "expected an array, got an integer"},
        {"vector item", carWith(R"({"counts": [1, "two", 3]})"), "Car", "SbAll.counts[1]",
         "expected an integer, got a string"},
        {"vector of references", carWith(R"({"crowd": ["@Goal", "@Lost"]})"), "Car", "SbAll.crowd[1]",
         "does not resolve"},
        {"struct kind", carWith(R"({"leg": [1]})"), "Car", "SbAll.leg", "expected an object, got an array"},
        {"nested struct field", carWith(R"({"leg": {"from": {"x": "a"}}})"), "Car", "SbAll.leg.from.x",
         "expected an integer"},
        {"struct unknown field", carWith(R"({"leg": {"to": {}}})"), "Car", "SbAll.leg.to", "unknown field"},
        {"struct in a vector", carWith(R"({"leg": {"stops": [{"x": 1}, {"at": "@Nope"}]}})"), "Car",
         "SbAll.leg.stops[1].at", "does not resolve"},
        {"own limit", carWith(R"({"limit": 11})"), "Car", "SbAll.limit", "must be at most 10, is 11"},
        {"error in a child",
         R"({"objects": [{"name": "Car", "children": [{"name": "Wheel", "components": [
             {"type": "SbProbe"}, {"type": "SbAll", "fields": {"speed": null}}]}]}]})",
         "Car/Wheel", "SbAll.speed", "expected a number, got null"},
        {"transform value", R"({"objects": [{"name": "Car", "transform": {"position": [1, "x", 3]}}]})", "Car",
         "transform.position", "expected a number"},
        {"transform key", R"({"objects": [{"name": "Car", "transform": {"place": [1, 2, 3]}}]})", "Car",
         "transform.place", "unknown key"},
        {"active", R"({"objects": [{"name": "Car", "active": "yes"}]})", "Car", "active", "expected a boolean"},
        {"keep", R"({"objects": [{"name": "Car", "keep": "yes"}]})", "Car", "keep", "expected a boolean"},
        {"tag", R"({"objects": [{"name": "Car", "tag": 3}]})", "Car", "tag", "expected a string"},
        {"children kind", R"({"objects": [{"name": "Car", "children": {}}]})", "Car", "children",
         "expected an array"},
        {"components kind", R"({"objects": [{"name": "Car", "components": {}}]})", "Car", "components",
         "expected an array"},
        {"unknown template", R"({"objects": [{"name": "Car", "use": "scenes/NoSuchTemplate.json"}]})", "Car", "use",
         "NoSuchTemplate.json"},
        {"overrides without a template", R"({"objects": [{"name": "Car", "overrides": []}]})", "Car", "overrides",
         "only an instance of a template"},
    };
}

TEST_F(SceneBuildTest, BadContentIsRefusedWithFileObjectAndFieldAndNothingStarts) {
    for (const BadCase& c : badCases()) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty journal, so a line found below belongs to this document.
        sbJournal().clear();
        Built b;
        ASSERT_NO_THROW(b = build(c.document));
        EXPECT_THAT(b.roots, IsEmpty());
        // The closing colon and space matter: "SbAll.count: " does not match an error about
        // "SbAll.countt", because the character after "count" differs.
        const std::string place = std::string(kLabel) + ": " + c.objectPath + ": " + c.field + ": ";
        const bool found = std::any_of(b.errors.begin(), b.errors.end(), [&](const std::string& e) {
            // rfind with position 0 can match only at the start, so this asks whether the error
            // begins with the place. Further errors in the same document are allowed; one match is
            // enough.
            return e.rfind(place, 0) == 0 && e.find(c.message) != std::string::npos;
        });
        EXPECT_TRUE(found) << "expected \"" << place << "..." << c.message << "\" in:\n"
                           << ::testing::PrintToString(b.errors);
        EXPECT_THAT(sbJournal().lines, IsEmpty());
    }
    // All the cases share one world, so this single check at the end covers them together.
    EXPECT_THAT(w.roots(), IsEmpty());
}

// These documents fail before a field can be named, or have no object name to report, so the place
// is looser than in the cases above: the error must begin with the label and contain the message.
TEST_F(SceneBuildTest, BadDocumentShapesAreRefused) {
    struct Shape {
        const char* document;
        const char* message;
    } shapes[] = {
        {"[]", "expected an object with \"objects\""},
        {R"({"objects": {}})", "objects: expected an array"},
        {R"({"scene": [], "objects": []})", "scene: unknown key"},
        {R"({"objects": [{"tag": "Player"}]})", "name: an object needs a name"},
        {R"({"objects": [3]})", "expected an object, got an integer"},
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.document);
        Built b = build(s.document);
        EXPECT_THAT(b.roots, IsEmpty());
        ASSERT_FALSE(b.errors.empty());
        EXPECT_THAT(b.errors, ::testing::Contains(::testing::AllOf(::testing::StartsWith(kLabel),
                                                                   ::testing::HasSubstr(s.message))));
    }
}

TEST_F(SceneBuildTest, EveryErrorOfADocumentIsReportedNotJustTheFirst) {
    // Two values of the wrong kind and one, 50, of the right kind but over the limit of 10.
    // ElementsAre fixes number and order: the two reading errors come first, in declaration order,
    // then the one from validate.
    Built b = build(carWith(R"({"flag": 1, "count": "x", "limit": 50})"));
    EXPECT_THAT(b.errors, ElementsAre(::testing::HasSubstr("SbAll.flag"), ::testing::HasSubstr("SbAll.count"),
                                      ::testing::HasSubstr("SbAll.limit")));
}

TEST_F(SceneBuildTest, BadJsonNamesThePositionAndAMissingFileIsAnError) {
    w.scenes().setContentRoot(TAPSTRIDE_FIXTURES_DIR);
    std::vector<std::string> errors;
    LogCapture log;
    EXPECT_FALSE(w.scenes().addFile("scenes/build/BadJson.json", &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::StartsWith("scenes/build/BadJson.json: not valid JSON"));
    EXPECT_THAT(errors[0], ::testing::HasSubstr("line 3"));

    // Emptied so the size check counts this call's errors alone, whether addFile appends to the
    // list or replaces it.
    errors.clear();
    EXPECT_FALSE(w.scenes().addFile("scenes/build/NoSuchFile.json", &errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::StartsWith("scenes/build/NoSuchFile.json: cannot read the file"));

    EXPECT_THAT(w.scenes().validateFile("scenes/build/BadJson.json"), ::testing::SizeIs(1));
    EXPECT_THAT(w.roots(), IsEmpty());
}

TEST_F(SceneBuildTest, AFileWithOneBadFieldAttachesNothingAndRunsNoHooks) {
    w.scenes().setContentRoot(TAPSTRIDE_FIXTURES_DIR);
    std::vector<std::string> errors;
    EXPECT_FALSE(w.scenes().addFile("scenes/build/OneBadField.json", &errors));
    // The whole line is compared, which pins down the format: file, object path, field and
    // message, separated by a colon and a space.
    EXPECT_THAT(errors, ElementsAre("scenes/build/OneBadField.json: Track/Finish: SbAll.limit: must be at most 10, is 12"));
    EXPECT_THAT(w.roots(), IsEmpty());
    // Two frames give hooks that were merely put off, such as the first-frame ones, a chance to
    // run. The journal must still be empty afterwards.
    w.runFrames(2);
    EXPECT_THAT(sbJournal().lines, IsEmpty());
}

// A large scene file is kept parsed for the next load, and read again once it changes: an
// edited or broken file is never served from the kept copy.
TEST_F(SceneBuildTest, AnEditedLargeFileIsReadAgain) {
    ts::test::TempDir dir;
    // Builds one named root followed by 800 inactive ones. Each filler takes about 130 bytes with
    // its 80-character tag, so the text comes to more than 100000 bytes. Only the first name
    // differs between versions, and that is how the steps tell them apart.
    auto scene = [](const std::string& name) {
        std::string objects = "{\"name\": \"" + name + "\"}";
        const std::string tag(80, 'x');
        for (int i = 0; i < 800; ++i)
            objects += ", {\"name\": \"Filler" + std::to_string(i) + "\", \"tag\": \"" + tag + "\", \"active\": false}";
        return "{\"objects\": [" + objects + "]}";
    };
    w.scenes().setContentRoot(dir.path());
    struct Step {
        std::string text;
        bool loads;
        const char* first;  // the first root's name when it loads
    };
    // The second step repeats the same text, and the third must not be answered with the first
    // one's objects. The fourth cuts the text at 60000 characters, inside the array, so it cannot
    // parse; the fifth shows that a failure does not stick.
    const Step steps[] = {
        {scene("First"), true, "First"},
        {scene("First"), true, "First"},
        {scene("Second"), true, "Second"},
        {scene("Second").substr(0, 60000) + "#", false, ""},
        {scene("Third"), true, "Third"},
    };
    // Keeps the scene above 65536 bytes, so that trimming the fillers later cannot quietly turn
    // this into a test of a small file.
    ASSERT_GT(steps[0].text.size(), 64u * 1024u);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.first);
        dir.write("big.json", step.text);
        std::vector<std::string> errors;
        EXPECT_EQ(w.scenes().addFile("big.json", &errors), step.loads);
        if (step.loads) {
            ASSERT_FALSE(w.roots().empty());
            EXPECT_EQ(w.roots().back()->name(), "Filler799");
            // The fillers are the same in each version, so only this name shows which text was
            // really loaded.
            EXPECT_NE(w.find(step.first), nullptr);
        } else {
            EXPECT_THAT(errors, ::testing::Not(IsEmpty()));
        }
        // Destroying only queues an object until the end of a frame, so the list of roots is not
        // changed while the loop walks it. The frame that follows empties the queue, and the next
        // step then finds only its own roots.
        for (const auto& r : w.roots()) w.destroy(*r);
        w.runFrame();
    }
}

// ---- Good content ----

TEST_F(SceneBuildTest, FieldsOfEveryKindAreSetByName) {
    // Car refers to Goal and Post, which come later in the text, so references can be settled only
    // once those objects exist. Goal carries two SbTargets to show which one a reference picks.
    auto roots = load(R"({"objects": [
        {"name": "Car", "components": [{"type": "SbAll", "fields": {
            "flag": true, "count": -7, "speed": 2.5, "label": "red car", "offset": [0.5, 1, -2],
            "tint": "#ff800040", "shade": [0.25, 0.5, 0.75],
            "mode": "Slow", "modes": ["Fast", 0, 7],
            "buddy": "@Goal/Post", "target": "@Goal#SbTarget", "anyTarget": "@Goal", "anything": "@Goal#SbProbe",
            "counts": [3, 1, 2], "crowd": ["@Goal", "@Car", null],
            "leg": {"from": {"x": 1, "label": "start", "at": "@Goal"},
                    "stops": [{"x": 2}, {"x": 3, "at": "@Goal/Post"}]}}}]},
        {"name": "Goal", "components": [{"type": "SbProbe"}, {"type": "SbTarget"}, {"type": "SbTarget"}],
         "children": [{"name": "Post"}]}]})");
    ASSERT_EQ(roots.size(), 2u);
    SceneObject& goal = *roots[1];
    SceneObject* post = goal.findChild("Post");
    ASSERT_NE(post, nullptr);
    auto targets = goal.getComponents<SbTarget>();
    ASSERT_EQ(targets.size(), 2u);

    const SbAll& a = *roots[0]->getComponent<SbAll>();
    EXPECT_TRUE(a.flag);
    EXPECT_EQ(a.count, -7);
    EXPECT_FLOAT_EQ(a.speed, 2.5f);
    EXPECT_EQ(a.label, "red car");
    EXPECT_EQ(a.offset, glm::vec3(0.5f, 1.f, -2.f));
    // Two hex digits per channel with alpha last: "#ff800040" is 255, 128, 0 and 64, each divided
    // by 255. The shade below is an array of three numbers, so its alpha is filled in as 1.
    EXPECT_EQ(a.tint, (Color{1.f, 128.f / 255.f, 0.f, 64.f / 255.f}));
    EXPECT_EQ(a.shade, (Color{0.25f, 0.5f, 0.75f, 1.f}));
    // Enumerations by name and by value; a value without a name is kept as it is.
    EXPECT_EQ(a.mode, SbMode::Slow);
    EXPECT_THAT(a.modes, ElementsAre(SbMode::Fast, SbMode::Normal, SbMode(7)));
    EXPECT_EQ(a.buddy.get(), post);
    EXPECT_EQ(a.target.get(), targets[0]);     // the first of that type
    EXPECT_EQ(a.anyTarget.get(), targets[0]);  // "@Path": the first that fits the field's type
    EXPECT_EQ(a.anything.get(), goal.getComponent<SbProbe>());
    EXPECT_THAT(a.counts, ElementsAre(3, 1, 2));
    // The null in the file still takes a place in the vector as an empty reference, so the size is
    // 3 and not 2.
    ASSERT_EQ(a.crowd.size(), 3u);
    EXPECT_EQ(a.crowd[0].get(), &goal);
    EXPECT_EQ(a.crowd[1].get(), roots[0]);
    EXPECT_EQ(a.crowd[2].get(), nullptr);
    EXPECT_EQ(a.leg.from.x, 1);
    EXPECT_EQ(a.leg.from.label, "start");
    EXPECT_EQ(a.leg.from.at.get(), &goal);
    ASSERT_EQ(a.leg.stops.size(), 2u);
    EXPECT_EQ(a.leg.stops[0].x, 2);
    EXPECT_EQ(a.leg.stops[0].at.get(), nullptr);
    EXPECT_EQ(a.leg.stops[1].x, 3);
    EXPECT_EQ(a.leg.stops[1].at.get(), post);
}

TEST_F(SceneBuildTest, FieldsAreReadInDeclarationOrderWhateverTheFileOrder) {
    // SetUp leaves this list alone, so reads from an earlier test in the same process would
    // otherwise come first.
    sbSeenOrder().clear();
    load(R"({"objects": [{"name": "A", "components": [
        {"type": "SbOrdered", "fields": {"mike": 3, "alpha": 2, "zulu": 1}},
        {"type": "SbOrderedHolder", "fields": {"record": {"alpha": 5, "zulu": 4}}}]}]})");
    EXPECT_THAT(sbSeenOrder(), ElementsAre("SbOrdered.zulu", "SbOrdered.alpha", "SbOrdered.mike",
                                           "SbOrderedHolder.record.zulu", "SbOrderedHolder.record.alpha"));
    const SceneObject* a = w.find("A");
    ASSERT_NE(a, nullptr);
    // The order alone would not show a value landing in the wrong field, so the numbers are
    // checked too.
    EXPECT_EQ(a->getComponent<SbOrdered>()->zulu.value, 1);
    EXPECT_EQ(a->getComponent<SbOrdered>()->mike.value, 3);
    EXPECT_EQ(a->getComponent<SbOrderedHolder>()->record.alpha.value, 5);
}

TEST_F(SceneBuildTest, BoundCallsRunTheirOperationWithTheArgument) {
    auto roots = load(R"({"objects": [
        {"name": "Button", "components": [{"type": "SbAll", "fields": {"onHit": [
            {"target": "@Goal", "component": "SbTarget", "op": "hit"},
            {"target": "@Goal", "component": "SbTarget", "op": "takeInt", "arg": -4},
            {"target": "@Goal", "component": "SbTarget", "op": "takeFloat", "arg": 3},
            {"target": "@Goal", "component": "SbTarget", "op": "takeBool", "arg": true},
            {"target": "@Goal", "component": "SbTarget", "op": "hit"}]}}]},
        {"name": "Goal", "components": [{"type": "SbTarget"}]}]})");
    ASSERT_EQ(roots.size(), 2u);
    const SbAll& button = *roots[0]->getComponent<SbAll>();
    ASSERT_EQ(button.onHit.size(), 5u);
    EXPECT_EQ(button.onHit[1].arg.kind, ArgKind::Int);
    // Runs the five calls, and since "hit" is both first and last, a count of 2 shows that the
    // list was run to its end. The float operation was given the integer 3 in the file and must
    // receive 3.0.
    invokeAll(button.onHit);
    // This reference is to an object the lines below destroy, so it must not be used after that.
    const SbTarget& goal = *roots[1]->getComponent<SbTarget>();
    EXPECT_EQ(goal.hits, 2);
    EXPECT_EQ(goal.lastInt, -4);
    EXPECT_FLOAT_EQ(goal.lastFloat, 3.f);
    EXPECT_TRUE(goal.lastBool);

    // A target that is gone is skipped with a log line.
    LogCapture log;
    w.destroy(*roots[1]);
    // The destruction takes place at the end of this frame. Without it the target would still be
    // there and the call would run instead of being skipped.
    w.runFrame();
    button.onHit[0].invoke();
    EXPECT_TRUE(log.contains("bound call SbTarget.hit: its target is gone"));
}

TEST_F(SceneBuildTest, TransformsActiveFlagsTagsAndEnabledFlags) {
    auto roots = load(R"({"objects": [
        {"name": "Car", "tag": "Player",
         "transform": {"position": [1, 2, 3], "rotation": [10, 90, 0], "scale": [2, 1, 0.5]},
         "components": [{"type": "SbProbe"}, {"type": "SbTarget", "enabled": false}],
         "children": [{"name": "Ghost", "active": false, "components": [{"type": "SbProbe"}]},
                      {"name": "Wheel", "transform": {"position": [0, -1, 0]}, "components": [{"type": "SbProbe"}]}]}]})");
    ASSERT_EQ(roots.size(), 1u);
    SceneObject& car = *roots[0];
    EXPECT_EQ(car.tag(), "Player");
    EXPECT_EQ(car.transform().localPosition(), glm::vec3(1.f, 2.f, 3.f));
    glm::vec3 euler = car.transform().localEulerAngles();
    // The angles are compared within 0.001, while position and scale must come back exactly as
    // written.
    EXPECT_NEAR(euler.x, 10.f, 1e-3f);
    EXPECT_NEAR(euler.y, 90.f, 1e-3f);
    EXPECT_NEAR(euler.z, 0.f, 1e-3f);
    EXPECT_EQ(car.transform().localScale(), glm::vec3(2.f, 1.f, 0.5f));
    EXPECT_FALSE(car.getComponent<SbTarget>()->enabled());

    SceneObject* ghost = car.findChild("Ghost");
    SceneObject* wheel = car.findChild("Wheel");
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(wheel, nullptr);
    // The file gives this child no tag, so this checks the default. The wheel's scale further down
    // does the same for a transform that names only a position.
    EXPECT_EQ(ghost->tag(), "Untagged");
    EXPECT_FALSE(ghost->activeSelf());
    EXPECT_TRUE(wheel->activeInHierarchy());
    EXPECT_EQ(wheel->transform().localPosition(), glm::vec3(0.f, -1.f, 0.f));
    EXPECT_EQ(wheel->transform().localScale(), glm::vec3(1.f));
    // The inactive child gets no hooks; the others theirs, parents first.
    EXPECT_THAT(sbJournal().lines, ElementsAre("Car:create", "Car:enable", "Wheel:create", "Wheel:enable"));
}

} // namespace

// ---- Files from outside: limits ----

namespace {

// Each level adds two to the JSON depth, its object and its children array, and the outer object
// and "objects" array add two more: depth 3000 nests 6002 deep. The innermost object has an empty
// children array.
std::string nestedChildren(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"name": "N", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return R"({"objects": [)" + text + "]}";
}

} // namespace

TEST_F(SceneBuildTest, MalformedFilesGetTheLoadersOwnErrorWithTheirPosition) {
    test::TempDir content;
    // 1e400 is beyond the largest double, about 1.8e308. It stands on the second line so that the
    // position has a line number to get right; column 33 is the last character of the number.
    content.write("huge.json", "{\"objects\": [{\"name\": \"A\",\n \"transform\": {\"position\": [1e400, 0, 0]}}]}");
    // The outer brace is level 1 and the first bracket stands in column 13, so the 64th bracket,
    // in column 76, is the one that reaches level 65. That is the column expected below.
    content.write("arrays.json", "{\"objects\": " + std::string(5000, '[') + std::string(5000, ']') + "}");
    content.write("children.json", nestedChildren(3000));
    // This file is itself valid; the fault is in the template it uses. The error must therefore
    // carry the template's name and not this one's.
    content.write("uses.json", R"({"objects": [{"name": "A", "use": "templates/Huge.json"}]})");
    std::filesystem::create_directory(content.file("templates"));
    content.write("templates/Huge.json", R"({"template": {"name": "T", "transform": {"scale": [1, -1e999, 1]}}})");
    w.scenes().setContentRoot(content.path());
    struct Case {
        const char* file;
        const char* error;
    };
    for (const Case& c : {Case{"huge.json", "huge.json: not valid JSON: line 2, column 33: number overflow parsing '1e400'"},
                          Case{"arrays.json", "arrays.json: not valid JSON: line 1, column 76: nested deeper than 64"},
                          Case{"children.json", "children.json: not valid JSON: line 1, column "},
                          Case{"uses.json", "templates/Huge.json: not valid JSON: line 1, column "}}) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> errors;
        EXPECT_FALSE(w.scenes().addFile(c.file, &errors));
        // Exactly one error, so a file that fails to parse must not also produce follow-on errors
        // about the scene it would have held.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], ::testing::HasSubstr(c.error));
    }
    EXPECT_THAT(w.roots(), IsEmpty());
}

TEST_F(SceneBuildTest, NestingUpToTheLimitLoads) {
    Json doc;
    std::string why;
    auto nested = [](int depth) { return std::string(std::size_t(depth), '[') + std::string(std::size_t(depth), ']'); };
    // Checks both sides of the limit: kMaxDepth levels are accepted, and one more is refused.
    EXPECT_TRUE(JsonText::parse(nested(JsonText::kMaxDepth), doc, why)) << why;
    EXPECT_FALSE(JsonText::parse(nested(JsonText::kMaxDepth + 1), doc, why));
    // Brackets inside strings are text.
    EXPECT_TRUE(JsonText::parse("[\"" + std::string(500, '[') + "\\\"[\"]", doc, why)) << why;
    // A tree of objects as deep as the limit allows builds.
    test::TempDir content;
    // With a limit of 64 this asks for 31 objects, which nest 2 * 31 + 2 = 64 deep, exactly the
    // limit. One more object would be refused.
    content.write("deep.json", nestedChildren(JsonText::kMaxDepth / 2 - 1));
    w.scenes().setContentRoot(content.path());
    std::vector<std::string> errors;
    EXPECT_TRUE(w.scenes().addFile("deep.json", &errors)) << (errors.empty() ? "" : errors[0]);
}

TEST_F(SceneBuildTest, OnlyRegularFilesOfASensibleSizeInsideTheContentFolderAreRead) {
    test::TempDir content;
    std::filesystem::create_directory(content.file("templates"));
    content.write("templates/Dot.json", R"({"template": {"name": "Dot"}})");
    // A valid template that really exists, so when it is refused below the reason is its place and
    // not a missing or broken file.
    content.write("outside.json", R"({"template": {"name": "Out"}})");
    std::filesystem::create_directory(content.file("inner"));
    // Opening a named pipe for reading normally waits until somebody writes to it, so the loader
    // has to look at the kind of file first; a regression here could show up as a test that hangs.
    ASSERT_EQ(mkfifo(content.file("pipe.json").c_str(), 0600), 0);
    // The left side of the comma creates the empty file, and its right side is the path that gets
    // resized. The result is 16777217 bytes, one over the limit.
    std::filesystem::resize_file((std::ofstream(content.file("big.json")), content.file("big.json")), JsonText::kMaxFileBytes + 1);
    // The root is the inner folder, so templates and outside.json beside it now count as outside.
    w.scenes().setContentRoot(content.file("inner"));
    struct Case {
        std::string file;
        std::string error;
    };
    const std::string refused = "a template is a file inside the content folder";
    // addFile takes absolute paths here, and these are turned down for what they are, by kind or
    // size. The loop after this one is about where a template lies.
    for (const Case& c : {Case{"/dev/zero", "/dev/zero is not a regular file"},
                          Case{content.file("pipe.json"), "pipe.json is not a regular file"},
                          Case{content.file("big.json"), "big.json is larger than 16777216 bytes"},
                          Case{content.file("inner"), "inner is not a regular file"}}) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> errors;
        EXPECT_FALSE(w.scenes().addFile(c.file, &errors));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], ::testing::HasSubstr(c.error));
    }
    // The ways out of the folder: an absolute path, a plain step up, a step up hidden behind a
    // folder name, and the folder itself. "templates/../../outside.json" comes down to
    // "../outside.json", so looking only at how the path begins would miss it.
    for (const std::string& use : std::vector<std::string>{"/dev/zero", "../outside.json", "templates/../../outside.json", "./", content.file("outside.json")}) {
        SCOPED_TRACE(use);
        Built b = build(R"({"objects": [{"name": "A", "use": ")" + use + R"("}]})");
        EXPECT_THAT(b.roots, IsEmpty());
        EXPECT_THAT(b.errors, ::testing::Contains(::testing::HasSubstr(refused)));
    }
    // Inside the folder, through a detour, is fine.
    w.scenes().setContentRoot(content.path());
    std::vector<std::string> errors;
    // With the root moved up, "inner/../templates/Dot.json" comes down to "templates/Dot.json",
    // which lies inside. The rule is about where a path ends up, not about whether it contains
    // "..".
    EXPECT_NE(w.scenes().templateRoot("inner/../templates/Dot.json", errors), nullptr) << (errors.empty() ? "" : errors[0]);
}
