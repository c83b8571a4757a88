/*
 * Wires the simulation to the world's unscaled clock and makes it every back-end's default.
 */
#include "engine/services/AdServices.hpp"

#include "engine/core/World.hpp"

namespace ts {

AdServices::AdServices(World& world)
    : simulation_([&world] { return world.clock().unscaledTime(); }),
      sdk_(&simulation_),
      video_(&simulation_),
      native_(&simulation_) {}

} // namespace ts
