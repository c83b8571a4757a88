#include "engine/core/WorldSystem.hpp"
#include "engine/platform/headless/HeadlessPlatform.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/AppLifecycle.hpp"
#include "tests/support/Recorder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;
using ::testing::ElementsAre;

namespace {

// Builds a detached object with a recorder, so its hooks only start once attached (as the
// loader does), and the journal sees creation too.
Recorder& detachedWithRecorder(World& w, std::unique_ptr<SceneObject>& out, const std::string& name, Journal& j) {
    out = w.makeDetached(name);
    Recorder& r = out->addComponent<Recorder>();
    r.journal = &j;
    return r;
}

} // namespace

TEST(WorldFrameOrder, HooksRunInTheDocumentedOrder) {
    Journal j;  // outlives the world, whose tear-down still reports
    World w;
    j.physics = true;
    std::unique_ptr<SceneObject> a, b;
    detachedWithRecorder(w, a, "A", j);
    detachedWithRecorder(w, b, "B", j);
    Recorder* ra = a->getComponent<Recorder>();
    ra->onFirstFrameDo = [](Recorder& r) {
        r.startSequence([](Journal* jj) -> Sequence {
            co_await waitFrame();
            jj->add("A:sequence");
        }(r.journal));
    };
    w.attach(std::move(a));
    w.attach(std::move(b));
    EXPECT_THAT(j.lines, ElementsAre("A:create", "A:enable", "B:create", "B:enable"));
    j.clear();

    // Frame 1 (1/60 s): no physics step is due yet (0.02 s); first-frame hooks, then frame,
    // then after-frame hooks.
    w.runFrame();
    EXPECT_THAT(j.lines, ElementsAre("A:first", "B:first", "A:frame", "B:frame", "A:after", "B:after"));
    j.clear();

    // Frame 2 crosses 0.02 s: the physics step comes first, the frame-wait resumes in step 5.
    w.runFrame();
    EXPECT_THAT(j.lines,
                ElementsAre("A:physics", "B:physics", "A:frame", "B:frame", "A:sequence", "A:after", "B:after"));
}

// A display frame that runs several world frames draws only in the last: the others run every
// step but the draw, their end of frame (the destroy queue) included.
TEST(WorldFrameOrder, AFrameLeftUndrawnRunsEveryStepButTheDraw) {
    Journal j;  // outlives the world, whose tear-down still reports
    World w;
    addRecorder(w.createObject("A"), j);
    Recorder& b = addRecorder(w.createObject("B"), j);
    w.setDraw([&j] { j.add("draw"); });
    w.runFrame();
    j.clear();
    b.onAfterFrameDo = [](Recorder& r) { r.world().destroy(r.object()); };
    w.runFrame(Clock::kHeadlessFrame, false);
    EXPECT_THAT(j.lines, ElementsAre("A:frame", "B:frame", "A:after", "B:after", "B:disable", "B:destroy"));
    j.clear();
    w.runFrame(Clock::kHeadlessFrame, true);
    EXPECT_THAT(j.lines, ElementsAre("A:frame", "A:after", "draw"));
}

TEST(WorldFrameOrder, PhysicsStepsFollowScaledTime) {
    Journal j;  // outlives the world, whose tear-down still reports
    World w;
    j.physics = true;
    addRecorder(w.createObject("A"), j);
    auto physicsSteps = [&](int frames) {
        j.clear();
        w.runFrames(frames);
        int n = 0;
        for (const auto& l : j.lines) n += l == "A:physics";
        return n;
    };
    EXPECT_EQ(physicsSteps(60), 50);  // one second, 50 steps of 0.02 s
    w.setTimeScale(0.01f);
    EXPECT_EQ(physicsSteps(600), 5);  // ten seconds at 0.01 are 0.1 s of game time
}

TEST(WorldEnd, EndHandlersRunFirstInTheDestructorWhileTheTreeStillStands) {
    Journal j;
    std::vector<std::string> ended;
    {
        World w;
        addRecorder(w.createObject("A"), j);
        w.runFrame();
        j.clear();
        w.addEndHandler([&] { ended.push_back(w.find("A") ? "first, A there" : "first, A gone"); });
        const int removed = w.addEndHandler([&] { ended.push_back("removed"); });
        w.addEndHandler([&] {
            ended.push_back("third");
            EXPECT_TRUE(j.lines.empty()) << "before the tear-down's hooks";
        });
        w.removeEndHandler(removed);
        w.removeEndHandler(12345);
    }
    EXPECT_THAT(ended, ElementsAre("first, A there", "third"));
    EXPECT_FALSE(j.lines.empty()) << "the tear-down came after";
}

namespace {

std::vector<std::string>* backgroundNotes = nullptr;

struct BackgroundSystem : WorldSystem {
    explicit BackgroundSystem(SceneTree&) {}
    void appInBackground(bool away) override { backgroundNotes->push_back(away ? "system: away" : "system: back"); }
};

struct BackgroundListener : Component {
    void away() { backgroundNotes->push_back("component: away"); }
    void back() { backgroundNotes->push_back("component: back"); }
};

} // namespace

// The platform's focus reports reach the systems first, then the lifecycle's listeners, once
// per change; the count of trips to the background follows.
TEST(WorldBackground, ChangesReachSystemsThenListenersOncePerChange) {
    std::vector<std::string> notes;
    backgroundNotes = &notes;
    World w;
    HeadlessPlatform platform;
    platform.connect(w);
    w.system<BackgroundSystem>();
    auto& listener = w.createObject("Listener").addComponent<BackgroundListener>();
    w.lifecycle().wentToBackground.subscribe(Event::Handler::of(listener, &BackgroundListener::away));
    w.lifecycle().cameBack.subscribe(Event::Handler::of(listener, &BackgroundListener::back));
    w.runFrame();
    platform.loseFocus();
    platform.loseFocus();  // minimised as well: still one trip
    EXPECT_TRUE(w.lifecycle().inBackground());
    platform.regainFocus();
    platform.regainFocus();
    platform.loseFocus();
    EXPECT_THAT(notes, ElementsAre("system: away", "component: away", "system: back", "component: back", "system: away",
                                   "component: away"));
    EXPECT_EQ(w.lifecycle().timesInBackground(), 2u);
    EXPECT_FALSE(w.lifecycle().leaveRequested());
    backgroundNotes = nullptr;
}
