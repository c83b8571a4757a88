// Frame loop, timed sequences and scene loading.
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/SceneBuild.hpp"

#include <benchmark/benchmark.h>

using namespace ts;

namespace {

class Busy : public Component {
public:
    float value = 0.f;
    void onFrame() override { value += world().deltaTime(); }
    void onAfterFrame() override { value *= 0.5f; }
    static void describe(Schema<Busy>& s) { s.field("value", &Busy::value); }
};

class Waiter : public Component {
public:
    int resumed = 0;
    Sequence run() {
        for (;;) {
            co_await waitFrame();
            ++resumed;
        }
    }
};

} // namespace

// A frame with 1,000 active objects, each with two components that have per-frame and
// after-frame hooks.
static void BM_FrameWith1000Objects(benchmark::State& state) {
    World w;
    for (int i = 0; i < 1000; ++i) {
        SceneObject& o = w.createObject("o" + std::to_string(i));
        o.addComponent<Busy>();
        o.addComponent<Busy>();
    }
    w.runFrame();
    for (auto _ : state) w.runFrame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameWith1000Objects)->Unit(benchmark::kMicrosecond);

// 10,000 pending timed sequences resumed in one frame.
static void BM_Resume10000Sequences(benchmark::State& state) {
    World w;
    SceneObject& o = w.createObject("waiters");
    Waiter& waiter = o.addComponent<Waiter>();
    for (int i = 0; i < 10000; ++i) waiter.startSequence(waiter.run());
    w.runFrame();
    for (auto _ : state) w.runFrame();
    benchmark::DoNotOptimize(waiter.resumed);
}
BENCHMARK(BM_Resume10000Sequences)->Unit(benchmark::kMicrosecond);

// 10,000 second-waits that all come due in the same frame.
static void BM_Resume10000TimedWaits(benchmark::State& state) {
    World w;
    SceneObject& o = w.createObject("waiters");
    Waiter& waiter = o.addComponent<Waiter>();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 10000; ++i)
            waiter.startSequence([](Waiter* self) -> Sequence {
                co_await waitSeconds(1.0 / 60.0);
                ++self->resumed;
            }(&waiter));
        state.ResumeTiming();
        w.runFrame();
    }
}
BENCHMARK(BM_Resume10000TimedWaits)->Unit(benchmark::kMicrosecond);

// Loading a scene of 1,000 objects from JSON (parse, build, bind, attach).
static void BM_Load1000ObjectScene(benchmark::State& state) {
    registerComponent<Busy>("BenchBusy");
    Json objects = Json::array();
    for (int i = 0; i < 1000; ++i) {
        objects.push_back({{"name", "o" + std::to_string(i)},
                           {"transform", {{"position", {i, 0, 0}}, {"rotation", {0, i % 360, 0}}}},
                           {"components", Json::array({{{"type", "BenchBusy"}, {"fields", {{"value", i}}}}})}});
    }
    const std::string text = Json{{"objects", objects}}.dump();
    for (auto _ : state) {
        World w;
        SceneBuild build(w, "bench.json", nullptr);
        build.startJson(Json::parse(text));
        build.finish();
        for (auto& r : build.takeRoots()) w.attach(std::move(r));
        benchmark::DoNotOptimize(w.roots().size());
        state.PauseTiming();
        {
            World discard;  // keep the teardown of the timed world out of the figure
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Load1000ObjectScene)->Unit(benchmark::kMillisecond);
