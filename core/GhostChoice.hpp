// GhostChoice: a friend's run to race against, brought from outside the menus (a challenge
// link, --ghost CODE), kept by the world across its scene loads. The race on that run's level
// and mode shows the friend's ghost instead of the player's own best; when that level is still
// locked for the player it is raced as a practice, which pays nothing and unlocks nothing.
#pragma once

#include "core/RunRecord.hpp"
#include "engine/core/WorldSystem.hpp"

#include <optional>

namespace ts {

class SceneTree;

class GhostChoice : public WorldSystem {
public:
    explicit GhostChoice(SceneTree&) {}

    void set(RunRecord run) { run_ = std::move(run); }
    void clear() { run_.reset(); }
    // The friend's run, or null.
    const RunRecord* friendRun() const { return run_ ? &*run_ : nullptr; }

private:
    std::optional<RunRecord> run_;
};

}  // namespace ts
