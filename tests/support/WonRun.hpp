// wonRun: a won run as the ghost's choice reads it: its mode, level, runner and frames, the
// result `beforeStart` frames after the race's length. It holds no events.
#pragma once

#include "core/RunRecord.hpp"

#include <cstdint>

namespace ts::test {

inline RunRecord wonRun(RunRecord::Mode mode, int level, int runner, std::uint32_t raceFrames, std::uint32_t beforeStart) {
    RunRecord r;
    r.mode = mode;
    r.level = level;
    r.runner = runner;
    r.won = true;
    r.raceFrames = raceFrames;
    r.resultFrame = raceFrames + beforeStart;
    return r;
}

} // namespace ts::test
