// The timed mode's runner on a small scene file: a straight level of seven waypoints with a
// hammer standing in the lane, copied at a controller standing 10 units to the side.
#include "app/Game.hpp"
#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "dialogs/GameplayScript_Handler.hpp"
#include "dialogs/LevelModel_Handler.hpp"
#include "dialogs/TimedRunner.hpp"
#include "dialogs/TimerScript.hpp"
#include "engine/motion/PathFollower.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/Input.hpp"
#include "engine/services/KeyValueStore.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ts::test {
namespace {

// Plays the timed mode frame by frame and checks when the runner moves, what a hurdle costs, how
// the level ends and which figure is shown. RunRig loads the scene and feeds its world from Hand,
// whose flags a test sets between frames for the next poll to pass on. The level has to get
// through its loading frames, and then pressGo has to start the clock, before a touch moves the
// runner; toPlay does both.
struct Hand : InputSource {
    bool touch = false;
    bool back = false;
    void poll(Input& input, std::uint64_t) override {
        input.setTouching(touch);
        if (back) input.pressKey(Key::Escape);
        // The key goes down for one poll only, while touch stays as set until a test changes it.
        back = false;
    }
};

struct RunRig {
    World world;
    Hand hand;
    GameplayScript_Handler* gsh = nullptr;
    TimedRunner* runner = nullptr;

    explicit RunRig(int savedCharacter = 1) {
        Game::registerComponentTypes();
        world.setInputSource(&hand);
        // Written before the scene loads, so the saved choice is already in the store when the
        // level's objects come up.
        world.store().writeInt(SavedKeys::currentSelectedPlayer, savedCharacter);
        world.scenes().setContentRoot(TAPSTRIDE_FIXTURES_DIR);
        world.scenes().registerScene(2, "Demo", "scenes/timed/RunDemo.json");
        std::vector<std::string> errors;
        EXPECT_TRUE(world.scenes().loadNow(2, &errors)) << (errors.empty() ? "" : errors.front());
        runner = world.find("Runner")->getComponent<TimedRunner>();
        gsh = GameplayScript_Handler::gsh.get();
    }
    glm::vec3 at() const { return runner->transform().position(); }
    TimerScript& timer() const { return *gsh->currentLevelModel->timerScript; }
    // What the objective dialog's button does: the dialog closes and the clock starts.
    void pressGo() {
        gsh->objDialoug->setActive(false);
        gsh->displayTimerScript();
    }
    // Forty frames bring the level to its objective dialog, the same 2 + 10 + 28 that the first
    // test counts out.
    void toPlay() {
        world.runFrames(40);
        pressGo();
        world.runFrame();
    }
    // Asking moves the whole world on by that many frames, timers included. At 5 units a second,
    // 20 frames are about 1.7 units, far above the 0.01 threshold.
    bool moves(int frames = 20) {
        const glm::vec3 before = at();
        world.runFrames(frames);
        return glm::distance(before, at()) > 0.01f;
    }
};

TEST(TimedRunner, RunsOnlyWhileTouchedAndTheClockRuns) {
    RunRig rig;
    rig.world.runFrames(2);
    // The level stands at the controller's pose: the runner starts on its first waypoint.
    EXPECT_NEAR(rig.at().x, 10.f, 1e-3f);
    rig.hand.touch = true;
    EXPECT_FALSE(rig.moves(10)) << "during loading";
    rig.world.runFrames(28);
    ASSERT_TRUE(rig.gsh->objDialoug->activeSelf());
    EXPECT_FALSE(rig.moves()) << "under the objective dialog, before the clock starts";
    rig.pressGo();
    const glm::vec3 start = rig.at();
    rig.world.runFrames(30);
    // Thirty frames are half a second at 60 a second, hence 2.5 units; the tolerance of 0.2 is a
    // little over two frames of running.
    EXPECT_NEAR(glm::distance(start, rig.at()), 2.5f, 0.2f) << "5 units a second";
    rig.hand.touch = false;
    EXPECT_FALSE(rig.moves()) << "let go";
    // The touch is held through the pause, so standing still must come from the pause and not from
    // a lifted hand.
    rig.hand.touch = true;
    rig.hand.back = true;
    rig.world.runFrame();
    ASSERT_TRUE(rig.gsh->pauseScreen->activeSelf());
    EXPECT_FALSE(rig.moves()) << "paused";
    rig.gsh->resumeGameplay();
    EXPECT_TRUE(rig.moves()) << "resumed";
    // One frame takes about 0.017 s off this, so the time-out is expected with the clock still
    // above zero.
    rig.timer().time = 0.4f;
    rig.world.runFrame();
    ASSERT_TRUE(rig.timer().stopTimer);
    EXPECT_FALSE(rig.moves()) << "timed out, the offer open";
}

TEST(TimedRunner, AHurdleSendsItBackAndHoldsItWhileTheClockRuns) {
    RunRig rig;
    rig.toPlay();
    rig.hand.touch = true;
    // The cap of 600 frames, enough for 50 units, ends the loop if the runner never gets there,
    // and the assertion below then fails.
    for (int i = 0; i < 600 && rig.at().z > -17.f; ++i) rig.world.runFrame();
    ASSERT_LT(rig.at().z, -16.f) << "reached the hammer";
    rig.world.runFrames(5);
    // Hit just before waypoint 4: back to waypoint 1, two behind the last one passed.
    EXPECT_NEAR(rig.at().z, -5.f, 1e-3f);
    const float clock = rig.timer().time;
    EXPECT_FALSE(rig.moves(40)) << "held for a moment, touch or not";
    EXPECT_LT(rig.timer().time, clock - 0.5f);
    EXPECT_TRUE(rig.moves(20)) << "then it runs again";
    EXPECT_FALSE(rig.gsh->levelEnded()) << "a hit costs time, not the level";
}

TEST(TimedRunner, TheEndOfThePathCompletesTheLevelOnce) {
    RunRig rig;
    rig.toPlay();
    // With the hammer off, nothing sends the runner back on its 30 units, about 360 frames of
    // running.
    rig.gsh->spawnedLevel->findChild("Hammer")->setActive(false);
    rig.hand.touch = true;
    for (int i = 0; i < 600 && !rig.runner->finished(); ++i) rig.world.runFrame();
    ASSERT_TRUE(rig.runner->finished());
    EXPECT_TRUE(rig.gsh->levelEnded());
    EXPECT_NEAR(rig.at().z, -30.f, 1e-3f);
    EXPECT_FALSE(rig.moves()) << "still touching after the line";
    rig.world.runFrames(130);  // the end-of-level wait, then the complete dialog
    EXPECT_EQ(rig.world.store().readInt(SavedKeys::TotalLevelsUnlocked, -1), 1) << "the next level opens";
    rig.timer().time = 0.f;
    rig.world.runFrames(300);
    EXPECT_FALSE(rig.timer().stopTimer) << "no time-out after the finish";
}

TEST(TimedRunner, ShowsTheSavedCharactersFigure) {
    // The choices 1 and 0 are kept, while 2 and -4 match neither of the two figures and fall back
    // to 0.
    const struct {
        int saved;
        int shown;
    } cases[] = {{1, 1}, {0, 0}, {2, 0}, {-4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        RunRig rig(c.saved);
        rig.world.runFrame();
        EXPECT_EQ(rig.runner->character(), c.shown);
        EXPECT_EQ(GameConstant::playerIndex, c.shown);
        for (int k = 0; k < 2; ++k) EXPECT_EQ(rig.runner->figures[std::size_t(k)]->activeSelf(), k == c.shown) << k;
    }
}

} // namespace
} // namespace ts::test
