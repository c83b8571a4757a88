/*
 * Moves an object from waypoint to waypoint by spending a distance budget each frame. Starting a
 * movement picks the target and copies speed into pace_; onFrame then walks towards the target and
 * picks the next one on arrival. Whatever starts, stops or re-paths goes through endMovement,
 * which changes movement_, so onFrame can tell after its callback whether the movement it was
 * working on still exists.
 */
#include "engine/motion/PathFollower.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/core/SceneTree.hpp"
#include "engine/motion/WaypointPath.hpp"

#include <algorithm>
#include <cmath>

namespace ts {

void PathFollower::describe(Schema<PathFollower>& s) {
    s.field("path", &PathFollower::path)
        .field("startWaypoint", &PathFollower::startWaypoint)
        .field("startOnEnable", &PathFollower::startOnEnable)
        .field("speed", &PathFollower::speed)
        .field("heightOffset", &PathFollower::heightOffset)
        .field("loop", &PathFollower::loop)
        .field("currentWaypoint", &PathFollower::currentWaypoint_)
        .op("StartMoving", &PathFollower::StartMoving)
        .op("Stop", &PathFollower::Stop)
        .op("Pause", &PathFollower::Pause)
        .op("Resume", &PathFollower::Resume)
        .op("ChangeSpeed", &PathFollower::ChangeSpeed)
        .op("ResetToWaypoint", &PathFollower::ResetToWaypoint);
}

void PathFollower::validate(Validation& v) const {
    if (speed < 0.f) v.error("speed", "must be 0 or more, is " + std::to_string(speed));
    if (startWaypoint < 0) v.error("startWaypoint", "must be 0 or more, is " + std::to_string(startWaypoint));
}

void PathFollower::onEnable() {
    if (startOnEnable) StartMoving();
}

glm::vec3 PathFollower::raised(int index) const { return path->point(index) + glm::vec3(0.f, heightOffset, 0.f); }

void PathFollower::endMovement() {
    moving_ = false;
    paused_ = false;
    ++movement_;
}

void PathFollower::StartMoving() {
    endMovement();
    if (!path || path->pointCount() == 0) {
        Log::warningf(object().path(), ": PathFollower has no path with points to follow");
        return;
    }
    // The empty-path check above must come first: std::clamp needs an upper bound no lower than 0.
    // With 5 points, a startWaypoint of 9 becomes 4.
    target_ = std::clamp(startWaypoint, 0, path->pointCount() - 1);
    pace_ = speed;
    moving_ = true;
}

void PathFollower::Stop() { endMovement(); }

void PathFollower::Pause() {
    if (moving_) paused_ = true;
}

void PathFollower::Resume() { paused_ = false; }

void PathFollower::SetPath(WaypointPath* newPath) {
    endMovement();
    path = newPath;
    if (newPath) StartMoving();
}

void PathFollower::ChangeSpeed(float newSpeed) {
    speed = newSpeed;
    pace_ = newSpeed;  // the movement in progress goes on from where it is at the new pace
}

void PathFollower::ResetToWaypoint(int index) {
    endMovement();
    if (!path || path->pointCount() == 0) {
        // With no points to limit it, the index is only kept from going negative, and the object
        // stays put.
        currentWaypoint_ = std::max(index, 0);
        return;
    }
    currentWaypoint_ = std::clamp(index, 0, path->pointCount() - 1);
    transform().setPosition(raised(currentWaypoint_));
}

void PathFollower::face(const glm::vec3& d) {
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // A zero direction has no angle, so the present rotation is kept.
    if (flat < 1e-6f && std::abs(d.y) < 1e-6f) return;
    // Forward is -Z: yaw turns it towards -X for positive angles, pitch lifts it towards +Y.
    const float yaw = glm::degrees(std::atan2(-d.x, -d.z));
    // For d = (-1, 1, 0), flat is 1, giving pitch 45 and yaw 90.
    const float pitch = glm::degrees(std::atan2(d.y, flat));
    transform().setEulerAngles({pitch, yaw, 0.f});
}

void PathFollower::onFrame() {
    if (!moving_ || paused_) return;
    if (!path || path->pointCount() == 0) {
        endMovement();
        return;
    }
    const int count = path->pointCount();
    float budget = std::max(pace_, 0.f) * tree().deltaTime();
    glm::vec3 pos = transform().position();
    glm::vec3 heading{0.f};
    // One lap at most per frame: a looping path of zero length must not spin here forever.
    for (int reached = 0; reached < count; ++reached) {
        // The path may have lost points since the target was chosen, in an earlier frame or in the
        // callback.
        target_ = std::min(target_, count - 1);
        const glm::vec3 goal = raised(target_);
        const glm::vec3 gap = goal - pos;
        const float d = glm::length(gap);
        if (d > 1e-6f) heading = gap / d;
        // With a budget of 2 and gaps of 0.5, 1 and 3, two waypoints are passed and the last 0.5
        // goes into the third leg.
        if (d > budget) {
            pos += heading * budget;
            break;
        }
        pos = goal;
        budget -= d;
        currentWaypoint_ = target_;
        const bool last = target_ == count - 1;
        if (last && !loop) {
            transform().setPosition(pos);
            face(heading);
            // Ended before the callback, so that a StartMoving made there is not cancelled on
            // return.
            endMovement();
            if (waypointReached) waypointReached(currentWaypoint_);
            return;
        }
        // Advanced before the callback: done afterwards, it would overwrite the target of a
        // movement started there.
        target_ = last ? 0 : target_ + 1;
        if (waypointReached) {
            const std::uint32_t before = movement_;
            transform().setPosition(pos);
            face(heading);
            waypointReached(currentWaypoint_);
            // A restart leaves moving_ true, so only the counter reveals it.
            if (movement_ != before || paused_) return;
            // Read again, so that a callback that moved the object is not undone.
            pos = transform().position();
        }
    }
    transform().setPosition(pos);
    // Face the leg being travelled; at a waypoint exactly, the next one.
    const glm::vec3 ahead = raised(target_) - pos;
    face(glm::length(ahead) > 1e-6f ? ahead : heading);
}

} // namespace ts
