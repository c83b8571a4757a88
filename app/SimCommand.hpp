// SimCommand: `tapstride sim` plays races headless with the race driver's strategies and prints,
// per level, how each strategy fares against the AI racer: the careful one (waits at every
// sweeping hurdle), the same with a person's reaction time, and the careless one (holds all the
// way), each seed tapping the start control at its own moment; the AI racer's finish time when
// nobody beats it (idle), the race length, the length of a race at full hold (careless, alone,
// with no hurdles in the way), and the failures by cause. A table, or CSV.
//
// The work is one race per level, seed and strategy. With more than one job the races run side
// by side on threads, each in a world of its own, or with `--processes` in worker processes of
// this executable (`sim --worker`, see SimWorkers); the numbers are the same either way and for
// any number of jobs.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace ts {

struct Options;
class World;

struct SimOptions {
    int level = -1;  // -1: every level
    int runs = 3;    // races per strategy and level, with seeds seed, seed + 1, ...
    std::uint64_t seed = 1;
    bool csv = false;
    int jobs = 0;                         // races side by side; 0: one per hardware thread; 1: one after another
    bool processes = false;               // side by side in worker processes rather than threads
    std::string contentDir;               // empty: the build's content folder (the workers get the same)
    std::string exe;                      // what the workers run; empty: this executable
    bool worker = false;                  // answer units on standard input (the parent starts these)
};

// The sim subcommand's options from the command line's.
SimOptions simOptionsFrom(const Options& options);

// Returns the exit code: 0; 1 when the race scene does not load or a worker fails; 2 for a
// level the scene does not have. Progress and failures go to `err`.
int runSimCommand(const SimOptions& options, std::ostream& out, std::ostream& err);

// A worker's loop: reads "LEVEL SEED" lines (LEVEL 0-based) until the end of input and prints,
// for each, one line per race: "race LEVEL SEED RUN ENDED WON HURDLE FRAMES", with RUN careful,
// reaction, careless, idle or full-hold, flags 0 or 1, and FRAMES from the start control to the end.
int runSimWorker(const SimOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

// One balance race on the calling thread, answered as a worker's line ("race LEVEL SEED RUN
// ENDED WON HURDLE FRAMES"; empty for a RUN that is none). `frame`, when given, is called after
// each frame of the race with its world. The types must be registered (Game::registerTypes).
std::string runSimRace(const SimOptions& options, int level, std::uint64_t seed, const std::string& run,
                       const std::function<void(World&)>& frame = {});

} // namespace ts
