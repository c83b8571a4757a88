/*
 * Moves the player's figure along the spawned level's waypoint path for as long as the screen is
 * touched and the clock runs. onFirstFrame settles the character; from then on onFrame takes the
 * path once the controller has spawned the level, tests for the finish and passes one yes or no to
 * setRunning. onCollision sets the runner back and starts stumble_, which onFrame counts down
 * before running is allowed again. finished_ closes both, so onFinish is invoked once.
 */
#include "dialogs/TimedRunner.hpp"

#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "dialogs/GameplayScript_Handler.hpp"
#include "dialogs/LevelModel_Handler.hpp"
#include "dialogs/TimerScript.hpp"
#include "engine/core/Log.hpp"
#include "engine/runtime/World.hpp"
#include "engine/motion/CameraRig.hpp"
#include "engine/motion/WaypointPath.hpp"
#include "engine/physics/Collision.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/Input.hpp"
#include "engine/services/KeyValueStore.hpp"

#include <algorithm>

namespace ts {

void TimedRunner::describe(Schema<TimedRunner>& s) {
    s.field("figures", &TimedRunner::figures)
        .field("anims", &TimedRunner::anims)
        .field("follower", &TimedRunner::follower)
        .field("followCamera", &TimedRunner::followCamera)
        .field("levelPath", &TimedRunner::levelPath)
        .field("runSpeed", &TimedRunner::runSpeed)
        .field("setBackWaypoints", &TimedRunner::setBackWaypoints)
        .field("stumbleTime", &TimedRunner::stumbleTime)
        .field("onFinish", &TimedRunner::onFinish);
}

void TimedRunner::validate(Validation& v) const {
    if (!follower) v.error("follower", "must be set");
    if (figures.empty()) v.error("figures", "must hold at least one figure");
    // An empty list is accepted: anim() then gives null and the figures run without animation. A
    // list of another length would pair figures with the wrong animators.
    if (!anims.empty() && anims.size() != figures.size()) v.error("anims", "must hold one animator per figure");
    if (levelPath.empty() || levelPath.size() > 80) v.error("levelPath", "must be a child's name of 1 to 80 characters");
    if (!(runSpeed > 0.f && runSpeed <= 50.f)) v.error("runSpeed", "must be more than 0 and at most 50");
    if (setBackWaypoints < 0 || setBackWaypoints > 20) v.error("setBackWaypoints", "must be 0 to 20");
    if (!(stumbleTime >= 0.f && stumbleTime <= 10.f)) v.error("stumbleTime", "must be 0 to 10 seconds");
}

void TimedRunner::onFirstFrame() {
    const int saved = world().store().readInt(SavedKeys::currentSelectedPlayer, 0);
    character_ = saved;
    // With 4 figures, a saved 7 or -1 becomes 0. The sign is tested before the cast, since a
    // negative number turns into a huge unsigned one. The result is shared through
    // GameConstant::playerIndex, which the controller puts into the run record.
    if (saved < 0 || std::size_t(saved) >= figures.size()) {
        Log::warningf("saved \"", SavedKeys::currentSelectedPlayer, "\" ", saved, " is not a character of the timed mode: using 0");
        character_ = 0;
    }
    GameConstant::playerIndex = character_;
    if (CameraRig* rig = CameraRig::instance.get()) rig->characterIndex = character_;
    for (std::size_t i = 0; i < figures.size(); ++i)
        if (figures[i]) figures[i]->setActive(int(i) == character_);
    if (follower) follower->speed = runSpeed;
}

Animator* TimedRunner::anim() const {
    if (std::size_t(character_) >= anims.size()) return nullptr;
    return anims[std::size_t(character_)].get();
}

// True once the runner has a path. A level not yet spawned is no failure: nothing is latched and
// the next frame tries again. A level without a usable path sets noPath_, so the search and its
// warning are not repeated every frame.
bool TimedRunner::takePath(const GameplayScript_Handler& gsh) {
    if (path_ || noPath_ || !follower || !gsh.spawnedLevel) return path_ != nullptr;
    SceneObject* holder = gsh.spawnedLevel->findChild(levelPath);
    WaypointPath* p = holder ? holder->getComponent<WaypointPath>() : nullptr;
    // One point is not enough: the finish test in onFrame compares with pointCount() - 1, so at
    // waypoint 0 of a one-point path the race would be won at once.
    if (!p || p->pointCount() < 2) {
        Log::warningf("the timed level ", gsh.spawnedLevel->name(), " has no path \"", levelPath, "\" to run on");
        noPath_ = true;  // said once; the runner stands
        return false;
    }
    path_ = p;
    follower->path = Ref<WaypointPath>(p);
    follower->startWaypoint = 0;
    follower->ResetToWaypoint(0);
    return true;
}

// The clock runs once the objective dialog has been closed and the level's timer is counting;
// the runner moves only then, so no ground is won before the clock starts or after it stops.
bool TimedRunner::clockRuns(const GameplayScript_Handler& gsh) const {
    if (!gsh.inPlay()) return false;
    // inPlay stays true under the objective dialog, so the dialog needs its own test here.
    if (gsh.objDialoug && gsh.objDialoug->activeSelf()) return false;
    const LevelModel_Handler* model = gsh.currentLevelModel.get();
    const TimerScript* timer = model ? model->timerScript.get() : nullptr;
    return timer && timer->object().activeInHierarchy() && !timer->stopTimer;
}

// Called every frame, so it acts on the follower's present state: a paused one resumes, a standing
// one starts, a moving one just goes on.
void TimedRunner::setRunning(bool run) {
    if (!follower) return;
    if (run) {
        follower->ChangeSpeed(runSpeed);
        if (follower->isPaused()) follower->Resume();
        else if (!follower->isMoving()) {
            // takePath left startWaypoint at 0; it is brought up to the waypoint reached before
            // the follower is started again.
            follower->startWaypoint = follower->currentWaypoint();
            follower->StartMoving();
        }
    } else if (follower->isMoving()) {
        follower->Pause();
    }
    if (Animator* a = anim()) a->setBool("canRun", run);
}

void TimedRunner::onFrame() {
    GameplayScript_Handler* gsh = GameplayScript_Handler::gsh.get();
    if (!gsh) return;
    const LevelModel_Handler* model = gsh->currentLevelModel.get();
    // Done ahead of the early return below, so the camera is off during the cut scene and back
    // after it even when the level has no path or the race is over.
    if (followCamera) followCamera->setActive(!(model && model->containsCutScene && !model->cutSceneEnded()));
    if (finished_ || !takePath(*gsh)) return;
    // On a path of 5 points the race ends at waypoint 4. finished_ is set before onFinish is
    // invoked, so nothing it calls can bring a second finish.
    if (follower->currentWaypoint() >= path_->pointCount() - 1) {
        finished_ = true;
        setRunning(false);
        follower->Stop();
        invokeAll(onFinish);
        return;
    }
    // Counts down in game time and stops at 0. A stumble of 1 second at 0.02 a frame holds the
    // runner for about 50 frames, even with the screen touched.
    stumble_ = std::max(0.f, stumble_ - world().deltaTime());
    setRunning(stumble_ <= 0.f && clockRuns(*gsh) && world().input().touching());
}

void TimedRunner::onCollision(const Collision& collision) {
    // A path_ implies a follower, as takePath sets it only with one, so the calls below need no
    // test of their own.
    if (finished_ || !path_ || !collision.object || collision.object->tag() != "Hurdle") return;
    world().vibration().vibrate(100);
    setRunning(false);
    // With a set-back of 2, a hit at waypoint 5 returns the runner to 3, and a hit at 1 to 0 and
    // not to -1.
    follower->ResetToWaypoint(std::max(0, follower->currentWaypoint() - setBackWaypoints));
    stumble_ = stumbleTime;
}

} // namespace ts
