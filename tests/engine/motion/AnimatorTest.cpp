// Animators over controllers the game adds by name: flags choose the clip, unknown flags and
// controllers are reported, a clip's pose is an offset another mover can share, a controller
// that slides needs its offset, and a controller added again serves animators from then on.
#include "engine/core/Log.hpp"
#include "engine/motion/Animator.hpp"
#include "engine/motion/AnimatorController.hpp"
#include "tests/engine/motion/MotionTestSupport.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

void rest(const Animator&, double, PartPose*) {}
// The body drifts along +X one unit a second; the arm tips forward.
void drift(const Animator&, double t, PartPose* p) { p[0].position.x = float(t); }
void reach(const Animator&, double, PartPose* p) { p[1].rotation = glm::angleAxis(glm::radians(90.f), glm::vec3(1.f, 0.f, 0.f)); }
void slide(const Animator& a, double, PartPose* p) { p[0].position = a.slideOffset; }

// "drift" wins over "reach"; both are flags of "test-mover".
AnimatorController mover(std::string name = "test-mover") {
    return {std::move(name),
            {"reach", "drift"},
            {"", "Arm"},
            {{"rest", rest}, {"reach", reach}, {"drift", drift}},
            [](std::uint32_t f) { return (f & 2u) ? 2 : (f & 1u) ? 1 : 0; }};
}

void addTestControllers() {
    static const bool added = [] {
        AnimatorController::add(mover());
        AnimatorController::add({"test-slider", {"out"}, {""}, {{"rest", rest}, {"out", slide}},
                                 [](std::uint32_t f) { return int(f & 1u); }, 0.f, true});
        return true;
    }();
    (void)added;
}

Animator& makeAnimator(World& w, const std::string& controller) {
    addTestControllers();
    SceneObject& o = w.createObject("Figure");
    w.createObject("Arm", &o);
    auto& a = o.addComponent<Animator>();
    a.controller = controller;
    return a;
}

} // namespace

TEST(AnimatorControllers, FlagsChooseTheClipAndUnknownFlagsAreLoggedOncePerName) {
    World w;
    Animator& a = makeAnimator(w, "test-mover");
    EXPECT_EQ(a.currentClip(), "rest");
    a.setBool("reach", true);
    EXPECT_EQ(a.currentClip(), "reach");
    a.setBool("drift", true);
    EXPECT_EQ(a.currentClip(), "drift") << "drift wins";
    a.setBool("drift", false);
    EXPECT_EQ(a.currentClip(), "reach");
    LogCapture log;
    a.setBool("fly", true);
    a.setBool("fly", false);
    EXPECT_EQ(log.count("flag 'fly' is not in controller 'test-mover'"), 1);
    EXPECT_EQ(a.currentClip(), "reach");
}

TEST(AnimatorControllers, APoseIsAnOffsetOnTopOfWhatElseMovesTheParts) {
    World w;
    Animator& a = makeAnimator(w, "test-mover");
    a.setBool("drift", true);
    a.transform().setLocalPosition({0.f, 5.f, 0.f});
    w.runFrames(60);
    EXPECT_TRUE(near3(a.transform().localPosition(), {1.f, 5.f, 0.f}, 1e-3f));
    a.setBool("drift", false);
    a.setBool("reach", true);
    w.runFrame();
    // The drift taken back, the arm tipped: the body stands where something else put it.
    EXPECT_TRUE(near3(a.transform().localPosition(), {0.f, 5.f, 0.f}, 1e-3f));
    EXPECT_NEAR(w.find("Figure/Arm")->transform().localEulerAngles().x, 90.f, 0.1f);
}

TEST(AnimatorControllers, LoadingChecksTheControllerAndTheOffsetOfOneThatSlides) {
    addTestControllers();
    struct Case {
        std::string fields;
        const char* error;  // null: loads
    };
    const Case cases[] = {
        {R"({"controller": "test-mover"})", nullptr},
        {R"({"controller": "test-slider", "slideOffset": [0, 300, 0]})", nullptr},
        {R"({"controller": "test-mover", "speed": 0})", nullptr},
        {R"({"controller": "test-mvoer"})", "no controller named 'test-mvoer' (known: "},
        {R"({"controller": "test-slider"})", "a test-slider needs the offset it slides by"},
    };
    for (const Case& c : cases) expectAnimatorLoads(c.fields, c.error);
}

TEST(AnimatorControllers, AControllerAddedAgainServesTheAnimatorsThatResolveFromThenOn) {
    World w;
    Animator& before = makeAnimator(w, "test-mover");
    before.setBool("drift", true);
    AnimatorController replacement = mover();
    replacement.clips[2].name = "glide";
    AnimatorController::add(replacement);
    Animator& after = makeAnimator(w, "test-mover");
    after.setBool("drift", true);
    EXPECT_EQ(before.currentClip(), "drift") << "the one it plays is kept";
    EXPECT_EQ(after.currentClip(), "glide");
    std::size_t named = 0;
    for (const auto& n : AnimatorController::names()) named += n == "test-mover";
    EXPECT_EQ(named, 1u);
    AnimatorController::add(mover());  // back for the other tests
}
