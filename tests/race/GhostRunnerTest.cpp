// The race's ghost on the shipped race scene, with a stand-in for the played-back run: which run
// it races, that it follows the run's poses from the start tap (held while paused, left where
// the run ended), that it is nothing but meshes and animators that nothing touches, that the
// player's race runs frame for frame as it does without it, and the gap at the line.
#include "race/GhostRunner.hpp"
#include "app/Game.hpp"
#include "app/RaceDriver.hpp"
#include "core/BestRuns.hpp"
#include "core/GameConstant.hpp"
#include "core/GhostChoice.hpp"
#include "core/SavedKeys.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "engine/motion/Animator.hpp"
#include "engine/physics/CollisionWorld.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GamePlay.hpp"
#include "tests/support/GhostLine.hpp"
#include "tests/support/ShippedScenes.hpp"
#include "tests/support/StandInGhost.hpp"
#include "tests/support/WonRun.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

using namespace ts;
using namespace ts::test;

namespace {

// A friend's run of `level` raced with `runner`, as the ghost's choice reads it.
RunRecord runOf(int level, int runner, std::uint32_t raceFrames = 600, RunRecord::Mode mode = RunRecord::Mode::race) {
    return wonRun(mode, level, runner, raceFrames, 300);
}

// The shipped race of `level` with `character`, driven by the race driver of `seed`. `before`
// sets the world up (the store, a friend's run) before the scene loads.
struct ShippedRace {
    World world;
    std::unique_ptr<RaceDriver> driver;
    int character;
    int startFrame = -1;  // of the run below, the frame in which the race started
    int frames = 0;

    ShippedRace(int level, int character_, RaceDriver::Style style, std::uint64_t seed,
                const std::function<void(World&)>& before = {})
        : character(character_) {
        Game::registerTypes();
        world.random().setSeed(seed);
        std::ostringstream err;
        EXPECT_TRUE(Game::registerScenes(world, err)) << err.str();
        world.store().writeInt(SavedKeys::SelectedLevel, level);
        world.store().writeInt(SavedKeys::TotalLevelsUnlocked, level);
        world.store().writeInt(SavedKeys::currentSelectedPlayer, character);
        if (before) before(world);
        std::vector<std::string> errors;
        EXPECT_TRUE(world.scenes().loadNow(kRaceScene, &errors)) << (errors.empty() ? "" : errors.front());
        driver = std::make_unique<RaceDriver>(world, style, RaceDriver::forSeed(seed));
        world.setInputSource(driver.get());
    }
    GamePlay& game() { return *GamePlay::instance; }
    GhostRunner* ghostRunner() { return GhostRunner::instance.get(); }
    SceneObject* ghost() { return ghostRunner() ? ghostRunner()->ghost() : nullptr; }
    SceneObject& runner() { return *game().player[std::size_t(character)]; }
    SceneObject& rival() { return *game().aiPlayer[std::size_t(game().aiPlayerObj)]; }

    // To the end panel (or the limit); `each` after every frame.
    void run(const std::function<void()>& each = {}) {
        for (; frames < kMaxFrames; ++frames) {
            world.runFrame();
            driver->frameRan();
            if (startFrame < 0 && game().isGameStarted) startFrame = frames;
            if (each) each();
            if (game().isGameFinished && (game().levelCompletePanel->activeSelf() || game().levelFailPanel->activeSelf())) break;
        }
    }
};

struct RaceOutcome {
    int winValue = 0;
    int raceFrames = 0;
    int frames = 0;
    glm::vec3 runner{0.f}, rival{0.f};
    std::vector<glm::vec3> path;  // the player's runner after each frame of the run
};

RaceOutcome outcomeOf(ShippedRace& race) {
    RaceOutcome o;
    race.run([&] { o.path.push_back(race.runner().transform().position()); });
    o.winValue = GameConstant::playerWinValue;
    o.raceFrames = race.driver->raceFrames();
    o.frames = race.frames;
    o.runner = race.runner().transform().position();
    o.rival = race.rival().transform().position();
    return o;
}

void expectSameRace(const RaceOutcome& with, const RaceOutcome& without) {
    EXPECT_EQ(with.winValue, without.winValue);
    EXPECT_EQ(with.raceFrames, without.raceFrames);
    EXPECT_EQ(with.frames, without.frames);
    EXPECT_EQ(with.runner, without.runner);
    EXPECT_EQ(with.rival, without.rival);
    EXPECT_EQ(with.path, without.path) << "the player's runner went another way";
}

// Every component of the ghost, below its root too.
std::vector<Component*> componentsOf(SceneObject& root) {
    std::vector<Component*> all;
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        for (const auto& c : o.components()) all.push_back(c.get());
        for (std::size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i));
    };
    walk(root);
    return all;
}

// The player's runner as the first race ran it, pose by pose from its start tap: a ghost of
// that race runs where the player ran.
std::vector<GhostPose> posesOf(ShippedRace& race) {
    std::vector<GhostPose> poses;
    race.run([&] {
        if (race.startFrame < 0) return;
        const Animator* a = race.runner().getComponentInChildren<Animator>();
        poses.push_back({race.runner().transform().position(), race.runner().transform().rotation(), a && a->getBool("canRun")});
    });
    return poses;
}

}  // namespace

TEST(GhostRunner, TheGhostFollowsTheRunsPosesFromTheStartTapAndChangesNothingOfTheRace) {
    constexpr int kLevel = 0, kCharacter = 2;
    constexpr std::uint64_t kSeed = 11;
    ShippedRace first(kLevel, kCharacter, RaceDriver::Style::Careful, kSeed);
    const std::vector<GhostPose> poses = posesOf(first);
    ASSERT_GT(poses.size(), 100u);
    ASSERT_EQ(GameConstant::playerWinValue, 1);

    ShippedRace plain(kLevel, kCharacter, RaceDriver::Style::Careful, kSeed);
    const RaceOutcome without = outcomeOf(plain);

    StandInGhost* source = nullptr;
    GhostMakerScope maker([&](const RunRecord&, std::string&) {
        auto s = std::make_unique<StandInGhost>(poses, std::uint32_t(poses.size()));
        source = s.get();
        return s;
    });
    ShippedRace race(kLevel, kCharacter, RaceDriver::Style::Careful, kSeed,
                     [&](World& w) { w.system<GhostChoice>().set(runOf(kLevel, kCharacter)); });
    RaceOutcome with;
    int checked = 0;
    race.run([&] {
        with.path.push_back(race.runner().transform().position());
        ASSERT_NE(race.ghost(), nullptr);
        ASSERT_NE(source, nullptr);
        // Steps only from the start tap, one a frame, none past the run's end.
        const int steps = race.startFrame < 0 ? 0 : race.frames - race.startFrame + 1;
        EXPECT_EQ(int(source->stepsGiven()), std::min(steps, int(poses.size()) - 1)) << "frame " << race.frames;
        GhostPose want;
        source->pose(want);
        EXPECT_LT(glm::distance(lineOf(*race.ghost()), want.position), 1e-4f);
        // The ghost's frame k after the tap is the player's frame k of the first race: beside
        // the runner, a frame ahead at most.
        if (race.startFrame >= 0 && !race.game().isGameFinished) {
            EXPECT_LT(glm::distance(lineOf(*race.ghost()), race.runner().transform().position()), 0.2f);
            ++checked;
        }
    });
    EXPECT_GT(checked, 100);
    with.winValue = GameConstant::playerWinValue;
    with.raceFrames = race.driver->raceFrames();
    with.frames = race.frames;
    with.runner = race.runner().transform().position();
    with.rival = race.rival().transform().position();
    expectSameRace(with, without);
    // The run raced to its end, and the ghost stays where it ended.
    EXPECT_TRUE(source->finished());
    EXPECT_LT(glm::distance(lineOf(*race.ghost()), poses.back().position), 1e-4f);
}

TEST(GhostRunner, TheGhostIsOnlyMeshesAndAnimatorsTranslucentAndUntouchable) {
    GhostMakerScope maker([](const RunRecord&, std::string&) {
        return std::make_unique<StandInGhost>([](std::uint32_t) { return GhostPose{{0.f, 0.f, -4.f}, {}, true}; }, 10, 10);
    });
    ShippedRace plain(0, 1, RaceDriver::Style::Idle, 3);
    plain.world.runFrames(3);
    const std::size_t colliders = plain.world.system<CollisionWorld>().colliderCount();

    ShippedRace race(0, 1, RaceDriver::Style::Idle, 3, [](World& w) { w.system<GhostChoice>().set(runOf(0, 4)); });
    race.world.runFrames(3);
    SceneObject* ghost = race.ghost();
    ASSERT_NE(ghost, nullptr);
    EXPECT_NE(ghost->tag(), "Player");
    EXPECT_EQ(race.world.system<CollisionWorld>().colliderCount(), colliders) << "the ghost brought a collider";
    int meshes = 0, animators = 0;
    for (Component* c : componentsOf(*ghost)) {
        if (auto* r = dynamic_cast<MeshRenderer*>(c)) {
            ++meshes;
            EXPECT_LT(r->opacity, 1.f);
            EXPECT_GT(r->opacity, 0.f);
            EXPECT_FALSE(r->castShadow);
        } else if (dynamic_cast<Animator*>(c)) {
            ++animators;
        } else {
            ADD_FAILURE() << "the ghost has a component of type " << (c->typeInfo() ? c->typeInfo()->name : "?");
        }
    }
    EXPECT_GT(meshes, 0);
    EXPECT_GT(animators, 0);
    // The recorded runner's model (character 4), tinted: not the colour of the runner it copies.
    const MeshRenderer* original = race.game().player[4]->getComponentInChildren<MeshRenderer>(true);
    const MeshRenderer* copy = ghost->getComponentInChildren<MeshRenderer>(true);
    ASSERT_TRUE(original && copy);
    EXPECT_EQ(copy->mesh, original->mesh);
    EXPECT_NE(copy->color, original->color);
    // Its animator runs while the pose says so.
    EXPECT_TRUE(ghost->getComponentInChildren<Animator>(true)->getBool("canRun"));
}

// A ghost held on the swinging and spinning hurdles all race long: they pass through it, and
// the race (the player's and the other racer's) runs as it does without a ghost.
TEST(GhostRunner, HurdlesPassThroughTheGhostAndNobodyFailsOrCollidesWithIt) {
    constexpr int kLevel = 1, kCharacter = 0;
    constexpr std::uint64_t kSeed = 5;
    for (RaceDriver::Style style : {RaceDriver::Style::Careful, RaceDriver::Style::Careless}) {
        SCOPED_TRACE(style == RaceDriver::Style::Careful ? "careful" : "careless");
        ShippedRace plain(kLevel, kCharacter, style, kSeed);
        const RaceOutcome without = outcomeOf(plain);

        World* live = nullptr;
        std::uint32_t onHurdle = 0;
        GhostMakerScope maker([&](const RunRecord&, std::string&) {
            return std::make_unique<StandInGhost>(
                [&](std::uint32_t) {
                    // The hurdle nearest the player's runner, wherever it swings now.
                    GhostPose p;
                    const glm::vec3 runner = GamePlay::instance->player[std::size_t(kCharacter)]->transform().position();
                    float best = 1e30f;
                    for (SceneObject* h : live->findAllWithTag("Hurdle")) {
                        const glm::vec3 at = h->transform().position();
                        if (glm::distance(at, runner) < best) {
                            best = glm::distance(at, runner);
                            p.position = at;
                        }
                    }
                    ++onHurdle;
                    return p;
                },
                kMaxFrames, 600);
        });
        ShippedRace race(kLevel, kCharacter, style, kSeed, [&](World& w) {
            live = &w;
            w.system<GhostChoice>().set(runOf(kLevel, 3));
        });
        const RaceOutcome with = outcomeOf(race);
        ASSERT_NE(race.ghost(), nullptr);
        EXPECT_GT(onHurdle, 100u);
        expectSameRace(with, without);
    }
}

TEST(GhostRunner, APausedRaceHoldsTheGhostAndTheCountDownHoldsItAtTheStartTap) {
    StandInGhost* source = nullptr;
    GhostMakerScope maker([&](const RunRecord&, std::string&) {
        auto s = std::make_unique<StandInGhost>([](std::uint32_t k) { return GhostPose{{0.f, 0.f, -0.1f * float(k)}, {}, k > 0}; },
                                                100, 100);
        source = s.get();
        return s;
    });
    ShippedRace race(0, 0, RaceDriver::Style::Idle, 3, [](World& w) { w.system<GhostChoice>().set(runOf(0, 0)); });
    race.world.runFrames(200);  // the count-down: the idle driver never taps
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->stepsGiven(), 0u);
    EXPECT_LT(glm::length(lineOf(*race.ghost())), 1e-4f);
    EXPECT_FALSE(race.ghost()->getComponentInChildren<Animator>(true)->getBool("canRun"));
    race.game().PlayButton();
    race.world.runFrames(10);
    EXPECT_EQ(source->stepsGiven(), 10u);
    EXPECT_TRUE(race.ghost()->getComponentInChildren<Animator>(true)->getBool("canRun"));
    race.game().PauseButton();
    race.world.runFrames(30);
    EXPECT_EQ(source->stepsGiven(), 10u);
    EXPECT_NEAR(lineOf(*race.ghost()).z, -1.f, 1e-4f);
    race.game().ResumeButton();
    race.world.runFrames(200);
    // Past its end: no more steps, the ghost still where the run ended, its run animation off.
    EXPECT_EQ(source->stepsGiven(), 100u);
    EXPECT_NEAR(lineOf(*race.ghost()).z, -10.f, 1e-4f);
    EXPECT_FALSE(race.ghost()->getComponentInChildren<Animator>(true)->getBool("canRun"));
}

TEST(GhostRunner, TheRaceTakesAFriendsRunOfItsLevelElseItsOwnBestAndNoneWhenOff) {
    const RunRecord best = runOf(2, 1, 700);
    struct Case {
        const char* what;
        bool haveMaker;
        std::function<void(World&)> before;
        int runner;  // of the run the ghost races, -1: no ghost
    };
    auto saveBest = [best](World& w) { ASSERT_TRUE(BestRuns::keepIfBetter(w.store(), best)); };
    const Case cases[] = {
        {"no run at all", true, {}, -1},
        {"the level's best run", true, saveBest, 1},
        {"a friend's run of the level over the best", true,
         [&](World& w) { saveBest(w); w.system<GhostChoice>().set(runOf(2, 5)); }, 5},
        {"a friend's run of another level: the best", true,
         [&](World& w) { saveBest(w); w.system<GhostChoice>().set(runOf(3, 5)); }, 1},
        {"a friend's timed run of the level: the best", true,
         [&](World& w) { saveBest(w); w.system<GhostChoice>().set(runOf(2, 5, 600, RunRecord::Mode::timed)); }, 1},
        {"ghosts switched off", true,
         [&](World& w) { saveBest(w); w.system<GhostChoice>().set(runOf(2, 5)); w.store().writeInt(SavedKeys::Ghosts, 0); }, -1},
        {"a runner the race does not have", true, [](World& w) { w.system<GhostChoice>().set(runOf(2, 6)); }, -1},
        {"no way to play a run back", false, saveBest, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int asked = -1;
        GhostMakerScope maker(c.haveMaker ? GhostRunner::Maker([&](const RunRecord& r, std::string&) {
            asked = r.runner;
            return std::make_unique<StandInGhost>([](std::uint32_t) { return GhostPose{}; }, 1, 1);
        })
                                          : GhostRunner::Maker());
        ShippedRace race(2, 0, RaceDriver::Style::Idle, 3, c.before);
        race.world.runFrames(2);
        ASSERT_NE(race.ghostRunner(), nullptr);
        EXPECT_EQ(race.ghost() != nullptr, c.runner >= 0);
        EXPECT_EQ(asked, c.haveMaker ? c.runner : -1);
        if (c.runner >= 0) {
            EXPECT_EQ(race.ghostRunner()->run()->runner, c.runner);
        }
    }
    // A run the maker refuses races no ghost, and the race goes on.
    GhostMakerScope refusing([](const RunRecord&, std::string& why) {
        why = "the level has changed";
        return std::unique_ptr<GhostSource>();
    });
    ShippedRace race(2, 0, RaceDriver::Style::Idle, 3, saveBest);
    race.world.runFrames(2);
    EXPECT_EQ(race.ghost(), nullptr);
    EXPECT_EQ(race.ghostRunner()->run(), nullptr);
}

TEST(GhostGap, ItsTextIsTheFramesAgainstTheGhostsInHundredthsOfASecond) {
    struct Case {
        bool won;
        std::uint32_t live, ghost;
        const char* text;
    };
    const Case cases[] = {
        {true, 575, 600, "\xE2\x88\x92"
                         "0.42 s"},  // 25 frames faster: a minus sign, U+2212
        {true, 600, 575, "+0.42 s"},
        {true, 660, 600, "+1.00 s"},
        {true, 600, 600, "0.00 s"},
        {true, 601, 600, "+0.02 s"},  // one frame, 0.0167 s
        {true, 0, 36'000, "\xE2\x88\x92"
                          "600.00 s"},
        {true, 1230, 600, "+10.50 s"},
        {false, 500, 600, ""},  // a loss has no gap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.live) + " against " + std::to_string(c.ghost));
        EXPECT_EQ(GhostRunner::gapText(c.won, c.live, c.ghost), c.text);
    }
}

// A won race against a ghost shows the gap at the line for a few seconds and on the complete
// panel; a lost one shows none; "New best!" when the win was kept as the best run (the first win).
TEST(GhostGap, AWinShowsTheGapAtTheLineAndOnTheCompletePanelALossShowsNone) {
    static constexpr std::uint32_t kGhostFrames = 900;
    GhostMakerScope maker([](const RunRecord&, std::string&) {
        return std::make_unique<StandInGhost>([](std::uint32_t) { return GhostPose{}; }, kGhostFrames, kGhostFrames);
    });
    for (RaceDriver::Style style : {RaceDriver::Style::Careful, RaceDriver::Style::Careless}) {
        const bool careful = style == RaceDriver::Style::Careful;
        SCOPED_TRACE(careful ? "a win" : "a loss");
        ShippedRace race(0, 0, style, 11, [](World& w) { w.system<GhostChoice>().set(runOf(0, 0, kGhostFrames)); });
        TextLabel* line = race.ghostRunner() ? race.ghostRunner()->lineGap.get() : nullptr;
        ASSERT_NE(line, nullptr);
        int lineShown = 0, lineShownAfterPanel = 0;
        race.run([&] {
            lineShown += line->object().activeInHierarchy();
            lineShownAfterPanel += line->object().activeInHierarchy() && race.game().levelCompletePanel->activeSelf();
        });
        EXPECT_EQ(GameConstant::playerWinValue, careful ? 1 : 2);
        TextLabel* panel = race.ghostRunner()->panelGap.get();
        if (!careful) {
            EXPECT_EQ(lineShown, 0);
            EXPECT_FALSE(panel->object().activeSelf());
            continue;
        }
        const std::string want = GhostRunner::gapText(true, std::uint32_t(race.driver->raceFrames()), kGhostFrames);
        EXPECT_EQ(line->text, want);
        EXPECT_EQ(panel->text, want);
        EXPECT_TRUE(panel->object().activeInHierarchy());
        EXPECT_TRUE(race.ghostRunner()->newBest->activeSelf()) << "the level's first win is its best run";
        // Shown from the line to the panel (2 s later) at least; gone after its 3 s.
        EXPECT_GE(lineShown, 120);
        race.world.runFrames(120);
        EXPECT_FALSE(line->object().activeSelf());
    }
    // The race controller passes on that a win was the new best.
    ShippedRace race(0, 0, RaceDriver::Style::Idle, 11, [](World& w) { w.system<GhostChoice>().set(runOf(0, 0, kGhostFrames)); });
    race.world.runFrames(2);
    race.ghostRunner()->raceWon(true);
    EXPECT_TRUE(race.ghostRunner()->newBest->activeSelf());
}
