// RaceChoice: a race level asked for from outside the menus (the command line's --level), kept
// by the world across its scene loads. The race races that level while the saved
// "SelectedLevel" still names it, open or not, so a restart races it again; a level still locked
// is a practice race: it pays nothing and unlocks nothing, so asking for a level never buys
// progress. The menus choose only open levels, which ends a practice.
#pragma once

#include "engine/core/WorldSystem.hpp"

namespace ts {

class SceneTree;

class RaceChoice : public WorldSystem {
public:
    explicit RaceChoice(SceneTree&) {}

    // The level's index, from 0.
    void ask(int level) { level_ = level; }
    // The level asked for, or -1.
    int asked() const { return level_; }

private:
    int level_ = -1;
};

} // namespace ts
