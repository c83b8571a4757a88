// A click on a button runs its bound operations, with their arguments and in order, only when
// the button is interactable and running.
#include "engine/media/MediaTypes.hpp"
#include "engine/media/ui/Button.hpp"
#include "engine/runtime/World.hpp"
#include "tests/engine/media/MediaTestScene.hpp"
#include "tests/engine/media/ui/UiTestSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Clicks buttons through the world's input and reads what reached a UiCallTarget, which keeps a
// text record of each call. The fixture registers the component types and connects its input
// source before a scene is loaded. A click is handed over as a callback in the input source and
// takes effect while runFrame() runs, so the calls can be checked straight afterwards.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerMediaTypes();
        registerUiCallTarget();
        w.setInputSource(&input);
    }
    void clickInStepOne(const std::string& path) {
        // The path is captured by value, so the stored callback does not depend on the caller's
        // string.
        input.next = [this, path] { w.input().click(path); };
        w.runFrame();
    }
    World w;
    StepOneInput input;
};

} // namespace

TEST_F(ButtonTest, AClickRunsTheBoundCallsInOrderWithTheirArguments) {
    loadScene(w, R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Target", "components": [{"type": "UiCallTarget"}]},
        {"name": "Play", "components": [{"type": "UiRect"}, {"type": "Button", "fields": {"onClick": [
            {"target": "@Canvas/Target", "component": "UiCallTarget", "op": "takeInt", "arg": 3},
            {"target": "@Canvas/Target", "component": "UiCallTarget", "op": "takeFloat", "arg": 0.5},
            {"target": "@Canvas/Target", "component": "UiCallTarget", "op": "takeBool", "arg": true},
            {"target": "@Canvas/Target", "component": "UiCallTarget", "op": "hit"}]}}]}]}]})");
    auto* target = w.find("Canvas/Target")->getComponent<UiCallTarget>();
    // A frame without a click comes first, to show that loading and starting the button call
    // nothing by themselves.
    w.runFrame();
    EXPECT_THAT(target->calls, IsEmpty());
    clickInStepOne("Canvas/Play");
    // ElementsAre checks order and count too, so a repeated, missing or swapped call fails. The
    // last binding has no "arg" and is recorded as a plain "hit".
    EXPECT_THAT(target->calls, ElementsAre("int 3", "float 0.500000", "bool true", "hit"));
}

TEST_F(ButtonTest, OnlyAnInteractableRunningButtonCalls) {
    struct Case {
        const char* what;
        std::function<void(Button&)> make;
        int calls;
    };
    const Case cases[] = {
        {"interactable", [](Button&) {}, 1},
        {"not interactable", [](Button& b) { b.interactable = false; }, 0},
        {"disabled", [](Button& b) { b.setEnabled(false); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own world and target, so calls from an earlier case cannot add to the
        // count.
        World world;
        StepOneInput in;
        world.setInputSource(&in);
        SceneObject& canvas = world.createObject("Canvas");
        auto& target = addRegistered<UiCallTarget>(world.createObject("Target"));
        Button& b = placeButton(world, canvas, "Pause", {0.f, 0.f}, {100.f, 100.f}, &target);
        // The state is changed before the frame, so it already holds when the click arrives.
        c.make(b);
        // The callback captures by reference; world and b are still in scope when the next line
        // runs it.
        in.next = [&] { world.input().click(b.object()); };
        world.runFrame();
        EXPECT_EQ(int(target.calls.size()), c.calls);
    }
}
