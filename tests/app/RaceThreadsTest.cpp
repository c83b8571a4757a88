// Races of the shipped race scene run side by side on threads, each in a world of its own:
// frame for frame they are the races run one after another on one thread, and the races a
// balance worker process answers for the same level, seed and strategy.
#include "app/Game.hpp"
#include "app/SimCommand.hpp"
#include "core/GameConstant.hpp"
#include "engine/motion/PathFollower.hpp"
#include "engine/runtime/World.hpp"
#include "race/GamePlay.hpp"
#include "tests/support/RunProcess.hpp"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace ts;
using namespace ts::test;

namespace {

// What a race did: a digest per frame of where every runner on a path stands, with the shared
// race state, and the balance line it ends with.
struct RaceTrace {
    std::vector<std::uint64_t> frames;
    std::string line;
};

void mix(std::uint64_t& h, const void* bytes, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
}

void digestFollowers(const SceneObject& o, std::uint64_t& h) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components())
        if (dynamic_cast<const PathFollower*>(c.get())) {
            const glm::vec3 p = const_cast<SceneObject&>(o).transform().position();
            mix(h, &p, sizeof p);
        }
    for (std::size_t i = 0; i < o.childCount(); ++i) digestFollowers(*o.child(i), h);
}

RaceTrace traceRace(int level, std::uint64_t seed, const std::string& run) {
    RaceTrace t;
    t.line = runSimRace(SimOptions{}, level, seed, run, [&t](World& world) {
        std::uint64_t h = 1469598103934665603ull;
        for (const auto& root : world.roots()) digestFollowers(*root, h);
        const int state[] = {GameConstant::playerWinValue, GameConstant::playerCheckPoint, GameConstant::aiCheckPoint,
                             GameConstant::holderValue, GamePlay::instance ? int(GamePlay::instance->isGameFinished) : -1};
        mix(h, state, sizeof state);
        t.frames.push_back(h);
    });
    return t;
}

struct RaceCase {
    int level;
    std::uint64_t seed;
    const char* run;
};

// Two races that differ in all that a race keeps in its world: level, seed, strategy, winner.
const RaceCase kCases[] = {{0, 3, "careful"}, {11, 8, "careless"}};

} // namespace

TEST(RaceThreads, TwoRacesOnTwoThreadsAreTheRacesRunOneAfterAnother) {
    Game::registerTypes();
    std::vector<RaceTrace> alone;
    for (const RaceCase& c : kCases) alone.push_back(traceRace(c.level, c.seed, c.run));

    std::vector<RaceTrace> together(std::size(kCases));
    {
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < std::size(kCases); ++i)
            threads.emplace_back([&, i] { together[i] = traceRace(kCases[i].level, kCases[i].seed, kCases[i].run); });
        for (std::thread& t : threads) t.join();
    }

    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        SCOPED_TRACE(std::string("level ") + std::to_string(kCases[i].level) + ", " + kCases[i].run);
        ASSERT_GT(alone[i].frames.size(), 600u) << "a race, not a scene that did not load";
        EXPECT_EQ(together[i].line, alone[i].line);
        ASSERT_EQ(together[i].frames.size(), alone[i].frames.size());
        for (std::size_t f = 0; f < alone[i].frames.size(); ++f)
            ASSERT_EQ(together[i].frames[f], alone[i].frames[f]) << "the races part at frame " << f;
    }
    EXPECT_NE(alone[0].line.substr(alone[0].line.find(' ')), alone[1].line.substr(alone[1].line.find(' ')));
}

// A world made after another on the same thread starts with the race's shared state fresh.
TEST(RaceThreads, ASecondWorldOnTheThreadStartsFresh) {
    Game::registerTypes();
    {
        World first;
        GameConstant::playerIndex = 4;
        GameConstant::playerWinValue = 2;
        EXPECT_EQ(GameConstant::playerIndex, 4);
    }
    World second;
    EXPECT_EQ(GameConstant::playerIndex, 1);
    EXPECT_EQ(GameConstant::playerWinValue, 1);
    EXPECT_FALSE(GamePlay::instance);
}

// The same races as a balance worker process answers them: a process of its own, from scratch.
TEST(RaceThreads, RacesOnThreadsAnswerAsAWorkerProcessDoes) {
    Game::registerTypes();
    std::vector<RaceTrace> together(std::size(kCases));
    {
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < std::size(kCases); ++i)
            threads.emplace_back([&, i] { together[i] = traceRace(kCases[i].level, kCases[i].seed, kCases[i].run); });
        for (std::thread& t : threads) t.join();
    }
    std::string requests;
    for (const RaceCase& c : kCases) requests += std::to_string(c.level) + " " + std::to_string(c.seed) + " " + c.run + "\n";
    const ProcessResult worker = runProcess("/bin/sh", {"-c", "printf '" + requests + "' | \"$0\" sim --worker", TAPSTRIDE_GAME_EXE}, 300);
    ASSERT_EQ(worker.exitCode, 0) << worker.err;
    EXPECT_EQ(worker.out, together[0].line + "\n" + together[1].line + "\n");
}
