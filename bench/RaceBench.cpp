// A headless race frame of the shipped race scene while both racers run: every component,
// the collision world and the sequences.
#include "app/Game.hpp"
#include "app/RaceDriver.hpp"
#include "core/SavedKeys.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GamePlay.hpp"

#include "bench/ShippedScenes.hpp"

#include <benchmark/benchmark.h>
#include <memory>
#include <sstream>

using namespace ts;

static void BM_RaceFrameWhileBothRun(benchmark::State& state) {
    World world;
    if (!useShippedScenes(state, world, int(state.range(0)))) return;
    world.scenes().loadNow(2);
    // The careful driver keeps the player running and waiting at hurdles, as a player does.
    std::unique_ptr<RaceDriver> driver;
    auto start = [&] {
        world.scenes().loadNow(2);
        driver = std::make_unique<RaceDriver>(world, RaceDriver::Style::Careful);
        world.setInputSource(driver.get());
        for (int i = 0; i < 600 && GamePlay::instance && !GamePlay::instance->isGameStarted; ++i) world.runFrame();
        world.runFrames(30);
    };
    start();
    for (auto _ : state) {
        world.runFrame();
        if (GamePlay::instance->isGameFinished) {  // both racers must be running: race again
            state.PauseTiming();
            start();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RaceFrameWhileBothRun)->Arg(0)->Arg(2)->Arg(39)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The same frame with nobody at the controls: the start is pressed in code after the count, the
// player's character stands and the AI racer runs. Only the game's own per-frame work is timed.
static void BM_RaceFrameNoDriver(benchmark::State& state) {
    World world;
    if (!useShippedScenes(state, world, int(state.range(0)))) return;
    auto start = [&] {
        world.scenes().loadNow(2);
        world.runFrames(5 * 60 + 2);  // past the count-down
        if (GamePlay::instance) GamePlay::instance->PlayButton();
        world.runFrames(30);
    };
    start();
    for (auto _ : state) {
        world.runFrame();
        if (GamePlay::instance->isGameFinished) {
            state.PauseTiming();
            start();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RaceFrameNoDriver)->Arg(39)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
