// The race's ghost, with a stand-in for the played-back run (a second world's cost is its own
// benchmark's): what the ghost adds to a frame of the shipped race of level 1, headless and in
// the window's draw.
//
//   build/release/bench/tapstride_bench --benchmark_filter=Ghost
// BM_GhostOwnFrame times the ghost's own work of a frame (a step of its run, placing it, its
// animator); BM_GhostRaceFrame/0 and /1 a whole headless frame without and with it;
// BM_GhostDraw540x960/0 and /1 the window's draw of one frame without and with it (software GL
// as a phone stands in: taskset -c 0,1 env LP_NUM_THREADS=2 ...).
#include "app/RaceDriver.hpp"
#include "bench/ShippedScenes.hpp"
#include "core/GhostChoice.hpp"
#include "engine/motion/Animator.hpp"
#include "engine/platform/sdl/SdlPlatform.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "race/GamePlay.hpp"
#include "race/GhostRunner.hpp"
#include "tests/support/StandInGhost.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <epoxy/gl.h>
#include <memory>

using namespace ts;

namespace {

constexpr int kCharacter = 2;

// A race of level 1 under way, the careful driver playing, with a ghost a lane beside the
// player's runner when `ghost`. False (and the benchmark ended) when it cannot be set up.
struct GhostRace {
    World world;
    std::unique_ptr<RaceDriver> driver;
    test::GhostMakerScope maker{[](const RunRecord&, std::string&) {
        return std::make_unique<test::StandInGhost>(
            [](std::uint32_t) {
                const Transform& t = GamePlay::instance->player[kCharacter]->transform();
                return GhostPose{t.position() + t.rotation() * glm::vec3(-1.1f, 0.f, -1.5f), t.rotation(), true};
            },
            1'000'000, 600);
    }};

    bool begin(benchmark::State& state, bool ghost) {
        if (!useShippedScenes(state, world, 0)) return false;
        world.store().writeInt(SavedKeys::currentSelectedPlayer, kCharacter);
        if (ghost) {
            RunRecord run;
            run.runner = 4;
            run.won = true;
            run.raceFrames = 600;
            world.system<GhostChoice>().set(run);
        }
        start();
        if (ghost && !(GhostRunner::instance && GhostRunner::instance->ghost())) {
            state.SkipWithError("the race has no ghost");
            return false;
        }
        return true;
    }
    void start() {
        world.scenes().loadNow(2);
        driver = std::make_unique<RaceDriver>(world, RaceDriver::Style::Careful);
        world.setInputSource(driver.get());
        world.runFrames(7 * 60);  // the count-down, the tap and a few seconds of running
    }
    void keepRacing() {
        if (GamePlay::instance && GamePlay::instance->isGameFinished) start();
    }
};

}  // namespace

static void BM_GhostOwnFrame(benchmark::State& state) {
    GhostRace race;
    if (!race.begin(state, true)) return;
    GhostRunner& ghost = *GhostRunner::instance;
    Animator* animator = ghost.ghost()->getComponentInChildren<Animator>(true);
    for (auto _ : state) {
        ghost.onFrame();
        if (animator) animator->onFrame();
    }
}
BENCHMARK(BM_GhostOwnFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

static void BM_GhostRaceFrame(benchmark::State& state) {
    GhostRace race;
    if (!race.begin(state, state.range(0) != 0)) return;
    for (auto _ : state) {
        race.world.runFrame();
        state.PauseTiming();
        race.driver->frameRan();
        race.keepRacing();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GhostRaceFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The draw alone, of one moment of the race, again and again: what the ghost adds to it.
static void BM_GhostDraw540x960(benchmark::State& state) {
    SdlPlatform::Config config;
    config.width = 540;
    config.height = 960;
    config.vsync = false;
    std::string why;
    GhostRace race;
    auto platform = SdlPlatform::create(config, why);
    if (!platform) {
        state.SkipWithError(("no window: " + why).c_str());
        return;
    }
    platform->connect(race.world);
    race.world.setDraw([&] { platform->draw(race.world); });
    if (!race.begin(state, state.range(0) != 0)) return;
    for (int i = 0; i < 10; ++i) {
        platform->draw(race.world);
        glFinish();
    }
    for (auto _ : state) {
        platform->draw(race.world);
        glFinish();  // the rendering, not only its submission
    }
    state.counters["translucent"] = double(platform->renderer().stats().translucent);
    state.counters["draws"] = double(platform->renderer().stats().drawCalls);
}
BENCHMARK(BM_GhostDraw540x960)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(400)->Repetitions(3)->ReportAggregatesOnly(true);
