/*
 * Copies the entering racer's current waypoint into the GameConstant checkpoint for its tag, one
 * for the player and one for the AI.
 */
#include "race/CheckPointSave.hpp"

#include "core/GameConstant.hpp"
#include "engine/motion/PathFollower.hpp"
#include "engine/physics/Collider.hpp"

namespace ts {

void CheckPointSave::onTriggerEnter(Collider& other) {
    SceneObject& racer = other.object();
    auto* follower = racer.getComponent<PathFollower>();
    // Without a path follower there is no waypoint, so the old checkpoint stays.
    if (!follower) return;
    if (racer.tag() == "Player") GameConstant::playerCheckPoint = follower->currentWaypoint();
    if (racer.tag() == "AI") GameConstant::aiCheckPoint = follower->currentWaypoint();
}

} // namespace ts
