// The memory of a windowed race against that of an empty GL window, in one run (goal: the race
// at most 25 MB above the window). Run under a virtual display, with Mesa's software renderer:
//   xvfb-run -a build/release/bench/tapstride_bench --benchmark_filter=Memory
// Counters: race_peak_MB (the game's largest resident size over a whole race of level 1 at
// 540x960, the careful driver playing, from start to exit), window_peak_MB (the same of
// tapstride_empty_window: the same window and GL context cleared for as many frames as the race
// drew), difference_MB (the game's own share; most of the two peaks are the software GL's code
// pages and its frames), headless_peak_MB (the same race with no window), race_frames. Each peak
// is VmHWM read from /proc/<pid>/status of the process itself, stopped at its exit while its
// memory is still there: neither the benchmark's own memory (which a fork carries) nor a
// sampling gap can creep in. TAPSTRIDE_BENCH_GAME=path measures another build of the game.
//
// The music's two forms: made whole at 16 bits (what the game does) against rendered ahead in
// a small ring as it plays, CPU and memory of each, per loop (BM_MusicForm, BM_MusicPlayedFrom).
#include "audio/SynthesizedClips.hpp"
#include "engine/media/AudioAhead.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/media/AudioOutput.hpp"
#include "engine/media/PcmBuffer.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Peak {
    bool ran = false;   // started, and exited by itself with 0
    double peakMb = 0;  // VmHWM at its exit
    std::string said;   // what it wrote, on standard output and error
};

double hwmMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// Runs `exe` with `args` to its end, traced only so that it stops once at its exit: its VmHWM is
// read then (the exit of its main thread, where the whole process's memory still stands).
Peak runTraced(const std::string& exe, const std::vector<std::string>& args) {
    Peak peak;
    char outPath[] = "/tmp/tapstride-memory-XXXXXX";
    const int outFd = mkstemp(outPath);
    if (outFd < 0) return peak;
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(outFd, 2);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(exe.c_str(), argv.data());  // stops with SIGTRAP once the new program is in
        _exit(127);
    }
    close(outFd);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
        ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(long(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL)));
        ptrace(PTRACE_CONT, pid, nullptr, nullptr);
        while (waitpid(pid, &status, 0) == pid) {
            if (WIFEXITED(status)) {
                peak.ran = WEXITSTATUS(status) == 0;
                break;
            }
            if (WIFSIGNALED(status)) break;
            int signal = WSTOPSIG(status);
            if (signal == SIGTRAP && (status >> 16) == PTRACE_EVENT_EXIT) {
                peak.peakMb = hwmMb(pid);
                signal = 0;
            } else if (signal == SIGTRAP) {
                signal = 0;
            }
            ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(long(signal)));
        }
    }
    std::ifstream out(outPath);
    std::stringstream text;
    text << out.rdbuf();
    peak.said = text.str();
    std::filesystem::remove(outPath);
    return peak;
}

std::string gameExe() {
    const char* other = std::getenv("TAPSTRIDE_BENCH_GAME");
    return other && *other ? other : TAPSTRIDE_GAME_EXE;
}

// N of the game's closing line "ran N frames (window)"; 0 when it is not there.
long framesRan(const std::string& said) {
    const std::string mark = "ran ";
    for (std::size_t at = said.find(mark); at != std::string::npos; at = said.find(mark, at + 1)) {
        char* end = nullptr;
        const long n = std::strtol(said.c_str() + at + mark.size(), &end, 10);
        if (n > 0 && std::string_view(end).starts_with(" frames")) return n;
    }
    return 0;
}

}  // namespace

// One whole race in a window at 540x960 and an empty window for as many frames, in one run.
static void BM_MemoryWindowedRaceOverEmptyWindow540x960(benchmark::State& state) {
    const auto data = std::filesystem::temp_directory_path() / ("tapstride-memory-" + std::to_string(getpid()));
    std::filesystem::create_directories(data);
    const std::vector<std::string> race{"--start-scene", "Race", "--level", "1", "--drive", "careful", "--data-dir", data.string()};
    double game = 0, window = 0, headless = 0;
    long frames = 0;
    for (auto _ : state) {
        std::vector<std::string> args{"--window", "540x960"};
        args.insert(args.end(), race.begin(), race.end());
        const Peak raced = runTraced(gameExe(), args);
        frames = framesRan(raced.said);
        if (!raced.ran || frames == 0) {
            state.SkipWithError(("the race did not run in a window: " + raced.said).c_str());
            break;
        }
        const Peak empty = runTraced(TAPSTRIDE_EMPTY_WINDOW_EXE, {"--frames", std::to_string(frames), "--window", "540x960"});
        if (!empty.ran) {
            state.SkipWithError(("the empty window did not run: " + empty.said).c_str());
            break;
        }
        state.PauseTiming();
        args = {"--headless"};
        args.insert(args.end(), race.begin(), race.end());
        const Peak alone = runTraced(gameExe(), args);
        state.ResumeTiming();
        game = raced.peakMb, window = empty.peakMb, headless = alone.peakMb;
    }
    state.counters["race_peak_MB"] = game;
    state.counters["window_peak_MB"] = window;
    state.counters["difference_MB"] = game - window;
    state.counters["headless_peak_MB"] = headless;
    state.counters["race_frames"] = double(frames);
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_MemoryWindowedRaceOverEmptyWindow540x960)->Unit(benchmark::kSecond)->Iterations(1);

// The music's two forms, per loop (0 the menu's, 1 the race's). Made whole at 16 bits (what the
// game does): made_ms once per process, held_MB from then on (floats_MB: the same held as
// floats, as before). Rendered ahead in a ring as it plays: the same samples rendered again on
// every pass through the loop, ring_core_share of a core for as long as it plays (render_ms,
// the float render with its loudness pass, over the loop's length; the loudness needs the
// whole loop, so one such pass comes before the first block as well), holding ring_MB (twice
// the 80 ms the output stage keeps ahead, stereo floats) and the notes still sounding.
static void BM_MusicForm(benchmark::State& state) {
    const std::string name = state.range(0) == 0 ? "MenuMusic" : "RaceMusic";
    state.SetLabel(name);
    double madeMs = 0, renderMs = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const ts::PcmBuffer held = ts::SynthesizedClips::synthesize(name);
        auto end = std::chrono::steady_clock::now();
        madeMs = std::chrono::duration<double, std::milli>(end - start).count();
        frames = held.frames();
        benchmark::DoNotOptimize(held.bytes());
        start = std::chrono::steady_clock::now();
        const ts::PcmBuffer floats = ts::SynthesizedClips::render(name);
        end = std::chrono::steady_clock::now();
        renderMs = std::chrono::duration<double, std::milli>(end - start).count();
        benchmark::DoNotOptimize(floats.bytes());
    }
    const double seconds = double(frames) / ts::PcmBuffer::kRate, mb = 1024.0 * 1024.0;
    state.counters["made_ms"] = madeMs;
    state.counters["render_ms"] = renderMs;
    state.counters["ring_core_share"] = renderMs / 1000.0 / seconds;
    state.counters["held_MB"] = double(frames) * 2 / mb;
    state.counters["floats_MB"] = double(frames) * 4 / mb;
    state.counters["ring_MB"] = 2.0 * ts::AudioAhead::kAheadFrames * 2 * sizeof(float) / mb;
}
BENCHMARK(BM_MusicForm)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Playing a held loop: one second of it through the output stage, 16-bit against float samples.
static void BM_MusicPlayedFrom(benchmark::State& state) {
    const bool sixteen = state.range(0) == 0;
    state.SetLabel(sixteen ? "16-bit" : "float");
    ts::PcmBuffer pcm(ts::PcmBuffer::kRate * 4);
    for (std::size_t i = 0; i < pcm.frames(); ++i) pcm.setSample(i, 0, 0.3f * float((i * 37) % 1000) / 1000.f);
    if (sixteen) pcm = pcm.converted(ts::SampleFormat::Int16, 1);
    ts::AudioOutput out;
    ts::AudioVoice voice;
    voice.id = 1;
    voice.volume = 0.8f;
    voice.loop = true;
    out.start(voice, std::make_shared<const ts::PcmBuffer>(std::move(pcm)));
    std::vector<float> block(std::size_t(ts::AudioAhead::kBlockFrames) * 2);
    for (auto _ : state)
        for (int b = 0; b < ts::PcmBuffer::kRate / ts::AudioAhead::kBlockFrames; ++b) {
            out.render(block, 2);
            benchmark::DoNotOptimize(block.data());
        }
}
BENCHMARK(BM_MusicPlayedFrom)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
