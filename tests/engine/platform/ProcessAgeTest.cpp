// How long ago the process started, as the game's start-up figures count it.
#include "engine/platform/sdl/ProcessAge.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace ts;

namespace {
const auto kTestStaticStart = std::chrono::steady_clock::now();
}

TEST(ProcessAge, ReadsTheStartTimeFieldOfAStatLine) {
    struct Case {
        const char* line;
        std::optional<std::uint64_t> ticks;
    };
    const Case cases[] = {
        {"8359 (cat) R 8356 8356 15979 0 -1 4194304 98 0 0 0 0 0 0 0 20 0 1 0 2581076 3133440 360 1844", 2581076},
        // The name is the program's, any bytes: spaces and brackets do not move the fields.
        {"12 (a) b (c) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 77 1 1\n", 77},
        {"12 (x)) R 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 18446744073709551615 0", 18446744073709551615ull},
        // Cut short before field 22, or not a number there, or no name at all.
        {"12 (cat) R 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0", std::nullopt},
        {"12 (cat) R 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 ", std::nullopt},
        {"12 (cat) R 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 12x 5", std::nullopt},
        {"12 (cat) R 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 -3 5", std::nullopt},
        {"12 (cat) R 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 18446744073709551616 5", std::nullopt},
        {"12 cat R 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 77 5", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ProcessAge::startTicks(c.line), c.ticks);
    }
}

TEST(ProcessAge, CountsFromBeforeTheProgramsStaticObjects) {
    const double sinceStatics = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - kTestStaticStart).count();
    const double age = ProcessAge::milliseconds();
    EXPECT_GE(age, sinceStatics);
    // Only as far back as this process: not the boot, not another process's start.
    EXPECT_LT(age, sinceStatics + 60'000.0);
}
