// parallelFor: runs work(0) .. work(count - 1) on a few threads, the caller's among them, and
// returns when all are done. Each index runs once, on one thread; the work must write only
// its own slot and call nothing that is main-thread only. Where no thread can be started the
// caller runs them all. Header-only: a small template.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

namespace ts {

template <class Work> void parallelFor(std::size_t count, Work&& work) {
    std::atomic<std::size_t> next{0};
    auto run = [&] {
        for (std::size_t i = next++; i < count; i = next++) work(i);
    };
    const std::size_t helpers =
        count == 0 ? 0 : std::min<std::size_t>(count, std::clamp(std::thread::hardware_concurrency(), 1u, 8u)) - 1;
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < helpers; ++t) {
        try {
            threads.emplace_back(run);
        } catch (const std::system_error&) {
            break;  // fewer helpers, the same result
        }
    }
    run();
    for (std::thread& t : threads) t.join();
}

} // namespace ts
