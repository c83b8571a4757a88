// BestRuns: each level's best finished run, per mode, in the saved store: the fastest win,
// kept as its challenge code under "BestRun" + the level's index (the race) or "TimedBestRun" +
// the level's index (the timed mode). A saved value that does not read back as a run of that
// mode and level is no best run (logged): the next win replaces it.
#pragma once

#include "core/RunRecord.hpp"

#include <string>

namespace ts {

class KeyValueStore;

class BestRuns {
public:
    static std::string key(RunRecord::Mode mode, int level);

    // The saved best run of `level` in `mode`; false when there is none (or none that reads).
    static bool read(const KeyValueStore& store, RunRecord::Mode mode, int level, RunRecord& out);

    // Keeps `run` when it is a win faster (fewer race frames) than the saved best of its mode and
    // level, or the first win. Call it inside the transaction that saves the race's result, so
    // both land or neither does. True when `run` is the new best (the store gives it back from
    // now on, saved or, when the store cannot save, kept for this run).
    static bool keepIfBetter(KeyValueStore& store, const RunRecord& run);
};

}  // namespace ts
