// The timed mode's controller, level model and countdown on a small scene built in code: one
// controller with its screens, and level templates of a level model with its timer.
#include "ads/AdsManager.hpp"
#include "ads/AdsTypes.hpp"
#include "ads/SimulatedAds.hpp"
#include "core/CoreTypes.hpp"
#include "core/SavedKeys.hpp"
#include "core/StoreScriptHandler.hpp"
#include "dialogs/DialogTypes.hpp"
#include "dialogs/GameplayScript_Handler.hpp"
#include "dialogs/LevelModel_Handler.hpp"
#include "dialogs/TimerScript.hpp"
#include "engine/media/AudioClipLibrary.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/media/AudioSource.hpp"
#include "engine/media/MediaTypes.hpp"
#include "engine/platform/headless/HeadlessPlatform.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/AppLifecycle.hpp"
#include "engine/services/Input.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "tests/race/RaceTestSupport.hpp"
#include "tests/support/BackKey.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ts::test {
namespace {

// The clock's colour in its last seconds: a red, full in red and well under it in the others.
constexpr Color kRed = TimerScript::kHurryColor;
// This is checked at compile time because the tests compare label colours only with kRed. Were the
// shipped constant changed to something that is no red, those comparisons would still hold and
// prove nothing.
static_assert(kRed.r == 1.f && kRed.g < 0.5f && kRed.b < 0.5f && kRed.a == 1.f);

// What differs between the level templates of a test. level() copies these values into a
// template's LevelModel_Handler, so they must be chosen before the rig is built; later changes to
// a spec have no effect.
struct LevelSpec {
    float timeAloted = 75.f;
    bool cutScene = false;
    // In seconds. It counts only with cutScene set, and toPlay() reads it back from the spawned
    // level to know how many frames to run.
    float cutSceneDuration = 2.f;
};

// Frame 1 runs the controller's first frame (the level spawned, the loading screen shown); the
// level's and its timer's first frames come on frame 2. The loading screen stays 0.5 s.
struct TimedRig {
    // Declared first and so destroyed last: the detached templates below are gone before the world
    // that made them.
    World world;
    BackKey back;
    // The level templates are owned here because they are not attached to the world. The
    // controller's Levels list gets only their raw pointers, so they must live as long as the
    // controller may spawn from them.
    std::vector<std::unique_ptr<SceneObject>> templates;
    // These pointers do not own what they point to: the objects belong to the world once attached.
    // After next() has changed the scene, the tests read only the store and the scene index, not
    // these.
    SceneObject* buttons = nullptr;
    SceneObject* objective = nullptr;
    SceneObject* loading = nullptr;
    SceneObject* pause = nullptr;
    SceneObject* failed = nullptr;
    SceneObject* complete = nullptr;
    SceneObject* skip = nullptr;
    SceneObject* offer = nullptr;
    TextLabel* objText = nullptr;
    TextLabel* timerLabel = nullptr;
    TextLabel* coins = nullptr;
    Image* spinner = nullptr;
    GameplayScript_Handler* gsh = nullptr;

    // The order matters: types are registered before a scene is loaded, the scene is loaded before
    // objects are added to it, and the saved progress is written before the controller's first
    // frame picks the level to spawn.
    explicit TimedRig(std::vector<LevelSpec> levels = {LevelSpec{}}, int selected = 0, int unlocked = 0) {
        registerCoreTypes();
        registerMediaTypes();
        registerDialogTypes();
        world.setInputSource(&back);
        SceneManager& scenes = world.scenes();
        scenes.setContentRoot(TAPSTRIDE_FIXTURES_DIR);
        // The index tells where next() went: 1 is home, 2 is the timed scene again. The tests
        // compare it with activeIndex().
        scenes.registerScene(1, "MenuScene", "scenes/race/Menu.json");
        scenes.registerScene(2, "Demo", "scenes/race/Race.json");
        std::vector<std::string> errors;
        EXPECT_TRUE(scenes.loadNow(2, &errors)) << (errors.empty() ? "" : errors.front());
        world.store().writeInt(SavedKeys::SelectedLevel, selected);
        world.store().writeInt(SavedKeys::TotalLevelsUnlocked, unlocked);

        // The index goes into the template's name and its objective text, so a test can tell which
        // template was spawned, as with "TimedLevel0" or "Reach the line in time 0".
        for (std::size_t i = 0; i < levels.size(); ++i) templates.push_back(level(int(i), levels[i]));
        // The buttons start shown and the dialogs hidden, the opposite of what the loading phase
        // should make of the buttons and the loading screen. The checks on frame 1 thus see the
        // controller's own work and not the starting state.
        buttons = &plain("PauseButton", true);
        objective = &plain("Objective", false);
        objText = &addRegistered<TextLabel>(plain("ObjectiveText", true));
        loading = &plain("Loading", false);
        pause = &plain("Pause", false);
        failed = &plain("Failed", false);
        complete = &plain("Complete", false);
        skip = &plain("Skip", false);
        offer = &plain("Offer", false);
        timerLabel = &addRegistered<TextLabel>(plain("Timer", true));
        coins = &addRegistered<TextLabel>(plain("Coins", true));
        spinner = &addRegistered<Image>(plain("Spinner", true));
        spinner->setFillAmount(0.f);

        auto o = world.makeDetached("GameplayDialogs");
        // A place away from the origin, so that the test of the spawned level's position fails if
        // the level stays where its template was made.
        o->transform().setPosition({3.f, 0.f, -4.f});
        // The controller is filled in while detached and attached last, so that its screens,
        // labels and templates are in place by its first frame.
        auto& g = addRegistered<GameplayScript_Handler>(*o);
        g.objDialoug = objective;
        g.objText = objText;
        g.gpButtons = {buttons};
        g.loadingScreen = loading;
        // Half a second is 30 frames at 60 a second. toPlay() and the tests that count frames
        // through the loading screen depend on this value.
        g.loadingScreenDisplayTime = 0.5f;
        g.pauseScreen = pause;
        g.failedScreen = failed;
        g.completeScreen = complete;
        for (auto& t : templates) g.Levels.push_back(t.get());
        g.skipCutScene = skip;
        g.totalCoinsEarned = coins;
        g.timerText = timerLabel;
        g.rewardedAd = offer;
        g.spinnerImage = spinner;
        g.timeToBeAlotedAfterRewardedVideo = 20.f;
        gsh = &g;
        world.attach(std::move(o));
    }

    // Gives the rig a wallet with a starting balance. Rewards are indexed by level: with {100,
    // 200, 300}, a win of level 2 pays 300. The tests call it before the first frame, so the
    // wallet is there when a result is paid.
    StoreScriptHandler& addWallet(std::vector<int> rewards, int balance) {
        world.store().writeInt(SavedKeys::TotalCoinsEarned, balance);
        auto o = world.makeDetached("Wallet");
        auto& wallet = addRegistered<StoreScriptHandler>(*o);
        wallet.rewardPerLevels = std::move(rewards);
        world.attach(std::move(o));
        return wallet;
    }

    // Valid only once frame 1 has spawned the level. Before that there is no current model to
    // dereference, and timer() has the same precondition.
    LevelModel_Handler& model() { return *gsh->currentLevelModel; }
    TimerScript& timer() { return *model().timerScript; }
    // Past the loading screen (and the cut scene's end when it has one): the player races.
    void toPlay() {
        // Sixty plain frames make a second. Loading opens on frame 1 and closes 30 frames later on
        // frame 31, so 33 frames leave two to spare. A 2 s cut scene then runs to frame 151, and
        // the 121 frames added below reach 154.
        world.runFrames(2 + 31);
        if (gsh->currentLevelModel && model().containsCutScene) world.runFrames(int(model().cutSceneDuration * 60.f) + 1);
    }
    // Frames until `done` holds, at most `limit`; false when it never did.
    template <class F> bool runUntil(F done, int limit = 20 * 60) {
        // The condition is tested before a frame is run, so nothing runs when it holds already. It
        // is asked once more after the loop, so a condition met on the very last frame still
        // counts as success.
        for (int i = 0; i < limit && !done(); ++i) world.runFrame();
        return done();
    }
    // The press is seen only by a running frame, so this runs one itself. A test that counts
    // frames has to count it too.
    void pressBack() {
        back.press = true;
        world.runFrame();
    }

private:
    // Makes an object that carries nothing but a name and a state. The state is set before the
    // object is attached, so it does not enter the world active and then switch off.
    SceneObject& plain(const std::string& name, bool active) {
        auto o = world.makeDetached(name);
        o->setActive(active);
        return world.attach(std::move(o));
    }

    // Builds one template: a root with the level model and a child with its timer. The timer is a
    // child so that it goes along when the controller spawns a level from the template; the rig's
    // timer() is the spawned one, not this.
    std::unique_ptr<SceneObject> level(int index, const LevelSpec& spec) {
        auto root = world.makeDetached("TimedLevel" + std::to_string(index));
        auto& m = addRegistered<LevelModel_Handler>(*root);
        m.primaryObjective = "Reach the line in time " + std::to_string(index);
        m.containsCutScene = spec.cutScene;
        m.cutSceneDuration = spec.cutSceneDuration;
        m.timeAloted = spec.timeAloted;
        auto t = world.makeDetached("Timer");
        m.timerScript = &addRegistered<TimerScript>(*t);
        root->adoptChild(std::move(t));
        return root;
    }
};

} // namespace

// The time is rounded to the nearest second before it is split into minutes: 119.7 becomes 120 and
// reads 02:00, where splitting first would leave 1 minute and 60 seconds. Negative times and NaN
// read as zero, and huge times stop at 5999:59 instead of overflowing the integer.
TEST(TimerScript, TheLabelReadsWholeMinutesAndSeconds) {
    const struct {
        float seconds;
        const char* label;
    } cases[] = {
        {75.2f, "Time Left: 01:15"}, {119.7f, "Time Left: 02:00"}, {119.4f, "Time Left: 01:59"},
        {59.6f, "Time Left: 01:00"}, {9.2f, "Time Left: 00:09"},   {0.4f, "Time Left: 00:00"},
        {-3.f, "Time Left: 00:00"},  {1200.f, "Time Left: 20:00"}, {1e30f, "Time Left: 5999:59"},
        {std::numeric_limits<float>::quiet_NaN(), "Time Left: 00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(TimerScript::labelFor(c.seconds), c.label) << c.seconds;
}

TEST(TimerScript, CountsDownFromTheLevelsLimitAndTurnsRedBelowTenSeconds) {
    TimedRig rig({LevelSpec{75.f}});
    // The timer's first frame is frame 2, so after three frames the label has been written and the
    // clock has lost only a few hundredths of a second, which still round to 75.
    rig.world.runFrames(3);
    EXPECT_EQ(rig.timerLabel->text, "Time Left: 01:15");
    EXPECT_NE(rig.timerLabel->color, kRed);
    // From 75 s down to 10 s takes 65 s, so the limit of 70 s is enough without letting a stopped
    // clock hang the test.
    ASSERT_TRUE(rig.runUntil([&] { return rig.timer().time < 10.f; }, 70 * 60));
    // One more frame makes sure that the label and colour come from a time already under 10. A
    // time such as 9.98 is red but still rounds to 00:10, so the colour follows the time and not
    // the text.
    rig.world.runFrame();
    EXPECT_EQ(rig.timerLabel->text, "Time Left: 00:10");
    EXPECT_EQ(rig.timerLabel->color, kRed);
    rig.world.runFrames(60);
    EXPECT_EQ(rig.timerLabel->text, "Time Left: 00:09");
}

// The same real durations are measured at four frame rates. A countdown or spinner that moved by a
// fixed amount per frame would pass at 60 and fail at the others: at 30 fps it would take twice as
// long.
TEST(TimerScript, ClockAndSpinnerKeepRealTimeAtAnyFrameRate) {
    for (int fps : {30, 60, 144, 240}) {
        TimedRig rig({LevelSpec{10.f}});
        // An integer division, so a frame can be a fraction of a unit short. The tolerances below
        // are wide enough for that.
        const std::int64_t frame = Clock::kUnitsPerSecond / fps;
        // The timer starts on the second frame, so the starting time is taken only after it.
        rig.world.runFrames(2);
        const float start = rig.timer().time;
        for (int i = 0; i < 5 * fps; ++i) rig.world.runFrame(frame);
        EXPECT_NEAR(start - rig.timer().time, 5.f, 0.05f) << fps << " fps";
        int frames = 0;
        while (!rig.offer->activeSelf() && frames < 20 * fps) rig.world.runFrame(frame), ++frames;
        // The wait above gives up after 20 s of frames, so this tells an opened offer from a wait
        // that ran out.
        ASSERT_TRUE(rig.offer->activeSelf()) << fps;
        frames = 0;
        while (!rig.timer().failed() && frames < 20 * fps) rig.world.runFrame(frame), ++frames;
        // 0.99 of a fill that takes 250 sixtieths of a second.
        EXPECT_NEAR(double(frames) / fps, 0.99 * 250.0 / 60.0, 1.5 / fps) << fps << " fps";
    }
}

// Follows a time-out to its end: the offer freezes the clock, the spinner fills, the level fails,
// and the failed dialog opens after a delay. A limit of 3 s keeps the run short yet outlasts the
// 33 frames of toPlay().
TEST(TimerScript, TheOfferOpensAtHalfASecondAndTheSpinnerFailsTheLevel) {
    TimedRig rig({LevelSpec{3.f}});
    rig.toPlay();
    ASSERT_TRUE(rig.runUntil([&] { return rig.offer->activeSelf(); }));
    // The clock drops by about 0.017 s a frame, so the first frame at or under 0.5 s still has
    // more than 0.48 s left. The lower bound would catch an offer that opens several frames late.
    EXPECT_LE(rig.timer().time, 0.5f);
    EXPECT_GT(rig.timer().time, 0.45f);
    EXPECT_TRUE(rig.timer().stopTimer);
    const float frozen = rig.timer().time;
    // The level fails at 0.99 of the fill, and a frame adds 1/250, so 247.5 steps are needed,
    // which means 248. One was made in the opening frame; 246 here leave the spinner one step
    // short, and the next frame fails the level.
    rig.world.runFrames(246);  // the offer stands 248 frames, the one it opened in too
    EXPECT_FALSE(rig.timer().failed());
    EXPECT_FLOAT_EQ(rig.timer().time, frozen);
    rig.world.runFrame();
    EXPECT_TRUE(rig.timer().failed());
    EXPECT_FALSE(rig.timer().object().activeSelf());
    EXPECT_FALSE(rig.offer->activeSelf()) << "the offer does not stay under the failed dialog";
    EXPECT_FALSE(rig.buttons->activeSelf());
    // The failed dialog waits 2 s after the failure, which is 120 frames: hidden after 119, shown
    // on the next.
    rig.world.runFrames(119);
    EXPECT_FALSE(rig.failed->activeSelf());
    rig.world.runFrame();
    EXPECT_TRUE(rig.failed->activeSelf());
    // The end dialog slows the game's time to a hundredth instead of stopping it at zero.
    EXPECT_FLOAT_EQ(rig.world.timeScale(), 0.01f);

    // A video finished after the failure changes nothing.
    rig.gsh->HandleonRewardedVideoViewedSuccessfull();
    // The failure is final: the clock gains no time, does not restart, and the offer and the
    // timer's object stay hidden.
    EXPECT_FLOAT_EQ(rig.timer().time, frozen);
    EXPECT_TRUE(rig.timer().stopTimer);
    EXPECT_FALSE(rig.offer->activeSelf());
    EXPECT_FALSE(rig.timer().object().activeSelf());
}

// The reward is paid once for an open offer. A video reported before the offer opens, or a second
// report after it has closed, must leave the clock alone.
TEST(TimerScript, ExtraTimeOnlyWhileTheOfferStandsAndOneClock) {
    TimedRig rig({LevelSpec{3.f}});
    rig.toPlay();
    rig.gsh->HandleonRewardedVideoViewedSuccessfull();  // no offer yet: nothing
    // After 33 frames about 2.45 s are left of 3. Had the early report been accepted, the time
    // would be over 22 s, outside these bounds.
    EXPECT_LT(rig.timer().time, 3.f);
    EXPECT_GT(rig.timer().time, 2.f);
    ASSERT_TRUE(rig.runUntil([&] { return rig.offer->activeSelf(); }));
    rig.world.runFrames(100);
    // The clock has stood still for these 100 frames, so the extra time is added to what was left
    // when the offer opened, a little under half a second.
    const float left = rig.timer().time;
    rig.gsh->HandleonRewardedVideoViewedSuccessfull();
    EXPECT_FLOAT_EQ(rig.timer().time, left + 20.f);
    EXPECT_FALSE(rig.timer().stopTimer);
    EXPECT_FALSE(rig.offer->activeSelf());
    // The spinner is emptied, so that the next offer starts its whole wait again and does not fail
    // the level early.
    EXPECT_FLOAT_EQ(rig.spinner->fillAmount(), 0.f);
    rig.gsh->HandleonRewardedVideoViewedSuccessfull();  // a second one: the offer is gone
    EXPECT_FLOAT_EQ(rig.timer().time, left + 20.f);
    // Two seconds take exactly 2 s off. If the reward had started a second countdown beside the
    // first, the time would be near left + 16.
    rig.world.runFrames(120);
    EXPECT_NEAR(rig.timer().time, left + 18.f, 0.05f) << "one clock, at one second a second";
    EXPECT_NE(rig.timerLabel->color, kRed) << "over 10 s again, the clock is not red";
    EXPECT_FALSE(rig.timer().failed());
}

// The colour must follow the time in both directions. Adding time has to bring back the label's
// own colour at once, but only when the new total is no longer under 10 s.
TEST(TimerScript, TheClockIsRedOnlyWhileUnderTenSecondsAlsoAfterExtraTime) {
    const Color own{0.2f, 0.9f, 0.4f, 1.f};
    const struct {
        float extra;
        const char* label;  // right after the video
        bool red;
    } cases[] = {
        {30.f, "Time Left: 00:30", false},
        {10.f, "Time Left: 00:10", false},
        {5.f, "Time Left: 00:05", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        TimedRig rig({LevelSpec{3.f}});
        // Set before the first frame, and unlike any default, so that the test can tell the
        // label's own colour restored from some fixed colour written in its place.
        rig.timerLabel->color = own;
        rig.gsh->timeToBeAlotedAfterRewardedVideo = c.extra;
        rig.toPlay();
        ASSERT_TRUE(rig.runUntil([&] { return rig.offer->activeSelf(); }));
        EXPECT_EQ(rig.timerLabel->color, kRed);
        // The clock holds just under 0.5 s here. With 10 s added it is about 10.48, which reads
        // 00:10 and is not red; with 5 s it is about 5.48, which reads 00:05 and stays red.
        rig.gsh->HandleonRewardedVideoViewedSuccessfull();
        EXPECT_EQ(rig.timerLabel->text, c.label);
        EXPECT_EQ(rig.timerLabel->color, c.red ? kRed : own);
        rig.world.runFrames(30);
        EXPECT_EQ(rig.timerLabel->color, c.red ? kRed : own);
        // Down under 10 s again: red again, until the next time-out.
        ASSERT_TRUE(rig.runUntil([&] { return rig.timer().time < 9.5f; }, 40 * 60));
        // With 5 s added the wait above ends at once, since the clock is already under 9.5. With
        // 30 s it runs for about 21 s.
        rig.world.runFrame();
        EXPECT_EQ(rig.timerLabel->color, kRed);
    }
}

TEST(TimerScript, AFrozenSpinnerNeverFailsTheLevel) {
    TimedRig rig({LevelSpec{1.f}});
    // The flag is set on the template before the first frame, because the level that plays is
    // spawned from it and starts with the template's values.
    rig.templates[0]->getComponentInChildren<TimerScript>(true)->stopSpinner = true;
    rig.toPlay();
    // A running spinner would fail the level 248 frames after the offer opens, so 1000 frames are
    // far more than it would need.
    rig.world.runFrames(1000);
    EXPECT_TRUE(rig.offer->activeSelf());
    EXPECT_FALSE(rig.timer().failed());
    EXPECT_FLOAT_EQ(rig.spinner->fillAmount(), 0.f);
}

// Walks the phases in order and checks both sides of each change: the frame before it and the
// frame on which it comes. Without a cut scene, play follows the loading screen directly; with
// one, the objective waits until the scene is over or skipped.
TEST(TimedLevel, LoadingThenCutSceneThenObjectiveThenPlay) {
    const struct {
        bool cutScene;
        int skipAtFrame;  // 0: no skip
    } cases[] = {{false, 0}, {true, 0}, {true, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cutScene) + " skip " + std::to_string(c.skipAtFrame));
        TimedRig rig({LevelSpec{75.f, c.cutScene, 4.f}});
        rig.world.runFrame();
        ASSERT_TRUE(rig.gsh->spawnedLevel);
        EXPECT_EQ(rig.gsh->spawnedLevel->transform().position(), glm::vec3(3.f, 0.f, -4.f));
        EXPECT_TRUE(rig.loading->activeSelf());
        EXPECT_FALSE(rig.buttons->activeSelf());
        // The screen opened on frame 1, so 30 more frames make its half second.
        rig.world.runFrames(30);  // frame 31: 0.5 s after the first frame
        EXPECT_FALSE(rig.loading->activeSelf());
        if (!c.cutScene) {
            EXPECT_TRUE(rig.objective->activeSelf());
            EXPECT_TRUE(rig.buttons->activeSelf());
            EXPECT_EQ(rig.objText->text, "Reach the line in time 0");
            EXPECT_TRUE(rig.gsh->inPlay());
            continue;
        }
        EXPECT_FALSE(rig.objective->activeSelf());
        EXPECT_FALSE(rig.buttons->activeSelf());
        EXPECT_FALSE(rig.gsh->inPlay());
        // The cut scene starts on frame 31 and lasts 4 s, or 240 frames. The skip button appears
        // half-way, after 120 frames: not yet after 119, but on the next one.
        rig.world.runFrames(119);
        EXPECT_FALSE(rig.skip->activeSelf());
        rig.world.runFrame();  // half of the cut scene
        EXPECT_TRUE(rig.skip->activeSelf());
        if (c.skipAtFrame) {
            rig.gsh->skipButtonPressed();
            EXPECT_TRUE(rig.model().skipCutScene);
            EXPECT_FALSE(rig.skip->activeSelf());
        } else {
            // The second half is another 120 frames, again checked one frame before its end and on
            // it.
            rig.world.runFrames(119);
            EXPECT_FALSE(rig.objective->activeSelf());
            rig.world.runFrame();
        }
        EXPECT_TRUE(rig.objective->activeSelf());
        EXPECT_TRUE(rig.buttons->activeSelf());
        EXPECT_FALSE(rig.skip->activeSelf());  // skipped or over, nothing is left to skip
        EXPECT_TRUE(rig.gsh->inPlay());
        // The objective is closed by hand so that a second opening would be seen. After a skip,
        // 120 frames of the cut scene were still to come, and 300 frames go well past that point.
        rig.objective->setActive(false);
        rig.world.runFrames(300);  // the cut scene's own end, after a skip, does nothing more
        EXPECT_FALSE(rig.objective->activeSelf());
    }
}

// Takes one level through its phases and presses back in each. Only the press made during play may
// open the pause dialog.
TEST(TimedLevel, BackPausesOnlyDuringPlay) {
    TimedRig rig({LevelSpec{75.f, true, 2.f}});
    rig.world.runFrames(5);
    rig.pressBack();  // loading
    EXPECT_FALSE(rig.pause->activeSelf());
    // The press before this was frame 6. Frame 46 is past the loading screen and inside the cut
    // scene, which runs from frame 31 to frame 151.
    rig.world.runFrames(40);
    rig.pressBack();  // cut scene
    EXPECT_FALSE(rig.pause->activeSelf());
    // Frame 167 is past the end of the cut scene, so play has begun.
    rig.world.runFrames(120);
    ASSERT_TRUE(rig.gsh->inPlay());
    rig.pressBack();
    EXPECT_TRUE(rig.pause->activeSelf());
    EXPECT_FLOAT_EQ(rig.world.timeScale(), 0.01f);
    rig.gsh->resumeGameplay();
    EXPECT_FALSE(rig.pause->activeSelf());
    EXPECT_FLOAT_EQ(rig.world.timeScale(), 1.f);
    // Any time at or under half a second makes the next frame open the offer, without waiting out
    // 75 s.
    rig.gsh->currentLevelModel->timerScript->time = 0.4f;
    rig.world.runFrame();
    ASSERT_TRUE(rig.offer->activeSelf());
    rig.pressBack();  // the time-out offer stands: its spinner runs on in real time
    EXPECT_FALSE(rig.pause->activeSelf());
    rig.gsh->levelFail_CompleteStatusEvent(true);
    rig.pressBack();  // the level has ended
    EXPECT_FALSE(rig.pause->activeSelf());
}

namespace {

// The ads manager of the shipped scenes, with ids the simulated network takes, made live.
AdsManager& addAdsManager(TimedRig& rig) {
    registerAdsTypes();
    SceneObject& o = rig.world.createObject("AdsManager");
    // The manager is switched off while its ids are filled in and on again afterwards, so that it
    // does not start up with empty ids.
    o.setActive(false);
    AdsManager& ads = addRegistered<AdsManager>(o);
    ads.appId = "ts-app-pub-1234567890123456~1111111111";
    ads.AdMobIDInit = ads.AdmobBannerid = ads.nativeid = "ts-app-pub-1234567890123456/1111111111";
    ads.plumoAdID = "3904117";
    o.setActive(true);
    return ads;
}

} // namespace

// Each opening of the pause dialog asks for one video ad (the network's cap off); a press over
// the open dialog asks for none.
TEST(TimedLevel, BackOverTheOpenPauseAsksForNoSecondAd) {
    TimedRig rig;
    addAdsManager(rig);
    SimulatedAds& sim = SimulatedAds::of(rig.world);
    AdSettings uncapped;
    uncapped.frequencyCap = 0.f;
    // The cap is lifted before the first ad is asked for. With it on, a missing second request
    // could be the cap's doing and not the open dialog's.
    sim.setSettings(uncapped);
    rig.toPlay();
    rig.world.runFrames(10 * 60);  // the interstitial at the loading screen's end has closed, a video is ready
    ASSERT_TRUE(rig.gsh->inPlay());
    // Forgets what was asked for while loading, so the counts below hold only the requests made by
    // back presses.
    sim.clearRequests();
    rig.pressBack();
    EXPECT_TRUE(rig.pause->activeSelf());
    EXPECT_EQ(sim.count("video show"), 1);
    // A new video must be ready before the next presses. Otherwise a dialog that did ask again
    // might have nothing to show, and the count would stay at 1 for the wrong reason.
    rig.world.runFrames(10 * 60);  // the ad ends; another is ready
    rig.pressBack();
    rig.pressBack();
    EXPECT_EQ(sim.count("video show"), 1);
    // After a resume, a new opening asks again, so the count goes to 2: requests are held back by
    // the open dialog and not by a limit of one per level.
    rig.gsh->resumeGameplay();
    rig.world.runFrames(10 * 60);
    rig.pressBack();
    EXPECT_EQ(sim.count("video show"), 2);
}

// Away from the game: play pauses on the pause dialog and stays paused once back (its clock
// at a crawl) until resumed; loading, the cut scene, the time-out offer and an ended level go
// on as they were. The music is silent while away and back at its volume on return, paused
// or not, since this pause never mutes.
TEST(TimedLevel, PlayPausesInTheBackgroundAndStaysPausedUntilResumed) {
    // The phase in which the game loses focus. The loop below brings the level to it by frame
    // count and, for the last two, by a direct change.
    enum class At { Loading, CutScene, Play, Offer, Ended };
    struct Case {
        const char* what;
        At at;
        bool paused;
    };
    const Case cases[] = {
        {"loading", At::Loading, false}, {"the cut scene", At::CutScene, false}, {"play", At::Play, true},
        {"the time-out offer", At::Offer, false}, {"the level ended", At::Ended, false},
    };
    // The clip library is global, so the clip is added once for all cases. It is a looping 10 s
    // piece, so that a voice is still there after the long waits.
    AudioClipLibrary::global().add({"timed-music", 10.0, true, nullptr, AudioKind::Music});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TimedRig rig({LevelSpec{75.f, true, 2.f}});
        HeadlessPlatform platform;
        platform.connect(rig.world);
        auto music = rig.world.makeDetached("Music");
        // The source is set up while detached, since it starts to play on creation and needs its
        // clip and volume by then.
        AudioSource& source = music->addComponent<AudioSource>();
        source.setClip("timed-music");
        source.setVolume(0.65f);
        source.setLoop(true);
        source.setPlayOnCreate(true);
        rig.world.attach(std::move(music));
        // Frame 5 lies within the loading screen and frame 45 within the cut scene. The later
        // phases add 120 frames to reach 165, past the cut scene's end on frame 151.
        rig.world.runFrames(c.at == At::Loading ? 5 : 45);
        if (c.at != At::Loading && c.at != At::CutScene) rig.world.runFrames(120);
        if (c.at == At::Offer) {
            rig.timer().time = 0.4f;
            rig.world.runFrame();
            ASSERT_TRUE(rig.offer->activeSelf());
        }
        // The result is reported without running on to its dialog, so the pause must be refused as
        // soon as the level has ended.
        if (c.at == At::Ended) rig.gsh->levelFail_CompleteStatusEvent(true);
        const float timeLeft = rig.timer().time;
        platform.loseFocus();
        EXPECT_FLOAT_EQ(rig.world.system<AudioMixer>().voicesOf(source).at(0)->volume, 0.f);
        // Frames run while away, so the return is tested after some time has passed and not just
        // as an immediate undo.
        rig.world.runFrames(30);
        platform.regainFocus();
        EXPECT_FLOAT_EQ(rig.world.system<AudioMixer>().voicesOf(source).at(0)->volume, 0.65f);
        EXPECT_EQ(rig.pause->activeSelf(), c.paused);
        if (!c.paused) continue;
        // At a hundredth of normal speed, 10 s of frames take about 0.1 s off the clock. A clock
        // still at full speed would lose 10 s and fail the check below by far.
        rig.world.runFrames(10 * 60);
        EXPECT_TRUE(rig.pause->activeSelf());
        EXPECT_FLOAT_EQ(rig.world.timeScale(), 0.01f);
        EXPECT_GT(rig.timer().time, timeLeft - 0.5f) << "the clock crawls";
        rig.gsh->resumeGameplay();
        EXPECT_FLOAT_EQ(rig.world.timeScale(), 1.f);
        EXPECT_TRUE(rig.gsh->inPlay());
    }
}

// A pause for the background plays no click and asks for no video ad: nobody is there to see
// it. The pause the player asks for still does.
TEST(TimedLevel, ABackgroundPauseAsksForNoAd) {
    TimedRig rig;
    addAdsManager(rig);
    HeadlessPlatform platform;
    platform.connect(rig.world);
    SimulatedAds& sim = SimulatedAds::of(rig.world);
    rig.toPlay();
    rig.world.runFrames(10 * 60);  // a video is ready
    ASSERT_TRUE(rig.gsh->inPlay());
    // Earlier requests are dropped first, so that a count of 0 after the return speaks for the
    // background pause alone.
    sim.clearRequests();
    platform.loseFocus();
    platform.regainFocus();
    EXPECT_TRUE(rig.pause->activeSelf());
    EXPECT_EQ(sim.count("video show"), 0);
    // The same ready video is then asked for by a real back press, which shows that the 0 above
    // was not for want of an ad.
    rig.gsh->resumeGameplay();
    rig.pressBack();
    EXPECT_EQ(sim.count("video show"), 1);
}

TEST(TimedLevel, TheFirstResultStandsAndACompleteUnlocksAndCountsUp) {
    // A win moves the frontier only when the level played is the frontier: level 0 with frontier 0
    // gives 1, but with frontier 1 it stays 1. The last of the three levels has none after it, so
    // 2 stays 2.
    const struct {
        int selected, unlocked, unlockedAfter;
    } cases[] = {{0, 0, 1}, {0, 1, 1}, {2, 2, 2},
                 // a saved frontier below 0 (a damaged save) counts as level 0; past the
                 // timed levels it is the race's progress, and stays
                 {0, -4, 1}, {0, std::numeric_limits<int>::min(), 1}, {2, 30, 30}};
    for (const auto& c : cases) {
        TimedRig rig({LevelSpec{}, LevelSpec{}, LevelSpec{}}, c.selected, c.unlocked);
        rig.addWallet({100, 200, 300}, 1000);
        rig.toPlay();
        rig.gsh->levelFail_CompleteStatusEvent(true);
        // The opposite report comes before the dialog has opened. It must not replace the first
        // result or add a second dialog.
        rig.gsh->levelFail_CompleteStatusEvent(false);
        EXPECT_FALSE(rig.buttons->activeSelf());
        // The end dialog comes 2 s after the result, and the progress and the reward are in the
        // store by then.
        rig.world.runFrames(120);
        EXPECT_TRUE(rig.complete->activeSelf());
        EXPECT_FALSE(rig.failed->activeSelf());
        EXPECT_EQ(rig.world.store().readInt(SavedKeys::TotalLevelsUnlocked, -1), c.unlockedAfter);
        // The reward grows by 100 a level: a win of level 0 gives 1100 and a win of level 2 gives
        // 1300.
        const int total = 1000 + 100 * (c.selected + 1);
        EXPECT_EQ(rig.world.store().readInt(SavedKeys::TotalCoinsEarned, -1), total);
        // The stored balance is already whole; only the label counts up, from 0 on the frame after
        // the dialog opens.
        rig.world.runFrame();
        EXPECT_EQ(rig.coins->text, "0");
        // The label rises by 25 a frame here: 1100 takes 44 steps and 1300 takes 52, with one
        // frame to spare.
        rig.world.runFrames(total / 25 + 1);
        EXPECT_EQ(rig.coins->text, std::to_string(total));
        rig.world.runFrames(200);  // the timer never runs out over the end dialog
        EXPECT_FALSE(rig.offer->activeSelf());
        EXPECT_FALSE(rig.failed->activeSelf());
    }
}

// At 25 a frame, two thousand million coins would take 80 million frames. The step therefore has
// to grow with the balance, so that the count ends within kMaxCountSteps.
TEST(TimedLevel, TheCountUpEndsInBoundedTimeWhateverTheBalance) {
    TimedRig rig;
    rig.addWallet({5}, 2'000'000'000);
    rig.toPlay();
    rig.gsh->levelFail_CompleteStatusEvent(true);
    rig.world.runFrames(121 + GameplayScript_Handler::kMaxCountSteps + 1);
    EXPECT_EQ(rig.coins->text, "2000000005");
}

TEST(TimedLevel, AWinNearTheTopOfTheBalanceCountsUpToAFullBalanceAndNeverWraps) {
    constexpr int kTop = std::numeric_limits<int>::max();
    // Pairs of the saved balance and the balance after a win of 5. The sum stops at the largest
    // int: three below it, adding 5 gives the top itself. A negative balance counts as 0, so -5000
    // ends as 5.
    const std::pair<int, int> cases[] = {{kTop - 3, kTop}, {kTop, kTop}, {-5000, 5}};
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE("balance " + std::to_string(before));
        TimedRig rig;
        rig.addWallet({5}, before);
        rig.toPlay();
        rig.gsh->levelFail_CompleteStatusEvent(true);
        rig.world.runFrames(121);
        EXPECT_EQ(rig.world.store().readInt(SavedKeys::TotalCoinsEarned, -1), after);
        EXPECT_EQ(rig.gsh->totalCoins, after);
        // Every number the count shows lies between 0 and the balance, and it ends on it.
        for (int i = 0; i <= GameplayScript_Handler::kMaxCountSteps + 1; ++i) {
            rig.world.runFrame();
            // Read into a wider type than int, so that a label outside the int range is still
            // parsed and then fails the range check with its text.
            const long long shown = std::stoll(rig.coins->text);
            ASSERT_TRUE(shown >= 0 && shown <= after) << rig.coins->text;
        }
        EXPECT_EQ(rig.coins->text, std::to_string(after));
    }
}

TEST(TimedLevel, NextPlaysTheFollowingLevelOrGoesHomeFromTheLast) {
    for (int selected : {0, 1}) {
        TimedRig rig({LevelSpec{}, LevelSpec{}}, selected);
        rig.toPlay();
        rig.gsh->next();
        rig.world.runFrame();
        // Both cases end on level 1: from level 0 it is the following one, and from level 1, the
        // last of two, the selection stays. The scene index tells them apart: 2 plays on, 1 goes
        // home.
        EXPECT_EQ(rig.world.store().readInt(SavedKeys::SelectedLevel, -1), selected == 0 ? 1 : 1);
        EXPECT_EQ(rig.world.scenes().activeIndex(), selected == 0 ? 2 : 1);
    }
}

// The complete dialog is a bound operation: opened again it pays and opens nothing more, and
// after a failed level it pays and opens nothing at all, since the first result stands.
TEST(TimedLevel, ACompleteDialogOpenedAgainPaysAndOpensNothingMore) {
    for (const bool won : {true, false}) {
        SCOPED_TRACE(won ? "after the win's dialog" : "after the failed dialog");
        TimedRig rig({LevelSpec{}, LevelSpec{}, LevelSpec{}});
        rig.addWallet({100, 200, 300}, 1000);
        rig.toPlay();
        rig.gsh->levelFail_CompleteStatusEvent(won);
        rig.world.runFrames(121);
        rig.gsh->levelCompleteDialoug();
        // Long enough for another 2 s delay and another count of 44 steps, so a second payment or
        // a restarted count would show in the values below.
        rig.world.runFrames(300);
        EXPECT_EQ(rig.world.store().readInt(SavedKeys::TotalLevelsUnlocked, -1), won ? 1 : 0);
        EXPECT_EQ(rig.world.store().readInt(SavedKeys::TotalCoinsEarned, -1), won ? 1100 : 1000);
        if (won) {
            EXPECT_EQ(rig.coins->text, "1100");
        }
    }
}

// The saved index 7 has no template in a list of two. The controller falls back to index 0 instead
// of reading past the list, and the spawned level's name shows which template it took.
TEST(TimedLevel, ASavedLevelPastTheTemplatesPlaysTheFirst) {
    TimedRig rig({LevelSpec{}, LevelSpec{}}, 7);
    rig.world.runFrame();
    ASSERT_TRUE(rig.gsh->spawnedLevel);
    EXPECT_EQ(rig.gsh->spawnedLevel->name(), "TimedLevel0");
}

// Checks the wiring that the rig does by hand elsewhere: here the references between controller,
// template and timer come from a scene file. Component types must be registered before the file
// that uses them is loaded.
TEST(TimedLevel, ASceneFileWiresTheControllerItsTemplateAndTheTimer) {
    registerCoreTypes();
    registerMediaTypes();
    registerDialogTypes();
    World world;
    world.scenes().setContentRoot(TAPSTRIDE_FIXTURES_DIR);
    world.scenes().registerScene(2, "Demo", "scenes/timed/Demo.json");
    std::vector<std::string> errors;
    ASSERT_TRUE(world.scenes().loadNow(2, &errors)) << (errors.empty() ? "" : errors.front());
    world.runFrames(3);
    // There is no rig to hold a pointer, so the controller is found through its static instance.
    GameplayScript_Handler* gsh = GameplayScript_Handler::gsh.get();
    ASSERT_TRUE(gsh && gsh->currentLevelModel && gsh->currentLevelModel->timerScript);
    EXPECT_EQ(gsh->currentLevelModel->secondaryObjectives, std::vector<std::string>{"Mind the hammers"});
    EXPECT_EQ(gsh->timerText->text, "Time Left: 01:15");
    world.runFrames(30);
    EXPECT_EQ(gsh->objText->text, "Reach the line");
}

// The race and the timed mode keep one set of rules: the same saved progress and the same
// reports (the first, then the other result, then the first again) end alike in both, and
// Next goes to the same place.
TEST(BothModes, TheSameReportsOnTheSameProgressEndAlike) {
    // What a player keeps after a level, in one value for both modes. The defaulted comparison
    // covers the four fields, so a difference in one of them fails the case.
    struct Outcome {
        int unlocked, balance, selectedAfterNext, sceneAfterNext;
        bool operator==(const Outcome&) const = default;
    };
    struct Case {
        const char* name;
        int selected, unlocked;
        bool won;
        Outcome expected;
    };
    // Read as unlocked, balance, selected level and scene. A win of level 0 over frontier 2 leaves
    // 2, pays 100 and goes on to level 1 in scene 2. Next also moves on after a loss; only the
    // last level leads to scene 1.
    const Case cases[] = {
        {"the frontier's win", 0, 0, true, {1, 1100, 1, 2}},
        {"a replay's win", 0, 2, true, {2, 1100, 1, 2}},
        {"the last level's win", 2, 2, true, {2, 1300, 2, 1}},
        {"a win over a frontier below 0", 0, -4, true, {1, 1100, 1, 2}},
        {"a loss on a replay", 0, 2, false, {2, 1000, 1, 2}},
        {"a loss on the last level", 2, 2, false, {2, 1000, 2, 1}},
    };
    const std::vector<int> rewards = {100, 200, 300};
    // Takes the two values that the result itself settles. The other two stay 0 until next() has
    // run. The default of -99 is in no expected outcome, so a missing key cannot pass for a real
    // value.
    auto read = [](World& world) {
        return Outcome{world.store().readInt(SavedKeys::TotalLevelsUnlocked, -99),
                       world.store().readInt(SavedKeys::TotalCoinsEarned, -99), 0, 0};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome race{}, timed{};
        {
            // The race rig lives in a block of its own and is gone before the timed one is built,
            // so the two worlds do not exist side by side.
            RaceRig rig(3);
            rig.store().writeInt(SavedKeys::SelectedLevel, c.selected);
            rig.store().writeInt(SavedKeys::TotalLevelsUnlocked, c.unlocked);
            rig.addWallet(rewards).setTotalEarnedCoins(1000);
            rig.startRace();
            auto report = [&](bool won) { won ? rig.game->LevelComplete() : rig.game->LevelFail(); };
            // The second report contradicts the first and the third repeats it. The outcome must
            // be that of the first alone, with one reward: a payment for the third would give 1200
            // instead of 1100.
            report(c.won);
            report(!c.won);
            report(c.won);
            rig.world.runFrames(160);
            EXPECT_TRUE((c.won ? rig.completePanel : rig.failPanel)->activeSelf());
            // The progress and balance are read before next(), so they show what the result did
            // and not what moving on might change.
            race = read(rig.world);
            rig.game->next();
            rig.world.runFrame();
            race.selectedAfterNext = rig.store().readInt(SavedKeys::SelectedLevel, -99);
            race.sceneAfterNext = rig.world.scenes().activeIndex();
        }
        {
            TimedRig rig({LevelSpec{}, LevelSpec{}, LevelSpec{}}, c.selected, c.unlocked);
            rig.addWallet(rewards, 1000);
            rig.toPlay();
            rig.gsh->levelFail_CompleteStatusEvent(c.won);
            rig.gsh->levelFail_CompleteStatusEvent(!c.won);
            rig.gsh->levelFail_CompleteStatusEvent(c.won);
            rig.world.runFrames(121);
            EXPECT_TRUE((c.won ? rig.complete : rig.failed)->activeSelf());
            EXPECT_FALSE((c.won ? rig.failed : rig.complete)->activeSelf());
            timed = read(rig.world);
            rig.gsh->next();
            rig.world.runFrame();
            timed.selectedAfterNext = rig.world.store().readInt(SavedKeys::SelectedLevel, -99);
            timed.sceneAfterNext = rig.world.scenes().activeIndex();
        }
        // Both modes are compared with the same expected value and not only with each other, so a
        // mistake they share is caught too.
        EXPECT_EQ(race, c.expected) << "the race";
        EXPECT_EQ(timed, c.expected) << "the timed mode";
    }
}

} // namespace ts::test
