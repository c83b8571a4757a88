// ProcessAge: how long ago this process started, for the figures the game logs about its own
// start ("first frame drawn N ms after start"). On Linux the start is the kernel's, from
// /proc/self/stat (the fork, with the exec right after it), read against the boot clock, so the
// dynamic loader and the static objects made before main() are counted; its unit is a clock
// tick (10 ms on most kernels), rounded down, so the age comes out up to a tick long. Elsewhere,
// and when the file cannot be read, the start is the moment this layer's static objects were
// made, as in the browser build.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ts {

class ProcessAge {
public:
    // Milliseconds since the process started (never negative).
    static double milliseconds();
    // The start time (field 22, clock ticks since boot) of a /proc/PID/stat line; nothing when
    // the line is not one. The name in brackets may hold spaces and brackets of its own.
    static std::optional<std::uint64_t> startTicks(std::string_view stat);
};

} // namespace ts
