// The game as a player starts it: process start to the first drawn frame of the splash and of
// the race (goal: at most 200 ms), and the same against an empty GL window's first frame (goal:
// at most 1.15x). Each iteration starts the executables afresh. (The memory of a windowed race:
// MemoryBench.cpp.)
//
// Measured with Mesa's software renderer on two cores, under a virtual display:
//   taskset -c 0,1 env LP_NUM_THREADS=2 LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a build/release/bench/tapstride_bench --benchmark_filter=Startup
// With no display the offscreen driver is used. Counters of BM_StartupToFirstFrame720x1280:
// median_ms (fork to the line the game logs after its first frame), game_ms (the game's own
// figure in that line, from its exec). TAPSTRIDE_BENCH_GAME=path measures another build of the game (an older one, to
// compare).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Child {
    bool ran = false;       // started and exited by itself with 0
    std::string err;        // all it wrote to standard error
    double firstFrameMs = -1;  // from fork to the first frame's log line; -1: none came
};

const char* gameExe() {
    const char* other = std::getenv("TAPSTRIDE_BENCH_GAME");
    return other && *other ? other : TAPSTRIDE_GAME_EXE;
}

// Starts `exe` with `args` and waits for it, reading its standard error as it comes.
Child runExe(const char* exe, const std::vector<std::string>& args) {
    Child child;
    int err[2];
    if (pipe(err) != 0) return child;
    std::vector<char*> argv{const_cast<char*>(exe)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
        if (int quiet = open("/dev/null", O_WRONLY); quiet >= 0) dup2(quiet, 1);
        execv(exe, argv.data());
        _exit(127);
    }
    close(err[1]);
    if (pid < 0) {
        close(err[0]);
        return child;
    }
    char buf[4096];
    for (;;) {
        pollfd ready{err[0], POLLIN, 0};
        const int got = poll(&ready, 1, 2);
        if (got == 0) continue;
        const ssize_t n = got < 0 ? -1 : read(err[0], buf, sizeof buf);
        if (n <= 0) break;
        child.err.append(buf, std::size_t(n));
        if (child.firstFrameMs < 0 && child.err.find("first frame drawn") != std::string::npos)
            child.firstFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    close(err[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid) child.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return child;
}

Child runGame(const std::vector<std::string>& args) { return runExe(gameExe(), args); }

// The figure the game logs: "first frame drawn N ms after start".
double loggedMs(const std::string& err) {
    const std::string mark = "first frame drawn ";
    const std::size_t at = err.find(mark);
    return at == std::string::npos ? -1 : std::atof(err.c_str() + at + mark.size());
}

std::string dataDir() {
    const auto dir = std::filesystem::temp_directory_path() / ("tapstride-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

const char* const kScenes[] = {"Splash", "Race", "Example"};

#ifdef TAPSTRIDE_EMPTY_WINDOW_EXE
void countMedians(benchmark::State& state, const std::string& name, const std::vector<double>& v) {
    state.counters[name] = median(v);
    state.counters[name + "_min"] = v.empty() ? 0 : *std::min_element(v.begin(), v.end());
    state.counters[name + "_max"] = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}
#endif

} // namespace

// From fork to the first frame on screen: the program's start, the window and GL context, the
// start scene's load and its first draw with the warm-up. One drawn frame, then exit.
static void BM_StartupToFirstFrame720x1280(benchmark::State& state) {
    const std::string scene = kScenes[state.range(0)];
    state.SetLabel(scene);
    const std::string data = dataDir();
    std::vector<double> fork, logged;
    for (auto _ : state) {
        const Child c = runGame({"--frames", "1", "--window", "720x1280", "--start-scene", scene, "--print-log", "--data-dir", data});
        if (!c.ran || c.firstFrameMs < 0) {
            state.SkipWithError(("the game drew no frame: " + c.err).c_str());
            break;
        }
        state.SetIterationTime(c.firstFrameMs / 1000.0);
        fork.push_back(c.firstFrameMs);
        logged.push_back(loggedMs(c.err));
    }
    state.counters["median_ms"] = median(fork);
    state.counters["game_ms"] = median(logged);
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_StartupToFirstFrame720x1280)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

#ifdef TAPSTRIDE_EMPTY_WINDOW_EXE
// The game's first frame against an empty GL window's (tapstride_empty_window: the same window
// and context, one clear and swap) at 540x960 (goal: at most 1.15x). Each iteration starts the
// window and then the game, one after the other, so that both see the same load. Counters:
// game_ms and window_ms (medians of what each logs, from its exec to after its first swap),
// ratio (of those medians), game_fork_ms and window_fork_ms (fork to the line, from here), and
// the range of each. TAPSTRIDE_BENCH_BASELINE=path starts another build of the game third in
// each iteration: baseline_fork_ms, and over_baseline (game_fork_ms over it; fork to the line,
// since a build from before the game counted from its exec logs a shorter figure).
static void BM_StartupOverEmptyWindow540x960(benchmark::State& state) {
    const std::string scene = kScenes[state.range(0)];
    state.SetLabel(scene);
    const std::string data = dataDir();
    const char* baseline = std::getenv("TAPSTRIDE_BENCH_BASELINE");
    const std::vector<std::string> args{"--frames", "1", "--window", "540x960", "--start-scene", scene, "--print-log", "--data-dir", data};
    std::vector<double> game, window, gameFork, windowFork, baseFork;
    for (auto _ : state) {
        const Child w = runExe(TAPSTRIDE_EMPTY_WINDOW_EXE, {"--frames", "1", "--window", "540x960"});
        const Child g = runGame(args);
        if (!w.ran || w.firstFrameMs < 0 || !g.ran || g.firstFrameMs < 0) {
            state.SkipWithError(("no first frame: " + w.err + g.err).c_str());
            break;
        }
        if (baseline && *baseline) {
            const Child b = runExe(baseline, args);
            if (!b.ran || b.firstFrameMs < 0) {
                state.SkipWithError(("the baseline drew no frame: " + b.err).c_str());
                break;
            }
            baseFork.push_back(b.firstFrameMs);
        }
        state.SetIterationTime(g.firstFrameMs / 1000.0);
        game.push_back(loggedMs(g.err));
        window.push_back(loggedMs(w.err));
        gameFork.push_back(g.firstFrameMs);
        windowFork.push_back(w.firstFrameMs);
    }
    countMedians(state, "game_ms", game);
    countMedians(state, "window_ms", window);
    countMedians(state, "game_fork_ms", gameFork);
    countMedians(state, "window_fork_ms", windowFork);
    state.counters["ratio"] = median(window) > 0 ? median(game) / median(window) : 0;
    if (!baseFork.empty()) {
        countMedians(state, "baseline_fork_ms", baseFork);
        state.counters["over_baseline"] = median(gameFork) / median(baseFork);
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_StartupOverEmptyWindow540x960)->DenseRange(0, 1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
#endif
