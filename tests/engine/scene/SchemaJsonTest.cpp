// The schema as the content tools read it: each kind of field the loader reads is described as
// the loader reads it, in declaration order, with the type's operations and their arguments.
#include "engine/scene/SchemaJson.hpp"

#include <gtest/gtest.h>

using namespace ts;

namespace {

// The values skip 1, so a description that gave positions instead of the registered numbers would
// show Fast as 1 and fail against the expected 2.
enum class SjMode { Slow = 0, Fast = 2 };
enum class SjBare { A, B };  // no names registered: nothing reads it

class SjTarget : public Component {};

// Serves as the element type of a list and holds a list itself, so the expected description nests
// twice: stops is an array of structs, whose marks is an array of objects.
struct SjStop {
    int at = 0;
    std::vector<Ref<SceneObject>> marks;
    static void describe(StructSchema<SjStop>& s) { s.field("at", &SjStop::at).field("marks", &SjStop::marks); }
};

class SjAll : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0.f;
    std::string label;
    glm::vec2 size{0.f};
    glm::vec3 offset{0.f};
    glm::vec4 box{0.f};
    Color tint;
    SjMode mode = SjMode::Slow;
    SjBare bare = SjBare::A;
    Ref<SceneObject> object;
    Ref<SjTarget> target;
    // A reference to the base class names no particular type, so it is expected as plain
    // "component", where target gives the registered name "SjTarget".
    Ref<Component> any;
    std::vector<int> counts;
    std::vector<SjStop> stops;
    BoundCallList onDone;

    // The two overloads share one operation name and differ by argument, so both must appear in
    // the description. describe() has to cast each address to pick its overload.
    void go() {}
    void go(float) {}
    void pick(int) {}
    void toggle(bool) {}
    static void describe(Schema<SjAll>& s) {
        // Not in alphabetical order: the description keeps this one.
        s.field("flag", &SjAll::flag)
            .field("count", &SjAll::count)
            .field("speed", &SjAll::speed)
            .field("label", &SjAll::label)
            .field("size", &SjAll::size)
            .field("offset", &SjAll::offset)
            .field("box", &SjAll::box)
            .field("tint", &SjAll::tint)
            .field("mode", &SjAll::mode)
            .field("bare", &SjAll::bare)
            .field("object", &SjAll::object)
            .field("target", &SjAll::target)
            .field("any", &SjAll::any)
            .field("counts", &SjAll::counts)
            .field("stops", &SjAll::stops)
            .field("onDone", &SjAll::onDone)
            .op("toggle", &SjAll::toggle)
            .op("go", static_cast<void (SjAll::*)()>(&SjAll::go))
            .op("go", static_cast<void (SjAll::*)(float)>(&SjAll::go))
            .op("pick", &SjAll::pick);
    }
};

class SjEmpty : public Component {};

} // namespace

// The enum and SjTarget are registered outside the local registry, which holds SjAll alone. That
// is why the expected text has a single component and can still name "SjAll.SjMode" and
// "SjTarget". SjBare gets no such call and comes out with an empty name and no values.
TEST(SchemaJson, DescribesEachKindOfFieldAsTheLoaderReadsIt) {
    registerEnum<SjMode>("SjAll.SjMode", {{"Slow", 0}, {"Fast", 2}});
    registerComponent<SjTarget>("SjTarget");
    TypeRegistry types;
    types.add<SjAll>("SjAll");
    const Json expected = Json::parse(R"({"components": [{"name": "SjAll", "fields": [
        {"name": "flag", "type": "bool"},
        {"name": "count", "type": "int"},
        {"name": "speed", "type": "float"},
        {"name": "label", "type": "string"},
        {"name": "size", "type": "vec2"},
        {"name": "offset", "type": "vec3"},
        {"name": "box", "type": "vec4"},
        {"name": "tint", "type": "color"},
        {"name": "mode", "type": "enum", "enum": "SjAll.SjMode", "values": [{"name": "Slow", "value": 0}, {"name": "Fast", "value": 2}]},
        {"name": "bare", "type": "enum", "enum": "", "values": []},
        {"name": "object", "type": "object"},
        {"name": "target", "type": "component", "component": "SjTarget"},
        {"name": "any", "type": "component", "component": "component"},
        {"name": "counts", "type": "array", "of": {"type": "int"}},
        {"name": "stops", "type": "array", "of": {"type": "struct", "fields": [
            {"name": "at", "type": "int"},
            {"name": "marks", "type": "array", "of": {"type": "object"}}]}},
        {"name": "onDone", "type": "array", "of": {"type": "call"}}],
      "ops": [{"name": "toggle", "arg": "bool"}, {"name": "go", "arg": "none"}, {"name": "go", "arg": "float"},
              {"name": "pick", "arg": "int"}]}]})");
    // Both sides are parsed JSON, so the layout of the text above does not matter, while the order
    // inside the arrays does.
    EXPECT_EQ(SchemaJson::describe(types), expected) << SchemaJson::describe(types).dump(1);
}

// Names compare as text: "Sj" is a prefix of the other two and goes first, then "SjAll" before
// "SjEmpty" because A precedes E. SjTarget appears as "Sj", so the registered name counts and not
// the class name.
TEST(SchemaJson, TypesGoByNameAndTheTextIsTheSameJson) {
    TypeRegistry types;
    types.add<SjAll>("SjAll");
    types.add<SjEmpty>("SjEmpty");
    types.add<SjTarget>("Sj");  // registered last, named first
    const Json doc = SchemaJson::describe(types);
    ASSERT_EQ(doc["components"].size(), 3u);
    EXPECT_EQ(doc["components"][0]["name"], "Sj");
    EXPECT_EQ(doc["components"][1]["name"], "SjAll");
    EXPECT_EQ(doc["components"][2]["name"], "SjEmpty");
    // A component that describes nothing still carries both lists, empty, so a reader can walk
    // them without testing for the keys first.
    EXPECT_EQ(doc["components"][2]["fields"], Json::array());
    EXPECT_EQ(doc["components"][2]["ops"], Json::array());
    const std::string text = SchemaJson::text(types);
    EXPECT_EQ(Json::parse(text), doc);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(SchemaJson::text(types), text);
}
