#include "core/BestRuns.hpp"

#include "engine/core/Log.hpp"
#include "engine/services/KeyValueStore.hpp"

namespace ts {

std::string BestRuns::key(RunRecord::Mode mode, int level) {
    return (mode == RunRecord::Mode::timed ? "TimedBestRun" : "BestRun") + std::to_string(level);
}

bool BestRuns::read(const KeyValueStore& store, RunRecord::Mode mode, int level, RunRecord& out) {
    const std::string name = key(mode, level);
    // Another type under the key reads as the fallback.
    const std::string code = store.readString(name, "");
    if (code.empty()) {
        if (store.has(name)) Log::warningf("saved \"", name, "\" is not a run: no best run for the level");
        return false;
    }
    RunRecord run;
    std::string why;
    if (!RunRecord::fromCode(code, run, why)) {
        Log::warningf("saved \"", name, "\" is no best run: ", why);
        return false;
    }
    if (run.mode != mode || run.level != level || !run.won) {
        Log::warningf("saved \"", name, "\" is not a win of this level and mode: no best run for the level");
        return false;
    }
    out = std::move(run);
    return true;
}

bool BestRuns::keepIfBetter(KeyValueStore& store, const RunRecord& run) {
    if (!run.won) return false;
    RunRecord best;
    if (read(store, run.mode, run.level, best) && best.raceFrames <= run.raceFrames) return false;
    // A write the store cannot save is kept for this run (and logged); inside a transaction it
    // fails the transaction, which the caller sees.
    store.writeString(key(run.mode, run.level), run.toCode());
    return true;
}

}  // namespace ts
