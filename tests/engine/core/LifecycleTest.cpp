// Objects created, activated, deactivated and destroyed, also from inside hooks.
#include "engine/core/Log.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "tests/support/Recorder.hpp"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(Lifecycle, InactiveObjectsGetCreationHooksWhenFirstActivated) {
    Journal j;  // outlives the world, whose tear-down still reports
    World w;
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
    Journal j;  // outlives the world, whose tear-down still reports
    World w;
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
    Journal j;  // outlives the world, whose tear-down still reports
    World w;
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
    Journal j;  // outlives the world, whose tear-down still reports
    World w;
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
    Journal j;  // outlives the world, whose tear-down still reports
    World w;
    auto tree = w.makeDetached("o");
    Recorder& r = addRecorder(*tree, j);
    r.onEnableDo = [](Recorder& self) { self.object().setActive(false); };
    w.attach(std::move(tree));
    w.runFrames(2);
    EXPECT_THAT(j.lines, ElementsAre("o:create", "o:enable", "o:disable"));
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
    Journal j;  // outlives the world, whose tear-down still reports
    World w;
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
    Journal j;  // outlives the world, whose tear-down still reports
    World w;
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

namespace {

// A recorder that a copy keeps: registered, and writing to one journal whoever made it.
Journal& probeJournal() {
    static Journal j;
    return j;
}
struct Probe : Recorder {
    Probe() : Recorder(&probeJournal()) {}
};

} // namespace

// Whatever joins a tree in the frame its root was destroyed dies with it: its creation hooks,
// then onDisable and onDestroy at step 8, and nothing of it runs, or is called, afterwards.
TEST(Lifecycle, WhatJoinsADyingTreeDiesWithIt) {
    registerComponent<Probe>("LifecycleProbe");
    enum class Join { ChildMade, GrandchildMade, ComponentAdded, TemplateCopied, ObjectMovedIn };
    struct Case {
        const char* name;
        Join join;
        std::vector<std::string> hooks;
    };
    const std::vector<std::string> made = {"late:create", "late:enable", "late:disable", "late:destroy"};
    const Case cases[] = {
        {"a child made", Join::ChildMade, made},
        {"a child made under a dying child", Join::GrandchildMade, made},
        {"a component added", Join::ComponentAdded, {"doomed:create", "doomed:enable", "doomed:disable", "doomed:destroy"}},
        {"a template copied", Join::TemplateCopied, made},
        {"a live object moved in", Join::ObjectMovedIn, {"late:disable", "late:destroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal& j = probeJournal();
        World w;
        Recorder& killer = w.createObject("killer").addComponent<Recorder>();  // its hooks come first
        SceneObject& doomed = w.createObject("doomed");
        SceneObject& mid = w.createObject("mid", &doomed);
        SceneObject& outsider = w.createObject("late");
        if (c.join == Join::ObjectMovedIn) outsider.addComponent<Probe>();
        auto original = w.makeDetached("late");
        addRegistered<Probe>(*original);
        w.runFrame();
        j.clear();

        Ref<SceneObject> joined;
        killer.onFrameDo = [&](Recorder& self) {
            self.onFrameDo = nullptr;
            w.destroy(doomed);
            switch (c.join) {
            case Join::ChildMade: joined = &w.createObject("late", &doomed); break;
            case Join::GrandchildMade: joined = &w.createObject("late", &mid); break;
            case Join::ComponentAdded: joined = &doomed; break;
            case Join::TemplateCopied: joined = &w.instantiate(*original, &doomed); break;
            case Join::ObjectMovedIn: joined = &outsider; break;
            }
            if (c.join == Join::ChildMade || c.join == Join::GrandchildMade || c.join == Join::ComponentAdded)
                joined->addComponent<Probe>();
            if (c.join == Join::ObjectMovedIn) outsider.setParent(&doomed);
            if (c.join != Join::ObjectMovedIn) w.destroy(outsider);
        };
        w.runFrames(3);
        EXPECT_EQ(j.lines, c.hooks);
        EXPECT_FALSE(joined);
        EXPECT_EQ(w.roots().size(), 1u);  // the killer
        EXPECT_NE(w.find("killer"), nullptr);
        j.clear();
    }
}

// The re-parent rule. Moved out of a dying tree before the end of the frame: it lives on,
// unmarked. Destroyed itself, or moved once step 8 has begun the tree's hooks: it goes.
TEST(Lifecycle, AChildMovedOutOfADyingTreeLivesUnlessItWasDestroyedItself) {
    enum class Move { InTheFrame, AfterBeingDestroyed, FromItsParentsOnDisable };
    struct Case {
        const char* name;
        Move move;
        bool lives;
    };
    for (const Case& c : {Case{"moved out in the frame", Move::InTheFrame, true},
                          Case{"destroyed itself, then moved out", Move::AfterBeingDestroyed, false},
                          Case{"moved out by its parent's onDisable", Move::FromItsParentsOnDisable, false}}) {
        SCOPED_TRACE(c.name);
        Journal j;
        World w;
        Recorder& mover = w.createObject("mover").addComponent<Recorder>();  // its hooks come first
        SceneObject& doomed = w.createObject("doomed");
        Recorder& parentHooks = doomed.addComponent<Recorder>();
        SceneObject& child = w.createObject("child", &doomed);
        addRecorder(child, j);
        w.runFrame();
        j.clear();
        Ref<SceneObject> childRef(child);
        mover.onFrameDo = [&](Recorder& self) {
            self.onFrameDo = nullptr;
            w.destroy(doomed);
            if (c.move == Move::AfterBeingDestroyed) w.destroy(child);
            if (c.move == Move::FromItsParentsOnDisable)
                parentHooks.onDisableDo = [&](Recorder&) { child.setParent(nullptr); };
            else
                child.setParent(nullptr);
        };
        w.runFrames(2);
        if (c.lives) {
            ASSERT_TRUE(childRef);
            EXPECT_FALSE(child.markedForDestroy());
            EXPECT_EQ(w.find("child"), &child);
            EXPECT_EQ(child.parent(), nullptr);
            EXPECT_THAT(j.lines, ElementsAre("child:frame", "child:after", "child:frame", "child:after"));
        } else {
            EXPECT_FALSE(childRef);
            EXPECT_THAT(j.lines, ElementsAre("child:disable", "child:destroy"));
        }
        EXPECT_EQ(w.roots().size(), c.lives ? 2u : 1u);
    }
}

// Tear-down: a world going away delivers onDisable and onDestroy to everything it holds, kept
// objects too, and what those hooks make goes as well.
TEST(Lifecycle, AWorldGoingAwayDeliversOnDisableAndOnDestroy) {
    Journal j;
    {
        World w;
        SceneObject& kept = w.createObject("kept");
        addRecorder(kept, j);
        w.keepAcrossLoads(kept);
        SceneObject& parent = w.createObject("parent");
        Recorder& maker = addRecorder(parent, j);
        addRecorder(w.createObject("child", &parent), j);
        SceneObject& hidden = w.createObject("hidden");
        hidden.setActive(false);
        addRecorder(hidden, j);  // never ran: hears nothing
        maker.onDisableDo = [&](Recorder& self) {
            self.onDisableDo = nullptr;
            addRecorder(w.createObject("late"), j);
        };
        w.runFrame();
        j.clear();
    }
    EXPECT_THAT(j.lines, ElementsAre("kept:disable", "kept:destroy", "parent:disable", "late:create", "late:enable",
                                     "parent:destroy", "child:disable", "child:destroy", "late:disable", "late:destroy"));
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
    Journal j;  // outlives the world, whose tear-down still reports
    World w;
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
