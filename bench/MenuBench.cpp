// The main menu scene: loading it (parse, build, bind, creation hooks and its first frame) and
// drawing its first frame in a window.
//
//   taskset -c 0,1 env LP_NUM_THREADS=2 build/release/bench/tapstride_bench --benchmark_filter=Menu
#include "app/Game.hpp"
#include "engine/platform/sdl/SdlPlatform.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <epoxy/gl.h>
#include <sstream>

using namespace ts;

namespace {
constexpr int kMenuScene = 1;
}

// Headless: a fresh world each time, as a run that starts in the menu (the file stays cached,
// as it does for a menu loaded again after a race).
static void BM_MenuSceneLoadAndFirstFrame(benchmark::State& state) {
    Game::registerTypes();
    for (auto _ : state) {
        World world;
        std::ostringstream err;
        Game::registerScenes(world, err);
        world.scenes().loadNow(kMenuScene);
        world.runFrame();
        benchmark::DoNotOptimize(world.roots().size());
        state.PauseTiming();
        world.tearDown();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MenuSceneLoadAndFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

// In a 720x1280 window: the first frame after the menu scene came in, drawing (and the upload
// of its pictures and texts on the first iteration) included; the load itself is not timed.
static void BM_MenuFirstFrameDrawn720x1280(benchmark::State& state) {
    SdlPlatform::Config config;
    config.width = 720;
    config.height = 1280;
    config.vsync = false;
    std::string why;
    auto platform = SdlPlatform::create(config, why);
    if (!platform) {
        state.SkipWithError(("no window: " + why).c_str());
        return;
    }
    Game::registerTypes();
    World world;
    std::ostringstream err;
    Game::registerScenes(world, err);
    platform->connect(world);
    world.setDraw([&] {
        platform->draw(world);
        glFinish();
    });
    double first = -1;
    for (auto _ : state) {
        world.scenes().loadNow(kMenuScene);
        const auto start = std::chrono::steady_clock::now();
        platform->pollEvents();
        world.runFrame();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (first < 0) first = s * 1000.0;
        state.SetIterationTime(s);
    }
    state.counters["cold_ms"] = first;
}
BENCHMARK(BM_MenuFirstFrameDrawn720x1280)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
