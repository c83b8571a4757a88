#include "core/BestRuns.hpp"

#include "engine/services/KeyValueStore.hpp"

namespace ts {

std::string BestRuns::key(RunRecord::Mode mode, int level) {
    return (mode == RunRecord::Mode::timed ? "TimedBestRun" : "BestRun") + std::to_string(level);
}

bool BestRuns::read(const KeyValueStore& store, RunRecord::Mode mode, int level, RunRecord& out) {
    const std::string code = store.readString(key(mode, level), "");
    if (code.empty()) return false;
    RunRecord run;
    std::string why;
    if (!RunRecord::fromCode(code, run, why) || run.mode != mode || run.level != level || !run.won) return false;
    out = std::move(run);
    return true;
}

bool BestRuns::keepIfBetter(KeyValueStore& store, const RunRecord& run) {
    if (!run.won) return false;
    RunRecord best;
    if (read(store, run.mode, run.level, best) && best.raceFrames <= run.raceFrames) return false;
    return store.writeString(key(run.mode, run.level), run.toCode());
}

}  // namespace ts
