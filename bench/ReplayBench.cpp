// The recorder's cost per frame, and a replay world's: what a recorded race adds to every frame
// of a live race, and what a ghost (a replay stepped beside it) costs, headless.
#include "app/RaceDriver.hpp"
#include "app/RunReplay.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GamePlay.hpp"
#include "race/RunRecorder.hpp"

#include "bench/ShippedScenes.hpp"

#include <benchmark/benchmark.h>
#include <memory>

using namespace ts;

namespace {

// Gives the recorder a touch that changes every seventh frame, as a careful runner's about does.
class Blinking : public InputSource {
public:
    void poll(Input& input, std::uint64_t frame) override { input.setTouching(frame / 7 % 2 == 1); }
};

// The careful driver's race of `seed` on `level` (0-based), as recorded.
bool recordRace(benchmark::State& state, int level, std::uint64_t seed, RunRecord& out) {
    World world;
    if (!useShippedScenes(state, world, level)) return false;
    world.random().setSeed(seed);
    world.scenes().loadNow(2);
    RaceDriver driver(world, RaceDriver::Style::Careful, RaceDriver::forSeed(seed));
    world.setInputSource(&driver);
    for (int f = 0; f < 60 * 180; ++f) {
        world.runFrame();
        if (const RunRecord* run = RunRecorder::kept()) {
            out = *run;
            return true;
        }
    }
    state.SkipWithError("the race did not end with a run to keep");
    return false;
}

} // namespace

// One frame's work of the recorder alone: its per-frame hook on a world whose frame has begun.
static void BM_RecorderPerFrame(benchmark::State& state) {
    World world;
    Blinking input;
    SceneObject& o = world.createObject("RunRecorder");
    RunRecorder* recorder = &o.addComponent<RunRecorder>();
    std::uint64_t frame = 0;
    for (auto _ : state) {
        world.clock().advance(Clock::kHeadlessFrame);
        world.input().beginFrame();
        input.poll(world.input(), frame++);
        recorder->onFrame();
        if (recorder->run().events.size() + 2 >= RunRecord::kMaxEvents) {  // a new race: the cap never counts
            state.PauseTiming();
            world.destroy(o);
            world.runFrame();
            SceneObject& again = world.createObject("RunRecorder");
            recorder = &again.addComponent<RunRecorder>();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RecorderPerFrame)->Unit(benchmark::kNanosecond)->Repetitions(3)->ReportAggregatesOnly(true);

// One frame of a replay world of the race on level 1, 20 or 40, headless; with the size of that
// race's record (bytes, and characters of its code).
static void BM_ReplayStepPerFrame(benchmark::State& state) {
    RunRecord run;
    if (!recordRace(state, int(state.range(0)), 3, run)) return;
    std::string why;
    std::unique_ptr<RunReplay> replay = RunReplay::make(run, why);
    if (!replay) return state.SkipWithError(why.c_str());
    for (auto _ : state) {
        if (!replay->step()) {
            state.PauseTiming();
            if (replay->parted()) return state.SkipWithError(replay->divergence().c_str());
            replay.reset();
            replay = RunReplay::make(run, why);
            state.ResumeTiming();
        }
    }
    state.counters["run_bytes"] = double(run.encode().size());
    state.counters["code_chars"] = double(run.toCode().size());
    state.counters["events"] = double(run.events.size());
}
BENCHMARK(BM_ReplayStepPerFrame)->Arg(0)->Arg(19)->Arg(39)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);
