// The sound's costs: making each music loop (what the first play waits for if the background
// thread has not finished it), registering every clip at start-up (music excluded: it is made
// later), and the output stage mixing one device block of the race music under a jingle.
#include "audio/SynthesizedClips.hpp"
#include "engine/core/Clock.hpp"
#include "engine/media/AudioClipLibrary.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/media/AudioOutput.hpp"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_MakeMusic(benchmark::State& state, const char* name) {
    for (auto _ : state) benchmark::DoNotOptimize(ts::SynthesizedClips::synthesize(name));
    state.SetLabel(name);
}
BENCHMARK_CAPTURE(BM_MakeMusic, menu, "MenuMusic")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MakeMusic, race, "RaceMusic")->Unit(benchmark::kMillisecond);

void BM_RegisterSynthesizedClips(benchmark::State& state) {
    for (auto _ : state) {
        ts::AudioClipLibrary library;
        ts::registerSynthesizedClips(library);
    }
}
BENCHMARK(BM_RegisterSynthesizedClips)->Unit(benchmark::kMillisecond);

void BM_MixDeviceBlock(benchmark::State& state) {
    ts::AudioClipLibrary library;
    ts::registerSynthesizedClips(library);
    ts::AudioOutput out;
    ts::AudioVoice music, jingle;
    music.id = 1, music.volume = 0.65f * ts::AudioMixer::kDuck, music.loop = true;
    jingle.id = 2, jingle.volume = 1.f, jingle.loop = true;
    out.start(music, library.samples("RaceMusic"));
    out.start(jingle, library.samples("LevelComplete"));
    std::vector<float> block(2 * 1024);
    for (auto _ : state) {
        out.render(block, 2);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_MixDeviceBlock)->Unit(benchmark::kMicrosecond);

} // namespace
