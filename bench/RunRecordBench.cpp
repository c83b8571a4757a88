// The size of a recorded run and the cost of making and reading its challenge code, for levels
// 1, 20 and 40 (the argument is the level's index). The runs are real wins: the careful race
// driver races the level headless, as the balance run does, and its touch changes (a press when
// the world's touch goes down, a release when it comes up) and the start are recorded by frame
// from the race scene's first. The random state and the content fingerprint are fixed-size
// fields, filled with stand-ins here: they weigh the same whatever they hold.
//
//   build/release/bench/tapstride_bench --benchmark_filter=RunRecord
#include "app/RaceContent.hpp"
#include "app/RaceDriver.hpp"
#include "core/RunRecord.hpp"
#include "engine/core/Log.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GamePlay.hpp"

#include "bench/ShippedScenes.hpp"

#include <benchmark/benchmark.h>
#include <map>
#include <string>

using namespace ts;

namespace {

constexpr int kMaxFrames = 60 * 180;
constexpr std::uint64_t kSeeds = 20;  // the first seed whose race the driver wins

// A careful driven win of `level` recorded as the game keeps it; false when no seed won.
bool raceWon(benchmark::State& state, int level, RunRecord& out) {
    for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
        World world;
        if (!useShippedScenes(state, world, level)) return false;
        world.random().setSeed(seed);
        RunRecord run;
        run.mode = RunRecord::Mode::race;
        run.level = level;
        for (std::uint64_t& word : run.random) word = world.random().next();
        run.content = 0x7a5b'1d3e;
        LogCapture quiet(LogCapture::From::ThisThread);
        if (!world.scenes().loadNow(RaceContent::kSceneName)) {
            state.SkipWithError("the race scene does not load");
            return false;
        }
        RaceDriver driver(world, RaceDriver::Style::Careful, RaceDriver::forSeed(seed));
        world.setInputSource(&driver);
        bool touching = false, started = false;
        for (std::uint32_t frame = 0; frame < std::uint32_t(kMaxFrames) && GamePlay::instance; ++frame) {
            world.runFrame();
            driver.frameRan();
            if (!started && GamePlay::instance && GamePlay::instance->isGameStarted) {
                started = true;
                run.events.push_back({frame, RunRecord::Action::start});
            }
            if (world.input().touching() != touching) {
                touching = !touching;
                run.events.push_back({frame, touching ? RunRecord::Action::press : RunRecord::Action::release});
            }
            if (driver.ended()) {
                run.won = driver.won();
                run.resultFrame = frame;
                run.raceFrames = std::uint32_t(driver.raceFrames());
                break;
            }
        }
        if (run.won) {
            out = std::move(run);
            return true;
        }
    }
    state.SkipWithError("the careful driver won none of its races on the level");
    return false;
}

// Each level's run, raced once for every benchmark that uses it.
const RunRecord* recorded(benchmark::State& state, int level) {
    static std::map<int, RunRecord> runs;
    if (auto it = runs.find(level); it != runs.end()) return &it->second;
    RunRecord run;
    if (!raceWon(state, level, run)) return nullptr;
    return &runs.emplace(level, std::move(run)).first->second;
}

void describe(benchmark::State& state, const RunRecord& run) {
    state.SetLabel("level " + std::to_string(run.level + 1));
    state.counters["bytes"] = double(run.encode().size());
    state.counters["code_chars"] = double(run.toCode().size());
    state.counters["events"] = double(run.events.size());
    state.counters["race_frames"] = double(run.raceFrames);
}

}  // namespace

// The counters are the figures; the time is encode + toCode.
static void BM_RunRecordSizeAndEncode(benchmark::State& state) {
    const RunRecord* run = recorded(state, int(state.range(0)));
    if (!run) return;
    for (auto _ : state) {
        std::string code = run->toCode();
        benchmark::DoNotOptimize(code);
    }
    describe(state, *run);
}
BENCHMARK(BM_RunRecordSizeAndEncode)->Arg(0)->Arg(19)->Arg(39)->Unit(benchmark::kNanosecond);

static void BM_RunRecordFromCode(benchmark::State& state) {
    const RunRecord* run = recorded(state, int(state.range(0)));
    if (!run) return;
    const std::string code = run->toCode();
    RunRecord back;
    std::string why;
    for (auto _ : state) {
        if (!RunRecord::fromCode(code, back, why)) {
            state.SkipWithError(("the code does not read back: " + why).c_str());
            return;
        }
        benchmark::DoNotOptimize(back);
    }
    describe(state, *run);
}
BENCHMARK(BM_RunRecordFromCode)->Arg(0)->Arg(19)->Arg(39)->Unit(benchmark::kNanosecond);
