// Whole races of the shipped race scene, played headless by the race driver: a careful player
// wins and is paid, one who holds all the way or never touches loses, with the panels to match.
// (The balance run's proof races every level with several seeds; these look at the panels.)
#include "app/Game.hpp"
#include "app/RaceDriver.hpp"
#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "engine/motion/Animator.hpp"
#include "engine/motion/PathFollower.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GamePlay.hpp"
#include "tests/support/RunProcess.hpp"
#include "tests/support/Sanitized.hpp"
#include "tests/support/ShippedScenes.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

using namespace ts;
using namespace ts::test;

namespace {

struct RaceResult {
    bool finished = false;
    int winValue = 0;
    bool completePanel = false;
    bool failPanel = false;
    int coins = 0;
    int frames = 0;
};

RaceResult race(int level, int character, RaceDriver::Style style, std::uint64_t seed) {
    Game::registerTypes();
    // Each race starts from a new process's race state; the singletons of the last race's world
    // read as not set already (they are handles).
    World world;
    world.random().setSeed(seed);
    std::ostringstream err;
    EXPECT_TRUE(Game::registerScenes(world, err)) << err.str();
    world.store().writeInt(SavedKeys::SelectedLevel, level);
    world.store().writeInt(SavedKeys::TotalLevelsUnlocked, level);  // open, as after winning the ones before
    world.store().writeInt(SavedKeys::currentSelectedPlayer, character);
    std::vector<std::string> errors;
    EXPECT_TRUE(world.scenes().loadNow(kRaceScene, &errors)) << (errors.empty() ? "" : errors.front());
    RaceDriver driver(world, style);
    world.setInputSource(&driver);
    RaceResult r;
    for (; r.frames < kMaxFrames; ++r.frames) {
        world.runFrame();
        GamePlay* game = GamePlay::instance.get();
        if (!game) break;
        // Past the end and the panel's wait.
        if (game->isGameFinished && (game->levelCompletePanel->activeSelf() || game->levelFailPanel->activeSelf())) break;
    }
    if (GamePlay* game = GamePlay::instance.get()) {
        r.finished = game->isGameFinished;
        r.completePanel = game->levelCompletePanel->activeSelf();
        r.failPanel = game->levelFailPanel->activeSelf();
    }
    r.winValue = GameConstant::playerWinValue;
    r.coins = world.store().readInt(SavedKeys::TotalCoinsEarned, 0);
    return r;
}

// The shipped race scene in `world`, from a new process's race state, with `level` selected.
bool loadShippedRace(World& world, int level) {
    Game::registerTypes();
    std::ostringstream err;
    if (!Game::registerScenes(world, err)) return false;
    world.store().writeInt(SavedKeys::SelectedLevel, level);
    world.store().writeInt(SavedKeys::TotalLevelsUnlocked, level);  // open, as after winning the ones before
    return world.scenes().loadNow(kRaceScene);
}

int shippedLevels() {
    Game::registerTypes();
    World world;
    std::ostringstream err;
    Game::registerScenes(world, err);
    world.scenes().loadNow(kRaceScene);
    return GamePlay::instance ? int(GamePlay::instance->levels.size()) : 0;
}

} // namespace

// A careful race of a later level may be lost to the AI racer (the balance run's curve); its
// panel and pay follow the result, and the first level is always won.
TEST(RaceRun, TheFirstLevelOfEachEnvironmentIsWonCarefullyAndLostOtherwise) {
    const int levels = shippedLevels();
    ASSERT_EQ(levels, 40);
    for (int level : {0, 10, 20, 30}) {
        SCOPED_TRACE("level " + std::to_string(level));
        RaceResult careful = race(level, level % 6, RaceDriver::Style::Careful, 11);
        const bool won = careful.winValue == 1;
        EXPECT_TRUE(careful.finished);
        EXPECT_TRUE(won || level > 0);
        EXPECT_EQ(careful.completePanel, won);
        EXPECT_EQ(careful.failPanel, !won);
        EXPECT_EQ(careful.coins > 0, won);

        RaceResult careless = race(level, 0, RaceDriver::Style::Careless, 11);
        EXPECT_TRUE(careless.finished);
        EXPECT_EQ(careless.winValue, 2);
        EXPECT_TRUE(careless.failPanel);
        EXPECT_FALSE(careless.completePanel);

        RaceResult idle = race(level, 0, RaceDriver::Style::Idle, 11);
        EXPECT_EQ(idle.winValue, 2);  // the AI racer reaches the line
        EXPECT_TRUE(idle.failPanel);
    }
}

// The balloon scenes: the landing balloon's figures walk to the start when the level shows; the
// take-off balloon shows with the end panel, its winner's figure walks to it and it rises.
TEST(RaceRun, TheBalloonScenesFollowTheRace) {
    World world;
    ASSERT_TRUE(loadShippedRace(world, 0));
    RaceDriver driver(world, RaceDriver::Style::Careful);
    world.setInputSource(&driver);
    world.runFrames(6 * 60);
    SceneObject* pilot = world.find("Levels/Level0/LandingScene/Pilot");
    SceneObject* point = world.find("Levels/Level0/LandingScene/PilotPoint");
    ASSERT_TRUE(pilot && point);
    EXPECT_LT(glm::distance(pilot->transform().position(), point->transform().position()), 0.2f);

    EXPECT_EQ(world.find("Levels/Level0/TakeOffScene"), nullptr);  // not before the result
    for (int i = 0; i < kMaxFrames && !driver.resultShown(); ++i) world.runFrame();
    ASSERT_TRUE(driver.resultShown());
    ASSERT_NE(world.find("Levels/Level0/TakeOffScene"), nullptr);
    world.runFrames(6 * 60);
    SceneObject* balloon = world.find("Levels/Level0/TakeOffScene/Balloon");
    ASSERT_NE(balloon, nullptr);
    EXPECT_NE(world.find("Levels/Level0/TakeOffScene/Winner0"), nullptr);  // the player won
    EXPECT_EQ(world.find("Levels/Level0/TakeOffScene/Winner1"), nullptr);
    EXPECT_TRUE(balloon->getComponent<Animator>()->enabled());
}

// The AI racer of the first shipped levels waits in front of a marker while a hurdle is inside
// a holder zone (whether it meets one there is the sweepers' phase as it comes: over a few
// levels it does), runs on once it has left, and reaches the line unhurt.
TEST(RaceRun, TheAiRacerWaitsAtMarkersWhileAHurdleIsInItsZone) {
    int waitsAtMarkers = 0;
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        World world;
        ASSERT_TRUE(loadShippedRace(world, level));
        RaceDriver driver(world, RaceDriver::Style::Idle);
        world.setInputSource(&driver);
        world.runFrames(2);  // the level shows on the first frame
        std::vector<SceneObject*> markers = world.findAllWithTag("Temp");
        ASSERT_FALSE(markers.empty());
        bool wasWaiting = false;
        for (int i = 0; i < kMaxFrames && !driver.resultShown(); ++i) {
            world.runFrame();
            GamePlay* game = GamePlay::instance.get();
            if (!game || !game->isGameStarted || game->isGameFinished) continue;
            SceneObject* ai = game->aiPlayer[std::size_t(game->aiPlayerObj)].get();
            auto* follower = ai->getComponent<PathFollower>();
            bool nearMarker = false;
            for (SceneObject* m : markers) {
                const glm::vec3 to = m->transform().position() - ai->transform().position();
                const float ahead = glm::dot(glm::vec3(to.x, 0.f, to.z), glm::normalize(ai->transform().forward()));
                nearMarker = nearMarker || (ahead > 0.f && ahead < 4.5f && glm::length(to) < 6.f);
            }
            const bool waiting = follower->isPaused() && nearMarker && GameConstant::holderValue == 1;
            if (waiting && !wasWaiting) ++waitsAtMarkers;
            wasWaiting = waiting;
        }
        EXPECT_TRUE(driver.resultShown());
        EXPECT_EQ(GameConstant::playerWinValue, 2);  // the AI racer got there
    }
    EXPECT_GE(waitsAtMarkers, 1);
}

// A driver with a manner plays as a person: it taps the start control its start delay after
// the control shows, and each change of its mind reaches the screen a reaction time later,
// 150 to 300 ms (9 to 18 frames) for the first touch after the start.
TEST(RaceRun, ADriverWithAMannerTapsLateAndReactsLate) {
    for (const int delay : {0, 45, 200}) {
        SCOPED_TRACE("start delay " + std::to_string(delay));
        World world;
        ASSERT_TRUE(loadShippedRace(world, 0));
        RaceDriver::Manner manner;
        manner.startDelayFrames = delay;
        manner.reactionMin = 0.15f;
        manner.reactionMax = 0.3f;
        manner.seed = 5;
        RaceDriver driver(world, RaceDriver::Style::Careless, manner);
        world.setInputSource(&driver);
        int shown = -1, started = -1, touched = -1;
        for (int f = 0; f < 900 && touched < 0; ++f) {
            world.runFrame();
            GamePlay* game = GamePlay::instance.get();
            ASSERT_NE(game, nullptr);
            if (shown < 0 && game->countDownNumbers[4]->activeInHierarchy()) shown = f;
            if (started < 0 && game->isGameStarted) started = f;
            if (touched < 0 && world.input().touching()) touched = f;
        }
        ASSERT_GE(shown, 0);
        EXPECT_EQ(started - shown, delay + 1);  // the tap is sampled on the next frame
        EXPECT_GE(touched - started, 9);
        EXPECT_LE(touched - started, 19);
    }
}

namespace {

// A race's result and its frames from the start to the result.
struct Ending {
    bool found = false;
    bool won = false;
    int frames = -1;
};

// The careful race of `seed` on `level` (1-based) as the balance run reports it: one seed's row
// of `sim --csv`, whose careful columns are then that one race.
Ending simRace(int level, int seed) {
    auto r = runGame(
        {"sim", "--level", std::to_string(level), "--runs", "1", "--seed", std::to_string(seed), "--csv", "--jobs", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string header, row;
    std::getline(lines, header);
    std::getline(lines, row);
    auto cells = [](const std::string& line) {
        std::vector<std::string> out;
        std::istringstream in(line);
        for (std::string cell; std::getline(in, cell, ',');) out.push_back(cell);
        return out;
    };
    const std::vector<std::string> names = cells(header), values = cells(row);
    Ending e;
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
        if (names[i] == "careful_win_rate") e.won = std::stod(values[i]) == 1.0, e.found = true;
        if (names[i] == "careful_race_s") e.frames = int(std::lround(std::stod(values[i]) * 60.0));
    }
    EXPECT_TRUE(e.found && e.frames > 0) << r.out;
    return e;
}

// The game's driven run of `args`, headless, from the line it ends with.
Ending drivenRace(const std::vector<std::string>& args, std::string& printed) {
    TempDir data;
    // Bounded, should the run not end with its race.
    std::vector<std::string> all = {"--headless", "--data-dir", data.path(), "--frames", "20000"};
    all.insert(all.end(), args.begin(), args.end());
    auto r = runGame(all);
    printed = r.out + r.err;
    EXPECT_EQ(r.exitCode, 0) << printed;
    std::smatch m;
    Ending e;
    const std::regex ending("tapstride: race (won|lost) after [0-9]+ frames \\(([0-9]+) from the start to the result\\)");
    if (std::regex_search(r.out, m, ending)) {
        e.found = true;
        e.won = m[1] == "won";
        e.frames = std::stoi(m[2]);
    }
    return e;
}

} // namespace

// `--drive careful --seed N` plays the very race the balance run plays for seed N: the same start
// moment, AI racer and stops, so its result and length match. Level 25's seeds start in turns of
// its hurdles far apart, so a driven run with its start moment of its own ends otherwise.
TEST(RaceRun, ADrivenRunIsTheBalanceRaceOfItsSeed) {
    const struct {
        int level, seed;
        bool namesTheRace;  // --start-scene Race, or none (a driven run starts there)
    } cases[] = {{25, 2, false}, {25, 3, true}, {25, 4, true}, {25, 5, false}, {1, 1, true}, {12, 7, false}, {3, 0, false}};
    for (const auto& c : cases) {
        // The sanitizer build races one of them: each case is six whole races there.
        if (kSanitized && c.level != 12) continue;
        SCOPED_TRACE("level " + std::to_string(c.level) + ", seed " + std::to_string(c.seed));
        const Ending sim = simRace(c.level, c.seed);
        std::vector<std::string> args = {"--drive", "careful", "--seed", std::to_string(c.seed), "--level",
                                         std::to_string(c.level)};
        if (c.namesTheRace) args.insert(args.end(), {"--start-scene", "Race"});
        std::string printed;
        const Ending driven = drivenRace(args, printed);
        ASSERT_TRUE(driven.found) << printed;
        EXPECT_EQ(driven.won, sim.won) << printed;
        EXPECT_EQ(driven.frames, sim.frames) << printed;
    }
}

// The race driver plays only the race: a driven run that starts anywhere else could never end
// with a result, so it is refused before its first frame; without --start-scene it starts in
// the race. (--frames bounds the runs, should one not be refused.)
TEST(RaceRun, ADrivenRunStartsOnlyInTheRace) {
    const struct {
        std::vector<std::string> start;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"--start-scene", "Demo"}, 2, "--drive idle: the race driver plays the race, and scene \"Demo\" has none"},
        {{"--start-scene", "0"}, 2, "scene \"Splash\" has none"},
        {{"--start-scene", "MenuScene"}, 2, "scene \"MenuScene\" has none"},
        {{"--start-scene", "scenes/Demo.json"}, 2, "scene \"scenes/Demo.json\" has none"},
        {{}, 0, "tapstride: race lost after"},
        {{"--start-scene", "Race"}, 0, "tapstride: race lost after"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.empty() ? "no --start-scene" : c.start.back());
        TempDir data;
        std::vector<std::string> args = {"--headless", "--data-dir", data.path(), "--drive", "idle", "--frames", "20000"};
        args.insert(args.end(), c.start.begin(), c.start.end());
        auto r = runGame(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
        if (c.exitCode != 0) {
            EXPECT_EQ(r.out.find("ran "), std::string::npos) << "no frame runs: " << r.out;
        }
    }
}
