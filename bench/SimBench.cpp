// The balance run's speed in whole races per second: every level's four races per seed, on one
// core in this process (sim --jobs 1), and on every hardware thread through the executable's
// worker processes.
#include "app/SimCommand.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace ts;

namespace {

constexpr int kRacesPerSeed = 4;  // careful, careless, idle, full hold

// Rows of a sim CSV (without its header).
int csvRows(const std::string& csv) { return int(std::max<std::ptrdiff_t>(0, std::count(csv.begin(), csv.end(), '\n') - 1)); }

} // namespace

static void BM_SimRacesOneCore(benchmark::State& state) {
    SimOptions options;
    options.runs = 1;
    options.csv = true;
    options.jobs = 1;
    double races = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        if (runSimCommand(options, out, err) != 0) {
            state.SkipWithError(("the balance run failed: " + err.str()).c_str());
            return;
        }
        races += csvRows(out.str()) * options.runs * kRacesPerSeed;
    }
    state.counters["races_per_s"] = benchmark::Counter(races, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimRacesOneCore)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_SimRacesAllCores(benchmark::State& state) {
    const int runs = int(state.range(0));
    const std::string jobs = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
    const std::string runsText = std::to_string(runs);
    double races = 0;
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            if (int quiet = open("/dev/null", O_WRONLY); quiet >= 0) dup2(quiet, 2);  // the progress line
            execl(TAPSTRIDE_GAME_EXE, TAPSTRIDE_GAME_EXE, "sim", "--csv", "--runs", runsText.c_str(), "--jobs", jobs.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string csv;
        char buf[4096];
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) csv.append(buf, std::size_t(n));
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the balance run failed (run tapstride sim --jobs N to see why)");
            return;
        }
        races += csvRows(csv) * runs * kRacesPerSeed;
    }
    state.counters["races_per_s"] = benchmark::Counter(races, benchmark::Counter::kIsRate);
    state.counters["jobs"] = double(std::stoi(jobs));
}
// Two seeds a level, as the balance proof races: with 40 levels, units enough to keep every worker busy.
BENCHMARK(BM_SimRacesAllCores)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
