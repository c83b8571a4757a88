// useShippedScenes: the game's types and the shipped scene registry for a benchmark's world, with
// the race set to `level` (0-based, as saved). A registry that does not load ends the benchmark
// with its errors instead of timing nothing.
#pragma once

#include "app/Game.hpp"
#include "core/SavedKeys.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"

#include <benchmark/benchmark.h>
#include <sstream>

namespace ts {

inline bool useShippedScenes(benchmark::State& state, World& world, int level = 0) {
    Game::registerTypes();
    std::ostringstream err;
    if (!Game::registerScenes(world, err)) {
        state.SkipWithError(err.str().c_str());
        return false;
    }
    world.store().writeInt(SavedKeys::SelectedLevel, level);
    world.store().writeInt(SavedKeys::TotalLevelsUnlocked, level);  // open, as after winning the ones before
    return true;
}

} // namespace ts
