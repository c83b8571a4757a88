// Starting a race headless: the race scene loaded and built, and its first frame, in which the
// race controller shows the chosen level and so builds it from its part file. With the files
// already parsed (a restart, the next level, every balance race after a worker's first) and
// with nothing parsed yet (a process's first race: reading and parsing included).
//
//   taskset -c 0,1 build/release/bench/tapstride_bench --benchmark_filter=RaceSceneStart
#include "engine/services/KeyValueStore.hpp"
#include "bench/ShippedScenes.hpp"
#include "engine/scene/SceneBuild.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "race/GamePlay.hpp"

#include <benchmark/benchmark.h>

using namespace ts;

namespace {

constexpr int kRaceScene = 2;

void raceSceneStart(benchmark::State& state, bool parsed) {
    const int level = int(state.range(0));
    std::size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!parsed) SceneBuild::forgetParsedFiles();
        {
            World world;
            if (!useShippedScenes(state, world, level)) return;
            state.ResumeTiming();
            if (!world.scenes().loadNow(kRaceScene)) {
                state.SkipWithError("the race scene does not load");
                return;
            }
            world.runFrame();
            state.PauseTiming();
            if (!GamePlay::instance || !GamePlay::instance->levels[std::size_t(level)]->activeInHierarchy()) {
                state.SkipWithError("the level did not show");
                return;
            }
            std::vector<const SceneObject*> open;
            for (const auto& r : world.roots()) open.push_back(r.get());
            objects = 0;
            while (!open.empty()) {
                const SceneObject* o = open.back();
                open.pop_back();
                ++objects;
                for (std::size_t i = 0; i < o->childCount(); ++i) open.push_back(o->child(i));
            }
            world.tearDown();  // not timed, nor is the world's end
        }
        state.ResumeTiming();
    }
    state.counters["objects"] = double(objects);
}

} // namespace

static void BM_RaceSceneStart(benchmark::State& state) { raceSceneStart(state, true); }
BENCHMARK(BM_RaceSceneStart)->Arg(0)->Arg(39)->Unit(benchmark::kMillisecond);

static void BM_RaceSceneStartFirstInProcess(benchmark::State& state) { raceSceneStart(state, false); }
BENCHMARK(BM_RaceSceneStartFirstInProcess)->Arg(0)->Arg(39)->Unit(benchmark::kMillisecond);
