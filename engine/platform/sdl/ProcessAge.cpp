#include "engine/platform/sdl/ProcessAge.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <ctime>
#include <unistd.h>
#endif

namespace ts {
namespace {
// The fallback start: as close to the program's start as a static object gets.
const auto kStaticStart = std::chrono::steady_clock::now();

double sinceStaticStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kStaticStart).count();
}
} // namespace

std::optional<std::uint64_t> ProcessAge::startTicks(std::string_view stat) {
    // "PID (NAME) STATE PPID ...": the fields after the name's last ')' have no spaces in them.
    const std::size_t close = stat.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view rest = stat.substr(close + 1);
    // Field 3 (the state) is the first after the name; the start time is field 22.
    for (int field = 3;; ++field) {
        const std::size_t begin = rest.find_first_not_of(' ');
        if (begin == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(begin);
        const std::size_t end = std::min(rest.find(' '), rest.size());
        if (field == 22) {
            std::uint64_t ticks = 0;
            const std::string_view digits = rest.substr(0, end);
            const auto [at, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), ticks);
            if (ec != std::errc() || at != digits.data() + digits.size() || digits.empty()) return std::nullopt;
            return ticks;
        }
        rest.remove_prefix(end);
    }
}

double ProcessAge::milliseconds() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // The boot clock first, so that the start read after it can only make the age shorter.
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
        char line[1024];  // field 22 ends well before: a name of at most 64 bytes, 20 numbers before it
        std::size_t got = 0;
        if (std::FILE* f = std::fopen("/proc/self/stat", "r")) {
            got = std::fread(line, 1, sizeof line, f);
            std::fclose(f);
        }
        const long hz = sysconf(_SC_CLK_TCK);
        if (const auto ticks = startTicks(std::string_view(line, got)); ticks && hz > 0) {
            const double ms = (double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6) - double(*ticks) * 1e3 / double(hz);
            if (ms >= 0) return ms;
        }
    }
#endif
    return sinceStaticStart();
}

} // namespace ts
