// The save store's costs per call: a committed write (an fsync of the journal each time) and a
// read. Both on a real file in a fresh temporary directory.
#include "engine/services/KeyValueStore.hpp"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// A store file in a fresh temporary directory, removed with it; empty when none could be made.
std::string freshStoreDirectory() {
    std::string name = (fs::temp_directory_path() / "tapstride-bench-XXXXXX").string();
    return mkdtemp(name.data()) ? name : std::string();
}

void BM_WriteIntCommitted(benchmark::State& state) {
    const std::string dir = freshStoreDirectory();
    if (dir.empty()) return state.SkipWithError("no temporary directory");
    {
        ts::KeyValueStore store(dir + "/" + ts::kStoreFileName);
        int value = 0;
        for (auto _ : state) store.writeInt("coins", ++value);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_WriteIntCommitted)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_ReadInt(benchmark::State& state) {
    const std::string dir = freshStoreDirectory();
    if (dir.empty()) return state.SkipWithError("no temporary directory");
    {
        ts::KeyValueStore store(dir + "/" + ts::kStoreFileName);
        for (int i = 0; i < 100; ++i) store.writeInt("track/" + std::to_string(i) + "/best", i);
        for (auto _ : state) benchmark::DoNotOptimize(store.readInt("track/42/best", -1));
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_ReadInt)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace
