#include "engine/services/AdServices.hpp"

#include "engine/core/SceneTree.hpp"

namespace ts {

AdServices::AdServices(SceneTree& world)
    : simulation_([&world] { return world.clock().unscaledTime(); }),
      sdk_(&simulation_),
      video_(&simulation_),
      native_(&simulation_) {}

} // namespace ts
