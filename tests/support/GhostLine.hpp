// lineOf: the line a ghost's run took, where the ghost stands less the step to the side it is
// drawn at beside the player's runner.
#pragma once

#include "engine/core/SceneObject.hpp"
#include "race/GhostRunner.hpp"

#include <glm/glm.hpp>

namespace ts::test {

inline glm::vec3 lineOf(const SceneObject& ghost) {
    const float side = GhostRunner::instance ? GhostRunner::instance->sideOffset : 0.f;
    return ghost.transform().position() - ghost.transform().rotation() * glm::vec3(side, 0.f, 0.f);
}

} // namespace ts::test
