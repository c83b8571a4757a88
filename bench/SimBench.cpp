// The balance run's speed in whole races per second, as the sim command counts them (its
// summary line: every race of every level and seed): on one core in this process (sim --jobs 1),
// and through the executable's worker processes, one per core this process may use (the sim's
// default), so `taskset -c 0,1` measures two cores and no taskset every core.
//
//   taskset -c 0,1 build/release/bench/tapstride_bench --benchmark_filter=SimRaces
//   build/release/bench/tapstride_bench --benchmark_filter=SimRacesAllCores
#include "app/SimCommand.hpp"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace ts;

namespace {

// The races of a run from the sim's summary ("40 levels, 400 races in 6.7 s wall time: ..."),
// and its own rate; 0 when there is none.
int summaryRaces(const std::string& table, double* ownRate = nullptr) {
    const std::size_t in = table.find(" races in ");
    if (in == std::string::npos) return 0;
    const std::size_t start = table.rfind(", ", in);
    if (start == std::string::npos) return 0;
    if (ownRate) {
        const std::size_t colon = table.find("wall time: ", in);
        *ownRate = colon == std::string::npos ? 0.0 : std::atof(table.c_str() + colon + 11);
    }
    return std::atoi(table.c_str() + start + 2);
}

int usableCores() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

} // namespace

static void BM_SimRacesOneCore(benchmark::State& state) {
    SimOptions options;
    options.runs = 1;
    options.jobs = 1;
    double races = 0;
    for (auto _ : state) {
        std::ostringstream out, err;
        if (runSimCommand(options, out, err) != 0) {
            state.SkipWithError(("the balance run failed: " + err.str()).c_str());
            return;
        }
        races += summaryRaces(out.str());
    }
    state.counters["races_per_s"] = benchmark::Counter(races, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimRacesOneCore)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_SimRacesAllCores(benchmark::State& state) {
    const std::string runsText = std::to_string(state.range(0));
    double races = 0, ownRate = 0;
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
            execl(TAPSTRIDE_GAME_EXE, TAPSTRIDE_GAME_EXE, "sim", "--runs", runsText.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string table;
        char buf[4096];
        for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) table.append(buf, std::size_t(n));
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        const int counted = summaryRaces(table, &ownRate);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || counted == 0) {
            state.SkipWithError("the balance run failed (run tapstride sim to see why)");
            return;
        }
        races += counted;
    }
    state.counters["races_per_s"] = benchmark::Counter(races, benchmark::Counter::kIsRate);
    state.counters["sim_races_per_s"] = ownRate;  // the sim's own figure, without the process start
    state.counters["jobs"] = double(usableCores());
}
// Two seeds a level, as the balance proof races: with 40 levels, units enough to keep every worker busy.
BENCHMARK(BM_SimRacesAllCores)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
