// The window's 3D pass on a race-like scene and on shipped races, a race's first seconds in a
// fresh window (start-up to the first frame: StartupBench), and whole windowed races of the game
// executable, this build beside another.
//
// Run with Mesa's software renderer on two cores, as a low-end phone stands in:
//   taskset -c 0,1 env LP_NUM_THREADS=2 build/release/bench/tapstride_bench --benchmark_filter=Render
// With no display the offscreen driver is used. Counters: p99_ms and mean_ms per frame.
//
// BM_RenderWholeRace540x960 starts the executable rather than linking the game, so that a build
// of another revision can be raced in the same run: TAPSTRIDE_BENCH_BASELINE=path/to/tapstride
// (e.g. /work/main's build) races after each race of this build, on the same cores and load.
#include "engine/runtime/World.hpp"
#include "engine/media/Camera.hpp"
#include "engine/media/Light.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "engine/media/RenderSettings.hpp"
#include "engine/platform/sdl/SdlPlatform.hpp"
#include "app/Game.hpp"
#include "app/RaceDriver.hpp"
#include "core/SavedKeys.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GamePlay.hpp"
#include "race/RaceMeshes.hpp"

#include <algorithm>
#include "bench/ShippedScenes.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <epoxy/gl.h>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace ts;

namespace {

// Turns its object about Y (a spinning bar) or swings it about Z (a pendulum hammer).
class Mover : public Component {
public:
    float speed = 90.f;
    bool swing = false;
    void onFrame() override {
        t_ += world().deltaTime();
        if (swing)
            transform().setLocalEulerAngles({0.f, 0.f, 50.f * std::sin(t_ * speed / 60.f)});
        else
            transform().rotateLocal({0.f, 1.f, 0.f}, speed * world().deltaTime());
    }

private:
    float t_ = 0.f;
};

MeshRenderer& addMesh(World& w, const char* mesh, Color color, glm::vec3 at, glm::vec3 scale, SceneObject* parent = nullptr,
                      bool shadow = false) {
    SceneObject& o = w.createObject(mesh, parent);
    o.transform().setLocalPosition(at);
    o.transform().setLocalScale(scale);
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = mesh;
    r.color = color;
    r.castShadow = shadow;
    return r;
}

// A straight track 200 long with 20 hurdles (40 moving parts), scenery on both sides and two
// runners near the start; about 600 renderers.
int buildRace(World& w) {
    static const bool meshesAdded = (registerRaceMeshes(), true);
    (void)meshesAdded;
    SceneObject& camera = w.createObject("Camera");
    camera.transform().setPosition({0.f, 6.f, 12.f});
    camera.transform().setEulerAngles({-22.f, 0.f, 0.f});
    camera.addComponent<Camera>().isMain = true;
    SceneObject& sun = w.createObject("Sun");
    sun.transform().setEulerAngles({-50.f, 30.f, 0.f});
    sun.addComponent<Light>();
    w.createObject("Settings").addComponent<RenderSettings>();

    int count = 0;
    addMesh(w, "box", {0.55f, 0.8f, 0.4f, 1}, {0, -0.5f, -80}, {80, 1, 220});
    addMesh(w, "box", {0.85f, 0.6f, 0.45f, 1}, {0, 0.f, -90}, {6, 0.2f, 200});
    count += 2;
    for (int i = 0; i < 20; ++i) {
        const float z = -10.f - 9.f * float(i);
        // A post and a moving bar or hammer, each moving object with a child part.
        addMesh(w, "cylinder", {0.9f, 0.9f, 0.9f, 1}, {-3.5f, 1.5f, z}, {0.3f, 3.f, 0.3f});
        addMesh(w, "cylinder", {0.9f, 0.9f, 0.9f, 1}, {3.5f, 1.5f, z}, {0.3f, 3.f, 0.3f});
        SceneObject& a = w.createObject("Spinner");
        a.transform().setLocalPosition({0.f, 0.6f, z});
        a.addComponent<Mover>().speed = 120.f + 10.f * float(i);
        addMesh(w, "box", {0.9f, 0.2f, 0.2f, 1}, {0, 0, 0}, {5.f, 0.3f, 0.3f}, &a);
        addMesh(w, "cylinder", {0.3f, 0.3f, 0.3f, 1}, {0, 0, 0}, {0.5f, 0.6f, 0.5f}, &a);
        SceneObject& h = w.createObject("Hammer");
        h.transform().setLocalPosition({0.f, 3.f, z - 4.f});
        auto& m = h.addComponent<Mover>();
        m.swing = true;
        m.speed = 100.f;
        addMesh(w, "cylinder", {0.6f, 0.4f, 0.2f, 1}, {0, -1.2f, 0}, {0.15f, 2.4f, 0.15f}, &h);
        addMesh(w, "box", {0.2f, 0.4f, 0.9f, 1}, {0, -2.4f, 0}, {1.2f, 0.6f, 0.6f}, &h);
        count += 6;
    }
    // Scenery along the whole track, both sides: most of it within the fog's reach.
    const int scenery = 596 - count;
    for (int i = 0; count < 596; ++i) {
        const float side = i % 2 ? 1.f : -1.f, z = 10.f - 200.f * float(i) / float(scenery);
        const float x = side * (5.f + float((i * 7) % 16));
        const char* kind = i % 5 == 0 ? "rock" : i % 7 == 0 ? "flag" : i % 11 == 0 ? "balloon" : "tree";
        const float y = std::string(kind) == "balloon" ? 6.f : 0.f;
        addMesh(w, kind, {0.3f, 0.65f, 0.3f, 1}, {x, y, z}, glm::vec3(kind[0] == 'b' ? 3.f : 2.f));
        ++count;
    }
    addMesh(w, "runner", {0.95f, 0.3f, 0.2f, 1}, {-1.f, 0.1f, 0}, glm::vec3(1.6f), nullptr, true);
    addMesh(w, "runner", {0.2f, 0.4f, 0.95f, 1}, {1.f, 0.1f, -1.5f}, glm::vec3(1.6f), nullptr, true);
    addMesh(w, "arrow", {1.f, 0.9f, 0.1f, 1}, {0, 0.3f, -4}, glm::vec3(1.f));
    addMesh(w, "sphere", {1.f, 1.f, 1.f, 1}, {2, 1.f, -6}, glm::vec3(1.f), nullptr, true);
    return count + 4;
}

} // namespace

namespace {

std::unique_ptr<SdlPlatform> benchWindow(benchmark::State& state) {
    SdlPlatform::Config config;
    config.width = 720;
    config.height = 1280;
    config.vsync = false;
    // TAPSTRIDE_BENCH_SHOT=file.png keeps the last frame as a picture, to look at the scene.
    config.keepLastFrame = std::getenv("TAPSTRIDE_BENCH_SHOT") != nullptr;
    std::string why;
    auto platform = SdlPlatform::create(config, why);
    if (!platform) state.SkipWithError(("no window: " + why).c_str());
    return platform;
}

// Times each iteration's frame, drawing included, and reports the spread and what was drawn.
// `between` runs untimed after each frame (a race that ended starts again).
void timeFrames(benchmark::State& state, SdlPlatform& platform, World& world, const std::function<void()>& between) {
    world.setDraw([&] {
        platform.draw(world);
        glFinish();  // count the rendering, not only its submission (a swap here does not wait)
    });
    for (int i = 0; i < 30; ++i) world.runFrame();  // meshes uploaded, caches warm
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        platform.pollEvents();
        world.runFrame();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (between) between();
    }
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double m : ms) sum += m;
    auto percentile = [&](double q) { return ms[std::min(ms.size() - 1, std::size_t(double(ms.size()) * q))]; };
    state.counters["p50_ms"] = percentile(0.5);
    state.counters["p90_ms"] = percentile(0.9);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["mean_ms"] = sum / double(ms.size());
    state.counters["draws"] = double(platform.renderer().stats().drawCalls);
    state.counters["drawn"] = double(platform.renderer().stats().instances);
    state.counters["triangles"] = double(platform.renderer().stats().triangles);
    if (const char* shot = std::getenv("TAPSTRIDE_BENCH_SHOT")) platform.screenshot(shot);
}

} // namespace

static void BM_RenderRaceFrame720x1280(benchmark::State& state) {
    auto platform = benchWindow(state);
    if (!platform) return;
    World world;
    const int renderers = buildRace(world);
    platform->connect(world);
    timeFrames(state, *platform, world, nullptr);
    state.counters["renderers"] = renderers;
}
BENCHMARK(BM_RenderRaceFrame720x1280)->Unit(benchmark::kMillisecond)->Iterations(600);

// A shipped level as it is raced: its track, scenery and hurdles, the careful driver playing.
static void BM_RenderShippedRace720x1280(benchmark::State& state) {
    auto platform = benchWindow(state);
    if (!platform) return;
    World world;
    if (!useShippedScenes(state, world, int(state.range(0)))) return;
    std::unique_ptr<RaceDriver> driver;
    auto start = [&] {
        world.scenes().loadNow(2);
        driver = std::make_unique<RaceDriver>(world, RaceDriver::Style::Careful);
        world.setInputSource(driver.get());
    };
    start();
    platform->connect(world);
    timeFrames(state, *platform, world, [&] {
        if (GamePlay::instance && GamePlay::instance->isGameFinished) start();
    });
}
BENCHMARK(BM_RenderShippedRace720x1280)->Arg(0)->Arg(15)->Arg(39)->Unit(benchmark::kMillisecond)->Iterations(900);

// The first seconds of a shipped race in a fresh window: the count-down, the tap on its last
// picture and the first second of running. Each frame is timed; worst_ms is the longest after
// the first (which draws the scene for the first time), worst_at the frame it came in.
static void BM_RenderRaceCountdown720x1280(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto platform = benchWindow(state);
        if (!platform) return;
        World world;
        if (!useShippedScenes(state, world, int(state.range(0)))) return;
        world.scenes().loadNow(2);
        platform->connect(world);
        world.setDraw([&] {
            platform->draw(world);
            glFinish();
        });
        const double loaded = world.clock().time();
        std::vector<double> ms;
        int afterStart = -1;
        for (int frame = 0; frame < 3000 && afterStart < 60; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            platform->pollEvents();
            world.runFrame();
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (!GamePlay::instance) break;
            if (afterStart >= 0) ++afterStart;
            // The last count-down picture shows 4 s in; the player taps it at once.
            else if (world.clock().time() - loaded > 4.1) {
                GamePlay::instance->PlayButton();
                afterStart = 0;
            }
        }
        state.ResumeTiming();
        if (ms.size() < 2) {
            state.SkipWithError("the race did not run");
            return;
        }
        const auto worst = std::max_element(ms.begin() + 1, ms.end());
        state.counters["first_ms"] = ms.front();
        state.counters["worst_ms"] = *worst;
        state.counters["worst_at"] = double(worst - ms.begin());
        std::vector<double> sorted(ms.begin() + 1, ms.end());
        std::sort(sorted.begin(), sorted.end());
        state.counters["p99_ms"] = sorted[std::min(sorted.size() - 1, std::size_t(double(sorted.size()) * 0.99))];
        state.counters["over_33ms"] = double(std::count_if(sorted.begin(), sorted.end(), [](double m) { return m > 33.0; }));
        state.counters["frames"] = double(ms.size());
    }
}
BENCHMARK(BM_RenderRaceCountdown720x1280)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

namespace {

struct WholeRace {
    bool won = false;
    double ms = 0;      // the process's whole run, fork to exit
    double firstMs = 0; // what it logged as its first frame, from its start
    long frames = 0;    // frames it ran, the count-down and the result panel included
};

long numberAfter(const std::string& text, const std::string& mark) {
    const std::size_t at = text.find(mark);
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + mark.size());
}

// One careful race of `level` (1-based) in a 540x960 window on SDL's offscreen driver, every
// frame 1/60 s of the game (--fixed-step), so that frames follow each other as fast as they are
// drawn (a display without vsync would pace them at 60 a second).
WholeRace raceWhole(const std::string& exe, int level, const std::string& data) {
    WholeRace r;
    char outPath[] = "/tmp/tapstride-render-XXXXXX";
    const int outFd = mkstemp(outPath);
    if (outFd < 0) return r;
    const std::vector<std::string> args{exe, "--window", "540x960", "--start-scene", "Race", "--level", std::to_string(level),
                                        "--drive", "careful", "--fixed-step", "--print-log", "--data-dir", data};
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(outFd, 2);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    const bool exited = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::string said;
    char buf[4096];
    ssize_t n = 0;
    lseek(outFd, 0, SEEK_SET);
    while ((n = read(outFd, buf, sizeof buf)) > 0 && said.size() < (1u << 20)) said.append(buf, std::size_t(n));
    close(outFd);
    unlink(outPath);
    r.firstMs = double(numberAfter(said, "first frame drawn "));
    r.frames = numberAfter(said, "race won after ");
    r.won = exited && r.frames > 0 && r.firstMs >= 0;
    return r;
}

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

// A whole shipped race as a player's window draws it, start to result panel, the careful driver
// playing. Counters: ms_per_frame (the run after its first frame, over the frames after it: the
// game's and the drawing's work, the swap and the frame's events), first_ms, frames; with a
// baseline, the same of it and ratio (this build's ms_per_frame over the baseline's).
static void BM_RenderWholeRace540x960(benchmark::State& state) {
    const int level = int(state.range(0)) + 1;
    const char* other = std::getenv("TAPSTRIDE_BENCH_GAME");
    const std::string exe = other && *other ? other : TAPSTRIDE_GAME_EXE;
    const char* baseline = std::getenv("TAPSTRIDE_BENCH_BASELINE");
    const auto data = std::filesystem::temp_directory_path() / ("tapstride-bench-race-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    std::vector<double> perFrame, first, basePerFrame, baseFirst;
    double frames = 0;
    auto run = [&](const std::string& path, std::vector<double>& per, std::vector<double>& firstMs) {
        const WholeRace r = raceWhole(path, level, data.string());
        if (!r.won || r.frames < 2) return false;
        per.push_back((r.ms - r.firstMs) / double(r.frames - 1));
        firstMs.push_back(r.firstMs);
        frames = double(r.frames);
        return true;
    };
    for (auto _ : state) {
        if (!run(exe, perFrame, first) || (baseline && *baseline && !run(baseline, basePerFrame, baseFirst))) {
            state.SkipWithError("a race did not run to its result");
            break;
        }
        state.SetIterationTime(perFrame.back() * frames / 1000.0);
    }
    state.counters["ms_per_frame"] = medianOf(perFrame);
    state.counters["first_ms"] = medianOf(first);
    state.counters["frames"] = frames;
    if (!basePerFrame.empty()) {
        state.counters["baseline_ms_per_frame"] = medianOf(basePerFrame);
        state.counters["baseline_first_ms"] = medianOf(baseFirst);
        state.counters["ratio"] = medianOf(perFrame) / medianOf(basePerFrame);
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_RenderWholeRace540x960)->Arg(0)->Arg(39)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
