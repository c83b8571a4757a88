// SimCommand: `tapstride sim` plays races headless with the race driver's strategies and prints,
// per level, how each strategy fares against the AI racer: the careful one (waits at every
// sweeping hurdle) and the careless one (holds all the way), the AI racer's finish time when
// nobody beats it (idle), the race length, and the failures by cause. A table, or CSV.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace ts {

struct SimOptions {
    int level = -1;  // -1: every level
    int runs = 3;    // races per strategy and level, with seeds seed, seed + 1, ...
    std::uint64_t seed = 1;
    bool csv = false;
};

// Returns the exit code (0, or 1 when the race scene does not load). Progress goes to `err`.
int runSimCommand(const SimOptions& options, std::ostream& out, std::ostream& err);

} // namespace ts
