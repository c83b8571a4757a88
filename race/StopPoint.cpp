/*
 * Rolls a number when an AI racer enters, and either lets it pass or pauses its path and run
 * animation until a timed sequence releases it. The racer's parts are kept in members because the
 * sequence needs them after the trigger call has returned.
 */
#include "race/StopPoint.hpp"

#include "engine/motion/Animator.hpp"
#include "engine/motion/PathFollower.hpp"
#include "engine/physics/BoxCollider.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "race/GamePlay.hpp"

namespace ts {

void StopPoint::describe(Schema<StopPoint>& s) {
    s.field("tempObj", &StopPoint::tempObj).field("tempAnim", &StopPoint::tempAnim).field("tempInt", &StopPoint::tempInt);
}

void StopPoint::setArmed(bool armed) {
    if (auto* box = object().getComponent<BoxCollider>()) box->setEnabled(armed);
}

void StopPoint::onTriggerEnter(Collider& other) {
    SceneObject& racer = other.object();
    if (racer.tag() != "AI") return;
    tempInt = world().random().range(0, 16);
    setArmed(false);
    tempObj = racer.getComponent<PathFollower>();
    tempAnim = racer.getComponentInChildren<Animator>(true);
    // Rolls 0 to 10 hold the racer, 11 to 15 let it pass.
    if (tempInt > 10) return;  // through, and disarmed for good
    if (tempAnim) tempAnim->setBool("canRun", false);
    if (tempObj) tempObj->Pause();
    startSequence(WaitBeforeStartAgain());
}

Sequence StopPoint::WaitBeforeStartAgain() {
    co_await waitSeconds(world().random().range(1, 4));
    // If the race ended during the wait, the racer stays paused and the box stays off.
    if (GamePlay::instance && GamePlay::instance->isGameFinished) co_return;
    if (tempAnim) tempAnim->setBool("canRun", true);
    if (tempObj) tempObj->Resume();
    co_await waitSeconds(0.5);
    setArmed(true);
}

} // namespace ts
