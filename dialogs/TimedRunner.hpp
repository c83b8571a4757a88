// TimedRunner: the player's character in the timed mode. It takes the spawned level's path
// ("PlayerPath" under the controller's spawnedLevel) once the level is there, shows the figure
// of the saved character, and runs along the path only while the screen is touched and the clock
// runs: in play, the objective dialog closed, the level's timer counting. A hurdle sends it a few
// waypoints back and holds it for a moment, so a hit costs time, not the level. Reaching the last
// waypoint ends the run once and makes the onFinish calls (the scene wires them to the
// controller's result). The follow camera stands aside while the level's cut scene plays, so
// the cut scene's own camera draws.
//
// Put it before the PathFollower on the same object: its per-frame hook then runs first, and a
// touch moves the character in the frame it starts.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/motion/Animator.hpp"
#include "engine/motion/PathFollower.hpp"
#include "engine/scene/BoundCall.hpp"

#include <string>
#include <vector>

namespace ts {

class GameplayScript_Handler;
class Validation;
template <class T> class Schema;

class TimedRunner : public Component {
public:
    std::vector<Ref<SceneObject>> figures;  // one per character index
    std::vector<Ref<Animator>> anims;       // the figures' animators, same order
    Ref<PathFollower> follower;
    Ref<SceneObject> followCamera;
    std::string levelPath = "PlayerPath";
    float runSpeed = 5.f;
    int setBackWaypoints = 2;
    float stumbleTime = 0.8f;
    BoundCallList onFinish;

    static void describe(Schema<TimedRunner>& s);
    void validate(Validation& v) const;
    void onFirstFrame() override;
    void onFrame() override;
    void onCollision(const Collision& collision) override;

    bool finished() const { return finished_; }
    int character() const { return character_; }

private:
    bool takePath(const GameplayScript_Handler& gsh);
    bool clockRuns(const GameplayScript_Handler& gsh) const;
    void setRunning(bool run);
    Animator* anim() const;

    WaypointPath* path_ = nullptr;
    int character_ = 0;
    float stumble_ = 0.f;
    bool finished_ = false;
    bool noPath_ = false;
};

} // namespace ts
