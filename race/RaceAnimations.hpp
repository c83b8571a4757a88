// RaceAnimations: the game's animation controllers, written in code. "runner" (flags "canRun",
// "isFlying", "isDance": idle, run, flight and dance; dancing wins over flying, flying over
// running) and "walker" ("canWalk": idle, walk) move a figure and its limbs "LegL", "LegR",
// "ArmL", "ArmR"; "panel" ("isON", "isClose") slides its object by the animator's slideOffset
// and back; "balloon" drifts up and sways for as long as it lives.
//
// registerRaceAnimations() adds them to the engine's controllers; it must run before any scene
// naming them loads or is validated. Main thread only.
#pragma once

#include "engine/motion/AnimatorController.hpp"

#include <vector>

namespace ts {

class RaceAnimations {
public:
    static std::vector<AnimatorController> controllers();
};

// Adds every controller, replacing any of the same name.
void registerRaceAnimations();

} // namespace ts
