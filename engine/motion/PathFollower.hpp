// PathFollower: moves its object along a WaypointPath at a steady speed, facing the way it goes.
//
// A movement runs from where the object stands to the start waypoint, then from waypoint to
// waypoint, always at heightOffset above the points (+Y). `speed` is in world units per second
// of scaled game time. The object moves in onFrame; distance left over when a waypoint is
// reached carries on to the next one in the same frame, passing at most one lap's worth of
// waypoints per frame. At the last waypoint the movement ends, or wraps to the first when
// `loop` is set. While the component is disabled nothing moves; enabling it with
// startOnEnable starts a new movement from startWaypoint.
//
// waypointReached is called from onFrame, once per waypoint reached; it may stop, restart or
// re-path the follower, and the rest of that frame's distance is then dropped.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/scene/Schema.hpp"

#include <cstdint>
#include <functional>

namespace ts {

class WaypointPath;

class PathFollower : public Component {
public:
    Ref<WaypointPath> path;
    int startWaypoint = 0;
    bool startOnEnable = false;
    // World units per second of scaled time. A movement takes its pace from speed when it is
    // built (StartMoving, SetPath); writing speed later changes the next movement, not this
    // one: ChangeSpeed changes both.
    float speed = 1.f;
    float heightOffset = 0.f;
    bool loop = false;

    std::function<void(int)> waypointReached;

    static void describe(Schema<PathFollower>& s);
    void validate(Validation& v) const;

    void onEnable() override;
    void onFrame() override;

    // A new movement from startWaypoint (limited to the path's range) at the current speed.
    // Without a path, or on an empty one, nothing moves and a warning is logged.
    void StartMoving();
    // Ends the movement; Resume will not bring it back.
    void Stop();
    // Holds the movement in progress until Resume; does nothing when none is in progress.
    void Pause();
    // Continues a paused movement where it stood; does nothing when there is none.
    void Resume();
    // Stops, takes `newPath` and starts moving on it (null only stops and clears the path).
    void SetPath(WaypointPath* newPath);
    // Sets speed; a movement in progress goes on from where it is at the new pace.
    void ChangeSpeed(float newSpeed);
    // Stops and places the object on waypoint `index` (limited to the path's range), raised by
    // heightOffset. Nothing moves until the next StartMoving or SetPath.
    void ResetToWaypoint(int index);

    bool isMoving() const { return moving_ && !paused_; }
    // The pace of the movement in progress, or the speed the next one will take.
    float pace() const { return moving_ ? pace_ : speed; }
    bool isPaused() const { return paused_; }
    // The waypoint last reached or passed.
    int currentWaypoint() const { return currentWaypoint_; }
    // The waypoint the movement is heading for (meaningful while a movement is in progress).
    int targetWaypoint() const { return target_; }

private:
    glm::vec3 raised(int index) const;
    void face(const glm::vec3& direction);
    void endMovement();

    int currentWaypoint_ = 0;
    int target_ = 0;
    float pace_ = 0.f;  // of the movement in progress
    bool moving_ = false;
    bool paused_ = false;
    std::uint32_t movement_ = 0;  // changes whenever a movement starts or ends
};

} // namespace ts
