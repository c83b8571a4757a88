// The game as a player starts it: process start to the first drawn frame of the splash and of
// the race (goal: at most 200 ms), and the peak memory of a windowed race (goal: at most 100 MB).
// Each iteration starts the game executable afresh.
//
// Measured with Mesa's software renderer on two cores at 720x1280, under a virtual display:
//   taskset -c 0,1 env LP_NUM_THREADS=2 LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a build/release/bench/tapstride_bench --benchmark_filter=Startup
// With no display the offscreen driver is used. Counters: median_ms (fork to the line the game
// logs after its first frame), game_ms (the game's own figure in that line, from its static
// start-up), peak_MB (the child's largest resident size; headless_peak_MB: the same race with
// no window, the game's own share), anon_peak_MB (the windowed race's largest anonymous share,
// without the code pages of the libraries: the software GL's compiler alone maps about 60 MB
// of them, which a phone's driver does not have). TAPSTRIDE_BENCH_GAME=path measures another build of the
// game (an older one, to compare).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <poll.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Child {
    bool ran = false;       // started and exited by itself with 0
    std::string err;        // all it wrote to standard error
    double firstFrameMs = -1;  // from fork to the first frame's log line; -1: none came
    double peakMb = 0;      // largest resident size
    double anonPeakMb = 0;  // largest anonymous resident size seen (sampled every few ms)
};

// The child's anonymous resident memory (heap, stacks, the GL driver's buffers): what the
// process holds beyond the pages of the programs and libraries it maps. 0 once it is gone.
double anonMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    double kb = 0;
    while (status >> key) {
        if (key == "RssAnon:") {
            status >> kb;
            break;
        }
        status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return kb / 1024.0;
}

const char* gameExe() {
    const char* other = std::getenv("TAPSTRIDE_BENCH_GAME");
    return other && *other ? other : TAPSTRIDE_GAME_EXE;
}

// Starts the game with `args` and waits for it, reading its standard error as it comes.
Child runGame(const std::vector<std::string>& args) {
    Child child;
    int err[2];
    if (pipe(err) != 0) return child;
    const char* exe = gameExe();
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
        child.anonPeakMb = std::max(child.anonPeakMb, anonMb(pid));
        if (got == 0) continue;
        const ssize_t n = got < 0 ? -1 : read(err[0], buf, sizeof buf);
        if (n <= 0) break;
        child.err.append(buf, std::size_t(n));
        if (child.firstFrameMs < 0 && child.err.find("first frame drawn") != std::string::npos)
            child.firstFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    close(err[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
        child.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        child.peakMb = double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    }
    return child;
}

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

// A windowed race from start, 660 frames: the 4 s count-down, the careful driver's tap and
// about 7 s of running, then exit. peak_MB is the whole process at its largest: the game, the
// GL driver's buffers, the music.
static void BM_StartupWindowedRacePeakMemory720x1280(benchmark::State& state) {
    const std::string data = dataDir();
    const std::vector<std::string> race{"--frames", "660", "--start-scene", "Race", "--drive", "careful", "--data-dir", data};
    auto with = [&](std::vector<std::string> args, const char* how) {
        args.insert(args.end(), race.begin(), race.end());
        const Child c = runGame(args);
        if (!c.ran) state.SkipWithError((std::string("the race did not run ") + how + ": " + c.err).c_str());
        return c;
    };
    double peak = 0, anon = 0, headless = 0;
    for (auto _ : state) {
        const Child windowed = with({"--window", "720x1280"}, "in a window");
        peak = std::max(peak, windowed.peakMb);
        anon = std::max(anon, windowed.anonPeakMb);
        state.PauseTiming();
        headless = std::max(headless, with({"--headless"}, "headless").peakMb);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    state.counters["anon_peak_MB"] = anon;
    state.counters["headless_peak_MB"] = headless;
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_StartupWindowedRacePeakMemory720x1280)->Unit(benchmark::kMillisecond)->Iterations(1);
