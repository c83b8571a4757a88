// The pointer over the user interface: which button is on top, when a press clicks, and that
// a press on a button is never a touch for the race while any other press is.
#include "engine/media/MediaTypes.hpp"
#include "engine/media/ui/Canvas.hpp"
#include "engine/media/ui/UiPointer.hpp"
#include "engine/runtime/World.hpp"
#include "tests/engine/media/ui/UiTestSupport.hpp"

#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

// Shared set-up for the pointer tests. Button events go through frame(), which hands a closure to
// the input source; runFrame() polls that source, so presses reach the pointer while the world
// reads its input, and a test checks the outcome afterwards. The pointer is built from the world,
// so w has to stay declared before it.
class UiPointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerMediaTypes();
        registerUiCallTarget();
        w.setInputSource(&input);
    }
    SceneObject& canvas(const std::string& name, int sortOrder) {
        SceneObject& o = w.createObject(name);
        o.addComponent<Canvas>().sortOrder = sortOrder;
        return o;
    }
    // One frame whose step 1 runs the pointer events.
    void frame(std::function<void()> events = {}) {
        // Replaces whatever was queued. poll() empties next before running it, so events fire in
        // one frame only, and a call with no argument runs a frame without events.
        input.next = std::move(events);
        w.runFrame();
    }
    // Asks the pointer directly, with no frame or press involved. A miss becomes "none", so a
    // table can compare hits and misses as plain strings.
    std::string nameAt(glm::vec2 p) const {
        Button* b = pointer.buttonAt(p);
        return b ? b->object().name() : "none";
    }

    World w;
    StepOneInput input;
    UiPointer pointer{w, {1080.f, 1920.f}};  // the reference screen: pixels are reference pixels
};

} // namespace

TEST_F(UiPointerTest, TheTopmostRunningInteractableButtonIsHit) {
    SceneObject& high = canvas("High", 10);  // first in the tree, drawn last
    SceneObject& low = canvas("Low", 5);
    SceneObject& tie = canvas("Tie", 5);     // same order as Low, later in the tree: on top of it
    // Covers (0,0) to (500,500) as Low's first child, so it is what shows through wherever a
    // button above it is passed over.
    placeButton(w, low, "Under", {0.f, 0.f}, {500.f, 500.f});
    placeButton(w, low, "A", {100.f, 100.f}, {200.f, 200.f});
    placeButton(w, low, "B", {200.f, 200.f}, {200.f, 200.f});
    placeButton(w, low, "Off", {0.f, 0.f}, {50.f, 50.f}).interactable = false;
    placeButton(w, low, "Hidden", {0.f, 60.f}, {50.f, 50.f}).object().setActive(false);
    placeButton(w, low, "Disabled", {60.f, 0.f}, {30.f, 30.f}).setEnabled(false);
    // Spans 450 to 600 on both axes. At (475,475) it overlaps Under but not B, which ends at 400.
    placeButton(w, high, "Top", {450.f, 450.f}, {150.f, 150.f});
    placeButton(w, tie, "TieTop", {0.f, 450.f}, {100.f, 50.f});
    SceneObject& off = canvas("OffCanvas", 99);
    // Fills the screen under the highest sort order, so it would win each case below if a disabled
    // canvas still counted.
    placeButton(w, off, "OnOffCanvas", {0.f, 0.f}, {1080.f, 1920.f});
    off.getComponent<Canvas>()->setEnabled(false);

    struct Case {
        glm::vec2 at;
        const char* hit;
    };
    const Case cases[] = {
        {{250.f, 250.f}, "B"},        // A and B overlap: the later child
        {{150.f, 150.f}, "A"},
        {{475.f, 475.f}, "Top"},      // higher sort order, whatever the tree order
        {{50.f, 475.f}, "TieTop"},
        {{25.f, 25.f}, "Under"},      // not interactable: passed over
        {{25.f, 80.f}, "Under"},      // inactive
        {{70.f, 10.f}, "Under"},      // disabled component
        {{700.f, 700.f}, "none"},     // only the disabled canvas is there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hit);
        EXPECT_EQ(nameAt(c.at), c.hit);
    }
}

TEST_F(UiPointerTest, APressOnAButtonClicksItOnReleaseAndIsNeverATouch) {
    auto& target = addRegistered<UiCallTarget>(w.createObject("Game"));
    Button& pause = placeButton(w, canvas("Hud", 0), "Pause", {900.f, 0.f}, {180.f, 180.f}, &target);
    frame();

    // Gathered across frames, because a check at the end alone would miss a touch that had already
    // ended.
    bool everTouching = false;
    frame([&] { pointer.down({1000.f, 90.f}); });
    everTouching |= w.input().touching();
    EXPECT_TRUE(pause.pressed());
    frame([&] { pointer.move({500.f, 900.f}); });  // slides off: drawn released, still its press
    everTouching |= w.input().touching();
    EXPECT_FALSE(pause.pressed());
    // Back inside the button, which spans x 900 to 1080 and y 0 to 180. It shows pressed again
    // without a second down, since the press was kept while outside.
    frame([&] { pointer.move({950.f, 50.f}); });
    EXPECT_TRUE(pause.pressed());
    EXPECT_TRUE(target.calls.empty());
    frame([&] { pointer.up({950.f, 50.f}); });
    everTouching |= w.input().touching();

    EXPECT_EQ(target.calls.size(), 1u);
    EXPECT_FALSE(pause.pressed());
    EXPECT_FALSE(everTouching);
}

TEST_F(UiPointerTest, PressesThatEndOffTheirButtonClickNothing) {
    struct Case {
        const char* what;
        std::function<void(UiPointer&, Button& pause)> events;
    };
    // Pause spans 0 to 100 and Other 200 to 300 in x, both 0 to 100 in y. The lambdas below hold
    // these points by reference, so they must outlive the table.
    const glm::vec2 onPause{50.f, 50.f}, onOther{250.f, 50.f}, onNothing{500.f, 500.f};
    const Case cases[] = {
        {"released over another button", [&](UiPointer& p, Button&) { p.down(onPause); p.up(onOther); }},
        {"released over nothing", [&](UiPointer& p, Button&) { p.down(onPause); p.up(onNothing); }},
        {"started off it", [&](UiPointer& p, Button&) { p.down(onNothing); p.up(onPause); }},
        {"cancelled", [&](UiPointer& p, Button&) { p.down(onPause); p.cancel(); p.up(onPause); }},
        {"made not interactable meanwhile", [&](UiPointer& p, Button& b) { p.down(onPause); b.interactable = false; p.up(onPause); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own world and pointer, so no press or recorded call carries over from
        // the one before.
        World world;
        StepOneInput in;
        world.setInputSource(&in);
        UiPointer p(world, {1080.f, 1920.f});
        SceneObject& hud = world.createObject("Hud");
        hud.addComponent<Canvas>();
        auto& target = addRegistered<UiCallTarget>(world.createObject("Game"));
        Button& pause = placeButton(world, hud, "Pause", {0.f, 0.f}, {100.f, 100.f}, &target);
        auto& other = addRegistered<UiCallTarget>(world.createObject("Other"));
        placeButton(world, hud, "Other", {200.f, 0.f}, {100.f, 100.f}, &other);
        // Down and up both run in a single poll. The closure refers to locals of this iteration,
        // so it has to run before the iteration ends, as runFrame() ensures.
        in.next = [&] { c.events(p, pause); };
        world.runFrame();
        EXPECT_TRUE(target.calls.empty());
        EXPECT_TRUE(other.calls.empty());
        EXPECT_FALSE(world.input().touching());
    }
}

TEST_F(UiPointerTest, APressOffTheButtonsIsATouchUntilReleased) {
    auto& target = addRegistered<UiCallTarget>(w.createObject("Game"));
    placeButton(w, canvas("Hud", 0), "Pause", {900.f, 0.f}, {180.f, 180.f}, &target);

    frame([&] { pointer.down({540.f, 1500.f}); });
    EXPECT_TRUE(w.input().touchBegan());
    frame();
    EXPECT_TRUE(w.input().touching()) << "the touch is held across frames without events";
    frame([&] { pointer.move({1000.f, 90.f}); });  // over the pause button: still the race's
    EXPECT_TRUE(w.input().touching());
    // Released over Pause, yet nothing is clicked: the press began at (540,1500), off the button.
    frame([&] { pointer.up({1000.f, 90.f}); });
    EXPECT_TRUE(w.input().touchEnded());
    EXPECT_TRUE(target.calls.empty());

    frame([&] { pointer.down({540.f, 1500.f}); });
    // A cancel ends the touch as well, with no up event following.
    frame([&] { pointer.cancel(); });
    EXPECT_FALSE(w.input().touching());
}
