// Objects created, activated, deactivated and destroyed, also from inside hooks.
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "tests/support/Recorder.hpp"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(Lifecycle, InactiveObjectsGetCreationHooksWhenFirstActivated) {
    World w;
    Journal j;
    auto tree = w.makeDetached("root");
    addRecorder(*tree, j);
    auto child = w.makeDetached("child");
    child->setActive(false);
    addRecorder(*child, j);
    tree->adoptChild(std::move(child));
    SceneObject& root = w.attach(std::move(tree));
    EXPECT_THAT(j.lines, ElementsAre("root:create", "root:enable"));
    j.clear();

    SceneObject* c = root.findChild("child");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(w.find("child"), nullptr);  // inactive objects are not found by name
    c->setActive(true);
    EXPECT_THAT(j.lines, ElementsAre("child:create", "child:enable"));
    j.clear();

    root.setActive(false);  // parents first
    EXPECT_THAT(j.lines, ElementsAre("root:disable", "child:disable"));
    EXPECT_TRUE(c->activeSelf());
    EXPECT_FALSE(c->activeInHierarchy());
    j.clear();
    root.setActive(true);  // no second create
    EXPECT_THAT(j.lines, ElementsAre("root:enable", "child:enable"));
}

TEST(Lifecycle, ADisabledComponentWaitsForItsCreateAndFirstFrame) {
    World w;
    Journal j;
    SceneObject& o = w.createObject("o");
    Recorder& r = addRecorder(o, j);
    j.clear();
    r.setEnabled(false);
    w.runFrames(2);
    EXPECT_THAT(j.lines, ElementsAre("o:disable"));
    j.clear();
    r.setEnabled(true);
    w.runFrame();
    EXPECT_THAT(j.lines, ElementsAre("o:enable", "o:first", "o:frame", "o:after"));
}

TEST(Lifecycle, ObjectsCreatedInAHookStartTheirFramesNextFrame) {
    World w;
    Journal j;
    Recorder& r = addRecorder(w.createObject("maker"), j);
    r.onFrameDo = [&](Recorder& self) {
        self.onFrameDo = nullptr;
        addRecorder(w.createObject("made"), j);
    };
    w.runFrame();
    EXPECT_THAT(j.lines, ElementsAre("maker:create", "maker:enable", "maker:first", "maker:frame", "made:create",
                                     "made:enable", "maker:after"));
    j.clear();
    w.runFrame();
    EXPECT_THAT(j.lines, ElementsAre("made:first", "maker:frame", "made:frame", "maker:after", "made:after"));
}

TEST(Lifecycle, DeactivatingAnotherObjectInsideAHookStopsItsHooksAtOnce) {
    World w;
    Journal j;
    Recorder& a = addRecorder(w.createObject("a"), j);
    SceneObject& b = w.createObject("b");
    addRecorder(b, j);
    w.runFrame();
    j.clear();
    a.onFrameDo = [&](Recorder&) { b.setActive(false); };
    w.runFrame();
    EXPECT_THAT(j.lines, ElementsAre("a:frame", "b:disable", "a:after"));
}

TEST(Lifecycle, AnOnEnableThatDeactivatesItsOwnObjectIsBalanced) {
    World w;
    Journal j;
    auto tree = w.makeDetached("o");
    Recorder& r = addRecorder(*tree, j);
    r.onEnableDo = [](Recorder& self) { self.object().setActive(false); };
    w.attach(std::move(tree));
    w.runFrames(2);
    EXPECT_THAT(j.lines, ElementsAre("o:create", "o:enable", "o:disable"));
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
    World w;
    Journal j;
    SceneObject& doomed = w.createObject("doomed");
    addRecorder(doomed, j);
    SceneObject& child = w.createObject("child", &doomed);
    addRecorder(child, j);
    Recorder& killer = addRecorder(w.createObject("killer"), j);
    w.runFrame();
    j.clear();

    Ref<SceneObject> doomedRef(doomed), childRef(child);
    bool setDuringFrame = false;
    killer.onFrameDo = [&](Recorder& self) {
        self.onFrameDo = nullptr;
        w.destroy(doomed);
        setDuringFrame = bool(doomedRef);  // still set until the end of the frame
        EXPECT_EQ(w.find("doomed"), nullptr);
    };
    w.runFrame();
    EXPECT_TRUE(setDuringFrame);
    // doomed's frame hook came before the killer's; after it, only the teardown.
    EXPECT_THAT(j.lines, ElementsAre("doomed:frame", "child:frame", "killer:frame", "killer:after", "doomed:disable",
                                     "doomed:destroy", "child:disable", "child:destroy"));
    EXPECT_FALSE(doomedRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(w.roots().size(), 1u);
}

TEST(Lifecycle, DestroyFromInsideOnDestroyIsFlushedTooAndAComponentCanGoAlone) {
    World w;
    Journal j;
    SceneObject& a = w.createObject("a");
    SceneObject& b = w.createObject("b");
    Recorder& ra = addRecorder(a, j);
    Recorder& extra = addRecorder(b, j, "extra");
    addRecorder(b, j, "kept");
    w.runFrame();
    j.clear();
    Ref<Component> extraRef(extra);
    ra.onDisableDo = [&](Recorder&) { w.destroy(extra); };
    w.destroy(a);
    w.runFrame();
    EXPECT_FALSE(extraRef);
    EXPECT_NE(w.find("b"), nullptr);
    EXPECT_EQ(b.getComponents<Recorder>().size(), 1u);
    // a was marked before the frame: no hooks but its teardown. extra is marked during that
    // teardown and goes in the next round of the same flush.
    EXPECT_THAT(j.lines, ElementsAre("extra:frame", "kept:frame", "extra:after", "kept:after", "a:disable", "a:destroy",
                                     "extra:disable", "extra:destroy"));
}

// A destroyed target reads as not set through every kind of handle, static fields included.
struct SingletonHolder {
    static inline Ref<test::Recorder> instance;
};

TEST(Handles, ReadAsNotSetAfterDestroyEvenWhenTheSlotIsReused) {
    World w;
    SceneObject& o = w.createObject("o");
    Recorder& r = o.addComponent<Recorder>();
    SingletonHolder::instance = &r;
    Ref<SceneObject> objectRef(o);
    Ref<Component> asBase(r);
    w.destroy(o);
    EXPECT_TRUE(SingletonHolder::instance);  // until the end of the frame
    w.runFrame();
    EXPECT_FALSE(SingletonHolder::instance);
    EXPECT_EQ(SingletonHolder::instance.get(), nullptr);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(asBase);
    // New objects take the freed slots; the old handles stay unset.
    for (int i = 0; i < 8; ++i) w.createObject("new").addComponent<Recorder>();
    EXPECT_FALSE(SingletonHolder::instance);
    EXPECT_FALSE(objectRef);
    Ref<SceneObject> none;
    EXPECT_FALSE(none);
    EXPECT_TRUE(none == nullptr);
}

TEST(Handles, ObjectsGoWithTheirWorld) {
    Ref<SceneObject> ref;
    {
        World w;
        ref = &w.createObject("o");
        EXPECT_TRUE(ref);
    }
    EXPECT_FALSE(ref);
}

TEST(Finding, ByNamePathTagChildIndexAndType) {
    World w;
    SceneObject& canvas = w.createObject("Canvas");
    SceneObject& panel = w.createObject("Panel", &canvas);
    SceneObject& button = w.createObject("Button", &panel);
    button.setTag("Hurdle");
    SceneObject& hidden = w.createObject("Hidden", &panel);
    hidden.setTag("Hurdle");
    hidden.setActive(false);
    SceneObject& other = w.createObject("Button");
    other.setTag("Hurdle");
    button.addComponent<Recorder>();

    EXPECT_EQ(w.find("Button"), &button);  // first in tree order
    EXPECT_EQ(w.find("Canvas/Panel/Button"), &button);
    EXPECT_EQ(w.find("Canvas/Panel/Hidden"), nullptr);  // inactive
    EXPECT_EQ(panel.findChild("Hidden"), &hidden);      // children are found active or not
    EXPECT_EQ(w.find("Canvas/Nope"), nullptr);
    EXPECT_EQ(w.findAllWithTag("Hurdle"), (std::vector<SceneObject*>{&button, &other}));
    EXPECT_EQ(panel.child(0), &button);
    EXPECT_EQ(panel.child(1), &hidden);
    EXPECT_EQ(panel.child(2), nullptr);
    EXPECT_EQ(canvas.getComponentInChildren<Recorder>(), button.getComponent<Recorder>());
    EXPECT_EQ(w.findComponent<Recorder>(), button.getComponent<Recorder>());
    EXPECT_EQ(button.path(), "Canvas/Panel/Button");
}

TEST(Clicks, AScriptedClickReachesTheRunningComponentsOfThatObject) {
    World w;
    Journal j;
    SceneObject& button = w.createObject("Button", &w.createObject("Canvas"));
    addRecorder(button, j);
    struct OneClick : InputSource {
        void poll(Input& in, std::uint64_t frame) override {
            if (frame == 1) in.click("Canvas/Button");
            if (frame == 2) in.click("Canvas/Missing");
        }
    } source;
    w.setInputSource(&source);
    LogCapture log;
    w.runFrames(3);
    EXPECT_EQ(std::count(j.lines.begin(), j.lines.end(), "Button:click"), 1);
    EXPECT_TRUE(log.contains("\"Canvas/Missing\""));
}
