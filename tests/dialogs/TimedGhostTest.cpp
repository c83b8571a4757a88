// The timed mode's ghost on the shipped "Demo" scene: which run it takes, that it follows the
// run's poses from the objective's Go (hidden before, through a cut scene too), that the player's
// run goes frame for frame as it does without it, the gap and "New best!" on the complete
// dialog, and a recorded timed run raced again against its own replay.
#include "ads/AdSettings.hpp"
#include "ads/SimulatedAds.hpp"
#include "app/Game.hpp"
#include "app/ReplayGhost.hpp"
#include "core/BestRuns.hpp"
#include "core/GhostChoice.hpp"
#include "core/SavedKeys.hpp"
#include "dialogs/GameplayScript_Handler.hpp"
#include "dialogs/LevelModel_Handler.hpp"
#include "dialogs/TimedRunner.hpp"
#include "dialogs/TimerScript.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/motion/Animator.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "engine/services/ScriptedInput.hpp"
#include "race/GhostRunner.hpp"
#include "race/RunRecorder.hpp"
#include "tests/support/GhostLine.hpp"
#include "tests/support/StandInGhost.hpp"
#include "tests/support/WonRun.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace ts;
using namespace ts::test;

namespace {

constexpr int kMaxTimedFrames = 60 * 90;
// Level 1 has no cut scene: Go, then hold to the line. Level 2 opens with one, skipped.
constexpr const char* kPlainLevel = "120 click Canvas/Objective/Go\n130 touch down\n";
constexpr const char* kCutSceneLevel = "540 click Canvas/SkipCutScene\n580 click Canvas/Objective/Go\n590 touch down\n";

RunRecord timedRunOf(int level, int runner, std::uint32_t raceFrames = 600, RunRecord::Mode mode = RunRecord::Mode::timed) {
    return wonRun(mode, level, runner, raceFrames, 200);
}

// The shipped timed level `level` with `character`, played by `script`. `before` sets the world
// up (the store, a friend's run) before the scene loads. Its ads never fill, as a replay's: no
// interstitial holds the run still, so its frames from Go are the ghost's steps.
struct ShippedTimedRun {
    World world;
    ScriptedInput input;
    int startFrame = -1;  // the frame of the objective's Go
    int frames = 0;

    ShippedTimedRun(int level, int character, const std::string& script, const std::function<void(World&)>& before = {}) {
        Game::registerTypes();
        world.random().setSeed(5);
        AdSettings ads;
        std::string why;
        EXPECT_TRUE(AdSettings::parse("no-fill", ads, why)) << why;
        SimulatedAds::of(world).setSettings(ads);
        std::ostringstream err;
        EXPECT_TRUE(Game::registerScenes(world, err)) << err.str();
        world.store().writeInt(SavedKeys::SelectedLevel, level);
        world.store().writeInt(SavedKeys::currentSelectedPlayer, character);
        if (before) before(world);
        std::vector<std::string> errors;
        EXPECT_TRUE(world.scenes().loadNow("Demo", &errors)) << (errors.empty() ? "" : errors.front());
        std::string error;
        EXPECT_TRUE(input.parse(script, "taps", error)) << error;
        world.setInputSource(&input);
    }
    GameplayScript_Handler& gsh() { return *GameplayScript_Handler::gsh; }
    GhostRunner* ghostRunner() { return GhostRunner::instance.get(); }
    SceneObject* ghost() { return ghostRunner() ? ghostRunner()->ghost() : nullptr; }
    SceneObject& runner() { return world.findComponent<TimedRunner>()->object(); }
    bool clockStarted() {
        const LevelModel_Handler* model = gsh().currentLevelModel.get();
        return model && model->timerScript && model->timerScript->object().activeSelf();
    }
    bool ended() {
        return (gsh().completeScreen && gsh().completeScreen->activeSelf()) || (gsh().failedScreen && gsh().failedScreen->activeSelf());
    }

    // To the end dialog (or the limit); `each` after every frame.
    void run(const std::function<void()>& each = {}) {
        for (; frames < kMaxTimedFrames; ++frames) {
            world.runFrame();
            if (startFrame < 0 && clockStarted()) startFrame = frames;
            if (each) each();
            if (ended()) break;
        }
    }
};

struct TimedOutcome {
    bool won = false;
    std::uint32_t raceFrames = 0;
    int frames = 0;
    std::vector<glm::vec3> path;  // the runner after each frame
};

TimedOutcome outcomeOf(ShippedTimedRun& run, const std::function<void()>& each = {}) {
    TimedOutcome o;
    run.run([&] {
        o.path.push_back(run.runner().transform().position());
        if (each) each();
    });
    const RunRecord* kept = RunRecorder::kept();
    EXPECT_NE(kept, nullptr);
    if (kept) {
        o.won = kept->won;
        o.raceFrames = kept->raceFrames;
    }
    o.frames = run.frames;
    return o;
}

void expectSameRun(const TimedOutcome& with, const TimedOutcome& without) {
    EXPECT_EQ(with.won, without.won);
    EXPECT_EQ(with.raceFrames, without.raceFrames);
    EXPECT_EQ(with.frames, without.frames);
    EXPECT_EQ(with.path, without.path) << "the runner went another way";
}

}  // namespace

// A stand-in run of the first run's own poses: the ghost is hidden until Go (through the cut
// scene of a level that has one), then steps once a frame and stands beside the runner, and the
// run goes exactly as it does without it.
TEST(TimedGhost, FollowsTheRunsPosesFromGoAfterAnyCutSceneAndChangesNothingOfTheRun) {
    constexpr int kCharacter = 3;
    const struct {
        const char* what;
        int level;
        const char* script;
    } cases[] = {{"no cut scene", 0, kPlainLevel}, {"a cut scene first", 1, kCutSceneLevel}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GhostPose> poses;
        ShippedTimedRun first(c.level, kCharacter, c.script);
        first.run([&] {
            if (first.startFrame < 0) return;
            const Animator* a = first.runner().getComponentInChildren<Animator>();
            poses.push_back({first.runner().transform().position(), first.runner().transform().rotation(), a && a->getBool("canRun")});
        });
        ASSERT_GT(poses.size(), 100u);

        ShippedTimedRun plain(c.level, kCharacter, c.script);
        const TimedOutcome without = outcomeOf(plain);
        ASSERT_TRUE(without.won);

        StandInGhost* source = nullptr;
        GhostMakerScope maker([&](const RunRecord&, std::string&) {
            auto s = std::make_unique<StandInGhost>(poses, std::uint32_t(poses.size()));
            source = s.get();
            return s;
        });
        ShippedTimedRun run(c.level, kCharacter, c.script,
                            [&](World& w) { w.system<GhostChoice>().set(timedRunOf(c.level, kCharacter)); });
        int checked = 0, shownBeforeGo = 0;
        const TimedOutcome with = outcomeOf(run, [&] {
            ASSERT_NE(run.ghost(), nullptr);
            ASSERT_NE(source, nullptr);
            const int steps = run.startFrame < 0 ? 0 : run.frames - run.startFrame + 1;
            EXPECT_EQ(int(source->stepsGiven()), std::min(steps, int(poses.size()) - 1)) << "frame " << run.frames;
            if (run.startFrame < 0) {
                shownBeforeGo += run.ghost()->activeSelf();
                return;
            }
            EXPECT_TRUE(run.ghost()->activeSelf());
            // The ghost stands at the first run's pose of the step it was given, which is where
            // this run's runner stands a frame later: the two runs are one.
            GhostPose want;
            source->pose(want);
            EXPECT_LT(glm::distance(lineOf(*run.ghost()), want.position), 1e-4f) << "frame " << run.frames;
            EXPECT_LT(glm::distance(want.position, poses[std::min<std::size_t>(std::size_t(steps), poses.size() - 1)].position), 1e-6f);
            if (!run.gsh().levelEnded()) ++checked;
        });
        EXPECT_EQ(shownBeforeGo, 0) << "the ghost shows only from Go";
        EXPECT_GT(checked, 100);
        expectSameRun(with, without);
        EXPECT_TRUE(source->finished());
    }
}

TEST(TimedGhost, TakesAFriendsTimedRunOfItsLevelElseItsOwnBestTimedRunAndNoneWhenOff) {
    const RunRecord best = timedRunOf(2, 1, 900);
    auto saveBest = [best](World& w) { ASSERT_TRUE(BestRuns::keepIfBetter(w.store(), best)); };
    struct Case {
        const char* what;
        std::function<void(World&)> before;
        int runner;  // of the run the ghost races, -1: no ghost
    };
    const Case cases[] = {
        {"no run at all", {}, -1},
        {"the level's best timed run", saveBest, 1},
        {"a friend's timed run of the level over the best", [&](World& w) { saveBest(w); w.system<GhostChoice>().set(timedRunOf(2, 4)); }, 4},
        {"a friend's timed run of another level: the best",
         [&](World& w) { saveBest(w); w.system<GhostChoice>().set(timedRunOf(3, 4)); }, 1},
        {"a friend's race of the level: the best",
         [&](World& w) { saveBest(w); w.system<GhostChoice>().set(timedRunOf(2, 4, 600, RunRecord::Mode::race)); }, 1},
        {"only the race's best run of the level", [](World& w) {
             ASSERT_TRUE(BestRuns::keepIfBetter(w.store(), timedRunOf(2, 1, 900, RunRecord::Mode::race)));
         }, -1},
        {"ghosts switched off",
         [&](World& w) { saveBest(w); w.system<GhostChoice>().set(timedRunOf(2, 4)); w.store().writeInt(SavedKeys::Ghosts, 0); }, -1},
        {"a runner the timed mode does not have", [](World& w) { w.system<GhostChoice>().set(timedRunOf(2, 6)); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int asked = -1;
        GhostMakerScope maker([&](const RunRecord& r, std::string&) {
            asked = r.runner;
            return std::make_unique<StandInGhost>([](std::uint32_t) { return GhostPose{}; }, 1, 1);
        });
        ShippedTimedRun run(2, 0, "", c.before);
        run.world.runFrames(2);
        ASSERT_NE(run.ghostRunner(), nullptr);
        EXPECT_EQ(run.ghost() != nullptr, c.runner >= 0);
        EXPECT_EQ(asked, c.runner);
        if (c.runner >= 0) {
            EXPECT_EQ(run.ghostRunner()->run()->runner, c.runner);
            EXPECT_EQ(run.ghostRunner()->run()->mode, RunRecord::Mode::timed);
        }
    }
}

// The complete dialog shows the gap to the ghost's time, and "New best!" only when the win was
// kept as the level's best timed run.
TEST(TimedGhost, AWinShowsTheGapOnTheCompleteDialogAndNewBestOnlyWhenItIsTheBest) {
    static constexpr std::uint32_t kGhostFrames = 900;
    GhostMakerScope maker([](const RunRecord&, std::string&) {
        return std::make_unique<StandInGhost>([](std::uint32_t) { return GhostPose{}; }, kGhostFrames, kGhostFrames);
    });
    const struct {
        const char* what;
        std::uint32_t savedBest;  // frames of a best run saved before, 0: none
        bool newBest;
    } cases[] = {{"the level's first win", 0, true}, {"slower than the saved best", 60, false}, {"faster than the saved best", 30'000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShippedTimedRun run(0, 0, kPlainLevel, [&](World& w) {
            w.system<GhostChoice>().set(timedRunOf(0, 0, kGhostFrames));
            if (c.savedBest) {
                ASSERT_TRUE(BestRuns::keepIfBetter(w.store(), timedRunOf(0, 2, c.savedBest)));
            }
        });
        run.run();
        ASSERT_TRUE(run.gsh().completeScreen->activeSelf());
        GhostRunner& ghost = *run.ghostRunner();
        ASSERT_NE(ghost.panelGap.get(), nullptr);
        ASSERT_NE(ghost.newBest.get(), nullptr);
        const RunRecord* live = RunRecorder::kept();
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(ghost.panelGap->text, GhostRunner::gapText(true, live->raceFrames, kGhostFrames));
        EXPECT_FALSE(ghost.panelGap->text.empty());
        EXPECT_TRUE(ghost.panelGap->object().activeInHierarchy());
        EXPECT_EQ(ghost.newBest->activeSelf(), c.newBest);
    }
}

// A timed run played, kept as the level's best, then played again with its replay as the ghost:
// the ghost runs the recorded runner's line frame for frame, and the second run goes exactly as
// it does without a ghost.
TEST(TimedGhost, ARecordedTimedRunRacedAgainRunsItsOwnLineAndChangesNothing) {
    constexpr int kCharacter = 2;
    // The recorded run lets go half-way and holds on again, so its line is not the live one's.
    const std::string recordedScript = "120 click Canvas/Objective/Go\n125 touch down\n400 touch up\n460 touch down\n";
    std::vector<glm::vec3> recorded;  // the runner from Go on, a frame each
    std::optional<RunRecord> run;
    {
        ShippedTimedRun first(0, kCharacter, recordedScript);
        first.run([&] {
            if (first.startFrame >= 0) recorded.push_back(first.runner().transform().position());
        });
        ASSERT_NE(RunRecorder::kept(), nullptr);
        run = *RunRecorder::kept();
        ASSERT_TRUE(run->won);
        RunRecord saved;
        ASSERT_TRUE(BestRuns::read(first.world.store(), RunRecord::Mode::timed, 0, saved)) << "a first win is kept";
        EXPECT_EQ(saved, *run);
    }

    ShippedTimedRun plain(0, kCharacter, kPlainLevel);
    const TimedOutcome without = outcomeOf(plain);

    GhostMakerScope maker([](const RunRecord& r, std::string& why) -> std::unique_ptr<GhostSource> {
        return ReplayGhost::make(r, "", why);
    });
    ShippedTimedRun second(0, kCharacter, kPlainLevel, [&](World& w) { ASSERT_TRUE(BestRuns::keepIfBetter(w.store(), *run)); });
    int followed = 0;
    const TimedOutcome with = outcomeOf(second, [&] {
        ASSERT_NE(second.ghost(), nullptr) << "the ghost of the level's best timed run";
        if (second.startFrame < 0) {
            EXPECT_FALSE(second.ghost()->activeSelf());
            return;
        }
        const std::size_t k = std::size_t(second.frames - second.startFrame);
        if (k < recorded.size() && second.ghost()->activeSelf()) {
            EXPECT_LT(glm::distance(lineOf(*second.ghost()), recorded[k]), 1e-3f) << "frame " << k << " after Go";
            ++followed;
        }
    });
    EXPECT_GT(followed, 300);
    expectSameRun(with, without);
    EXPECT_NE(with.raceFrames, run->raceFrames) << "the two runs are not the same run";
    EXPECT_EQ(second.ghostRunner()->panelGap->text, GhostRunner::gapText(true, with.raceFrames, run->raceFrames));
}
