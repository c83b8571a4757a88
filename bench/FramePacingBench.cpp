// Frame intervals of a windowed race where the display gives no vsync: the time between one
// swap and the next, as the screen gets the frames. Arg 0 is the pacer before (whole-millisecond
// sleeps from the last swap), arg 1 the deadlines of FramePacer; the loop is the game's own
// (the world frames due, the events, those frames, drawn once).
//
// Xvfb has no vsync, so run it there, on two cores as a low-end phone stands in:
//   taskset -c 0,1 env LP_NUM_THREADS=2 xvfb-run -a build/release/bench/tapstride_bench --benchmark_filter=FramePacing
// A display with vsync (or the offscreen driver, whose swaps claim it) is not this case: the
// benchmark says so and times nothing. Counters: within_1ms_pct (intervals within 16.7 +- 1 ms),
// over_17_5ms_pct, fps, p50_ms, p99_ms and max_ms of the intervals, and two_frame_pct (display
// frames that ran more than one world frame).
#include "app/RaceDriver.hpp"
#include "engine/platform/sdl/SdlPlatform.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"

#include "bench/ShippedScenes.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

using namespace ts;

static void BM_FramePacingNoVsync(benchmark::State& state) {
    const bool deadlines = state.range(0) == 1;
    SdlPlatform::Config config;
    config.vsync = true;  // asked for: without it there is no pacing at all
    config.pacing = deadlines ? SdlPlatform::Config::Pacing::Deadlines : SdlPlatform::Config::Pacing::WholeMilliseconds;
    config.sound = false;
    std::string why;
    auto platform = SdlPlatform::create(config, why);
    if (!platform) {
        state.SkipWithError(("no window: " + why).c_str());
        return;
    }
    if (platform->window().vsync()) {
        state.SkipWithError("this display gives vsync (run under Xvfb for the case without)");
        return;
    }
    World world;
    if (!useShippedScenes(state, world, 0)) return;
    std::unique_ptr<RaceDriver> driver;
    auto start = [&] {
        world.scenes().loadNow(2);
        driver = std::make_unique<RaceDriver>(world, RaceDriver::Style::Careful);
        world.setInputSource(driver.get());
    };
    start();
    platform->connect(world);
    world.setDraw([&] { platform->draw(world); });
    for (auto _ : state) {
        std::vector<double> ms;
        int displayFrames = 0, several = 0;
        double last = 0;
        // 2 s to settle (the first frames upload the scene), then 20 s timed.
        for (int frame = 0; frame < 60 * 22; ++frame) {
            const int due = platform->framesDue();
            platform->pollEvents();
            for (int i = 1; i <= due; ++i) {
                world.runFrame(Clock::kHeadlessFrame, i == due);
                if (driver) driver->frameRan();
            }
            if (driver && driver->resultShown()) start();
            if (frame < 120 || due == 0) {
                last = platform->swappedAt();
                continue;
            }
            ++displayFrames;
            several += due > 1;
            ms.push_back(1000.0 * (platform->swappedAt() - last));
            last = platform->swappedAt();
        }
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        auto percentile = [&](double q) { return sorted[std::min(sorted.size() - 1, std::size_t(double(sorted.size()) * q))]; };
        const double n = double(ms.size());
        const auto within = std::count_if(ms.begin(), ms.end(), [](double m) { return m >= 1000.0 / 60 - 1 && m <= 1000.0 / 60 + 1; });
        const auto over = std::count_if(ms.begin(), ms.end(), [](double m) { return m > 17.5; });
        double total = 0;
        for (double m : ms) total += m;
        state.counters["within_1ms_pct"] = 100.0 * double(within) / n;
        state.counters["over_17_5ms_pct"] = 100.0 * double(over) / n;
        state.counters["fps"] = 1000.0 * n / total;
        state.counters["p50_ms"] = percentile(0.5);
        state.counters["p99_ms"] = percentile(0.99);
        state.counters["max_ms"] = sorted.back();
        state.counters["two_frame_pct"] = 100.0 * double(several) / double(displayFrames);
    }
}
BENCHMARK(BM_FramePacingNoVsync)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
