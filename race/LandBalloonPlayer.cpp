/*
 * Moves two figures under one flag, canMove. StartMoving and StopMoving only flip it, so their
 * effect shows at the next onFrame, which tests arrival, then writes both animators, then walks
 * both figures if the flag is still on.
 */
#include "race/LandBalloonPlayer.hpp"

#include "engine/motion/Animator.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {
namespace {

void setWalk(const Ref<SceneObject>& figure, bool walk) {
    if (!figure) return;
    if (auto* a = figure->getComponentInChildren<Animator>(true)) a->setBool("canWalk", walk);
}

// Straight towards the point by at most `step`, never past it.
void walkTowards(const Ref<SceneObject>& figure, const Ref<SceneObject>& point, float step) {
    if (!figure || !point) return;
    const glm::vec3 from = figure->transform().position();
    const glm::vec3 to = point->transform().position();
    const float d = glm::distance(from, to);
    // The first case also covers a figure already on its point, where d is 0 and must not divide.
    // With d 0.5 and step 0.02 the figure covers 4% of the gap.
    figure->transform().setPosition(d <= step ? to : from + (to - from) * (step / d));
}

} // namespace

void LandBalloonPlayer::describe(Schema<LandBalloonPlayer>& s) {
    s.field("player", &LandBalloonPlayer::player)
        .field("enemyOne", &LandBalloonPlayer::enemyOne)
        .field("finalPointPlayer", &LandBalloonPlayer::finalPointPlayer)
        .field("finalPointEnemy", &LandBalloonPlayer::finalPointEnemy)
        .field("canMove", &LandBalloonPlayer::canMove)
        .op("StartMoving", &LandBalloonPlayer::StartMoving)
        .op("StopMoving", &LandBalloonPlayer::StopMoving);
}

void LandBalloonPlayer::StartMoving() { canMove = true; }
void LandBalloonPlayer::StopMoving() { canMove = false; }

void LandBalloonPlayer::onFrame() {
    // Tested before the animators are written, so the frame that finds the player's figure closer
    // than kArrived already stands both figures. Without either reference, only StopMoving ends
    // the walk.
    if (player && finalPointPlayer &&
        glm::distance(player->transform().position(), finalPointPlayer->transform().position()) < kArrived)
        canMove = false;
    setWalk(player, canMove);
    setWalk(enemyOne, canMove);
    if (!canMove) return;
    const float step = kWalkSpeed * world().deltaTime();
    walkTowards(player, finalPointPlayer, step);
    walkTowards(enemyOne, finalPointEnemy, step);
}

} // namespace ts
