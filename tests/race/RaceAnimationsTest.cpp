// Animators playing the game's controllers (RaceAnimations): which clip plays for which flags,
// how unknown flags are reported, the poses the clips give the figure and its limbs, and how
// clip time runs (speed, time scale, disabled).
#include "engine/core/Log.hpp"
#include "engine/motion/Animator.hpp"
#include "tests/engine/motion/MotionTestSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

// Moves its object along +X each frame, as a race mover would.
class Slider : public Component {
public:
    // The step is per frame and ignores elapsed time, so the distance covered is simply 0.1 times
    // the number of frames.
    void onFrame() override { transform().translate({0.1f, 0.f, 0.f}); }
};

// Puts an animator on a fresh object of the given world, which must outlive the returned
// reference. With `limbs`, the four children are created before the animator, under the names the
// tests look them up by.
Animator& makeAnimator(World& w, const std::string& controller, bool limbs = false) {
    SceneObject& o = w.createObject("Figure");
    if (limbs)
        for (const char* n : {"LegL", "LegR", "ArmL", "ArmR"}) w.createObject(n, &o);
    auto& a = o.addComponent<Animator>();
    a.controller = controller;
    return a;
}

float pitchOf(const SceneObject& o) {
    // Signed, so swings either way compare.
    const float p = o.transform().localEulerAngles().x;
    // An angle of 335 degrees becomes -25, so a lean forward reads as a small negative number.
    return p > 180.f ? p - 360.f : p;
}

} // namespace

TEST(Animator, FlagCombinationsChooseTheClip) {
    struct Case {
        const char* controller;
        std::vector<const char*> flags;
        const char* clip;
    };
    // The rows with two flags fix the priorities: isDance wins over isFlying and canRun, isFlying
    // wins over canRun, and isClose wins over isON.
    const Case cases[] = {
        {"runner", {}, "idle"},
        {"runner", {"canRun"}, "run"},
        {"runner", {"canRun", "isFlying"}, "flight"},
        {"runner", {"isFlying", "isDance"}, "dance"},
        {"runner", {"canRun", "isDance"}, "dance"},
        {"walker", {}, "idle"},
        {"walker", {"canWalk"}, "walk"},
        {"panel", {}, "rest"},
        {"panel", {"isON"}, "on"},
        {"panel", {"isClose"}, "closed"},
        {"panel", {"isON", "isClose"}, "closed"},
        {"balloon", {}, "rise"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.controller) + " -> " + c.clip);
        World w;
        Animator& a = makeAnimator(w, c.controller);
        // No frame runs between setting the flags and asking for the clip, so the choice must
        // follow the flags at once.
        for (const char* f : c.flags) a.setBool(f, true);
        EXPECT_EQ(a.currentClip(), c.clip);
        // A flag that loses to a stronger one is still stored, so clearing the stronger one can
        // bring its clip back.
        for (const char* f : c.flags) EXPECT_TRUE(a.getBool(f));
    }
    // Clearing a flag goes back.
    World w;
    Animator& a = makeAnimator(w, "runner");
    a.setBool("canRun", true);
    a.setBool("canRun", false);
    EXPECT_EQ(a.currentClip(), "idle");
    EXPECT_FALSE(a.getBool("canRun"));
}

TEST(Animator, FlagsTheControllerLacksAreLoggedOncePerNameAndIgnored) {
    World w;
    Animator& a = makeAnimator(w, "walker");
    Animator& b = makeAnimator(w, "walker");
    // The capture starts after both animators exist, so it counts the messages caused by the calls
    // below.
    LogCapture log;
    a.setBool("canRun", true);
    // A second call with the same unknown name adds no message, even with another value.
    a.setBool("canRun", false);
    // A refused flag reads back as false; it isn't stored on the side.
    EXPECT_FALSE(a.getBool("canRun"));
    a.setBool("isDance", true);
    b.setBool("canRun", true);
    EXPECT_EQ(log.count("flag 'canRun' is not in controller 'walker'"), 2);  // once for a, once for b
    EXPECT_EQ(log.count("flag 'isDance' is not in controller 'walker'"), 1);
    EXPECT_EQ(a.currentClip(), "idle");
}

TEST(Animator, AnUnknownControllerPlaysNothingAndSaysSo) {
    World w;
    Animator& a = makeAnimator(w, "dragon");
    LogCapture log;
    // Several frames run so that a message repeated each frame would show up as a count above 1.
    w.runFrames(3);
    EXPECT_EQ(a.currentClip(), "");
    EXPECT_EQ(log.count("no controller named 'dragon'"), 1);
    EXPECT_TRUE(near3(a.transform().localPosition(), {0, 0, 0}));
}

TEST(Animator, RunningBobsTheBodyAndSwingsLimbsInOpposition) {
    World w;
    Animator& a = makeAnimator(w, "runner", true);
    SceneObject& o = a.object();
    a.setBool("canRun", true);
    // Twenty frames are a third of a second. Measuring earlier would mix the idle pose into the
    // swing and upset the comparisons below.
    w.runFrames(20);  // past the blend
    // The extremes start far outside any real height, so the first frame sampled replaces both.
    float lowest = 1e9f, highest = -1e9f;
    bool swungBothWays = false;
    for (int i = 0; i < 60; ++i) {
        w.runFrame();
        const float y = o.transform().localPosition().y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
        const float legL = pitchOf(*o.findChild("LegL")), legR = pitchOf(*o.findChild("LegR"));
        const float armL = pitchOf(*o.findChild("ArmL"));
        EXPECT_NEAR(legL, -legR, 0.05f);
        // Opposite swings have opposite signs, so their product is at most zero. The small
        // allowance covers rounding as both pass through zero.
        EXPECT_LE(armL * legL, 1e-3f);  // the left arm swings against the left leg
        // The legs mirror each other, so when the left one is past 20 degrees either way, the
        // right one is as far the other way.
        swungBothWays = swungBothWays || std::abs(legL) > 20.f;
    }
    // The bob only lifts the body: it never sinks below its resting height, and rises by more than
    // 0.05 at its peak.
    EXPECT_GE(lowest, -1e-4f);
    EXPECT_GT(highest, 0.05f);
    EXPECT_TRUE(swungBothWays);

    a.setBool("canRun", false);
    w.runFrames(30);
    EXPECT_NEAR(o.transform().localPosition().y, 0.f, 0.021f);  // idle only breathes
    EXPECT_NEAR(pitchOf(*o.findChild("LegL")), 0.f, 1e-3f);
}

TEST(Animator, FlightLeansForwardAndDanceSpins) {
    World w;
    Animator& a = makeAnimator(w, "runner", true);
    const Transform& t = a.transform();
    a.setBool("isFlying", true);
    w.runFrames(30);
    // A lean of 25 degrees gives the forward vector a height of -sin 25, about -0.42, which is why
    // the next check uses -0.4.
    EXPECT_NEAR(pitchOf(a.object()), -25.f, 0.1f);
    EXPECT_LT(t.forward().y, -0.4f);  // nose down

    // isFlying stays set, so the dance has to override the flight and also remove its lean.
    a.setBool("isDance", true);
    w.runFrames(30);  // blended into the spin
    // The yaw is sampled after the blend and compared with a later one, so the angle at which the
    // spin began doesn't matter.
    const float yaw0 = t.localEulerAngles().y;
    w.runFrames(30);  // half a second: a quarter turn
    float turned = t.localEulerAngles().y - yaw0;
    // The yaw wraps at 360. A turn from 350 to 80 gives -270, and adding 360 restores the 90
    // degrees.
    if (turned < 0.f) turned += 360.f;
    EXPECT_NEAR(turned, 90.f, 0.5f);
    EXPECT_NEAR(pitchOf(a.object()), 0.f, 0.1f);  // the lean is gone
}

// The animator adds its offset on top of a mover's: no drift, no snapping back.
TEST(Animator, PoseComposesWithAnotherMoverOfTheSameObject) {
    World w;
    Animator& a = makeAnimator(w, "runner");
    a.object().addComponent<Slider>();
    a.setBool("canRun", true);
    w.runFrames(100);
    a.setBool("canRun", false);
    w.runFrames(100);
    const glm::vec3 p = a.transform().localPosition();
    // Two hundred frames of 0.1 make 20. An animator that wrote absolute positions would undo the
    // slider's steps.
    EXPECT_NEAR(p.x, 20.f, 1e-3f);
    EXPECT_NEAR(p.y, 0.f, 0.021f);
    EXPECT_NEAR(p.z, 0.f, 1e-5f);
}

TEST(Animator, PanelSlidesByItsOffsetAndBack) {
    World w;
    Animator& a = makeAnimator(w, "panel");
    a.slideOffset = {0, -400, 0};
    a.transform().setLocalPosition({10, 20, 0});
    a.setBool("isON", true);
    w.runFrames(9);  // halfway through the 0.3 s slide
    // The slide covers 400 units in 18 frames, about 22 a frame, so a tolerance of 1 notices a
    // slide that is one frame early or late.
    EXPECT_NEAR(a.transform().localPosition().y, 20.f - 200.f, 1.f);
    w.runFrames(20);
    // The offset is added to the panel's own place: 20 - 400 = -380, with x left at 10.
    EXPECT_TRUE(near3(a.transform().localPosition(), {10, -380, 0}));
    a.setBool("isON", false);
    w.runFrames(20);
    EXPECT_TRUE(near3(a.transform().localPosition(), {10, 20, 0}));
}

TEST(Animator, BalloonRises) {
    World w;
    Animator& a = makeAnimator(w, "balloon");
    w.runFrames(60);
    // The second interval is measured from here, so the start of the clip doesn't affect the
    // steady rate of 1.5 units a second.
    const float y1 = a.transform().position().y;
    w.runFrames(60);
    EXPECT_GT(y1, 1.f);
    EXPECT_NEAR(a.transform().position().y - y1, 1.5f, 0.01f);
}

TEST(Animator, ClipTimeRunsOnScaledTimeTimesSpeedAndHoldsWhileDisabled) {
    struct Case {
        float speed, timeScale;
        double seconds;  // clip time after 60 frames
    };
    // Sixty frames are one second of real time, and clip time is that second times speed times
    // time scale. Speed 0 holds the clip at its start.
    for (const Case& c : {Case{1.f, 1.f, 1.0}, Case{2.f, 1.f, 2.0}, Case{1.f, 0.5f, 0.5}, Case{0.f, 1.f, 0.0}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", scale " << c.timeScale);
        World w;
        w.setTimeScale(c.timeScale);
        Animator& a = makeAnimator(w, "balloon");
        a.speed = c.speed;
        w.runFrames(60);
        EXPECT_NEAR(a.clipTime(), c.seconds, 1e-4);
    }
    World w;
    Animator& a = makeAnimator(w, "balloon");
    w.runFrames(30);
    a.setEnabled(false);
    const glm::vec3 held = a.transform().position();
    w.runFrames(30);
    EXPECT_NEAR(a.clipTime(), 0.5, 1e-4);
    // The tolerance is zero because a disabled animator must leave the pose exactly as it was, not
    // merely close.
    EXPECT_TRUE(near3(a.transform().position(), held, 0.f));
}

TEST(Animator, LoadingChecksTheControllerAndThePanelOffset) {
    struct Case {
        std::string fields;
        const char* error;  // null: loads
    };
    const Case cases[] = {
        {R"({"controller": "runner", "speed": 1.5})", nullptr},
        {R"({"controller": "panel", "slideOffset": [0, 300, 0]})", nullptr},
        {R"({"controller": "runer"})", "no controller named 'runer' (known: runner, walker, panel, balloon)"},
        {R"({"controller": "panel"})", "a panel needs the offset it slides by"},
    };
    for (const Case& c : cases) expectAnimatorLoads(c.fields, c.error);
}

TEST(Animator, ChangingControllerTakesBackTheOldPose) {
    World w;
    Animator& a = makeAnimator(w, "balloon");
    w.runFrames(60);
    EXPECT_GT(a.transform().localPosition().y, 1.f);
    a.controller = "walker";
    // A single frame must drop the balloon's height of more than 1 down to the idle clip's slight
    // breathing, so the old offset is not carried into the new controller.
    w.runFrame();
    EXPECT_EQ(a.currentClip(), "idle");
    EXPECT_NEAR(a.transform().localPosition().y, 0.f, 0.021f);
    EXPECT_TRUE(near3(a.transform().up(), {0, 1, 0}));
}
