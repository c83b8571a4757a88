/*
 * Shows the winning figure and, once the race is finished, walks it towards its move point, where
 * the balloon's own animator is switched on. Both frame callbacks ask winner() for the figure, so
 * they follow the shared GameConstant::playerWinValue and do nothing while it names no usable
 * entry.
 */
#include "race/FlyBalloon.hpp"

#include "core/GameConstant.hpp"
#include "engine/motion/Animator.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "race/GamePlay.hpp"

namespace ts {
namespace {

void setWalk(SceneObject& figure, bool walk) {
    if (auto* a = figure.getComponentInChildren<Animator>(true)) a->setBool("canWalk", walk);
}

} // namespace

void FlyBalloon::describe(Schema<FlyBalloon>& s) {
    s.field("players", &FlyBalloon::players).field("movePoints", &FlyBalloon::movePoints);
}

int FlyBalloon::winner() const {
    // The win value counts from 1: a value of 1 gives index 0, and 0 gives -1, which means no
    // winner.
    const int i = GameConstant::playerWinValue - 1;
    if (i < 0 || std::size_t(i) >= players.size() || std::size_t(i) >= movePoints.size()) return -1;
    // Both entries must be set, because onFrame dereferences the figure and its point without
    // another check.
    if (!players[std::size_t(i)] || !movePoints[std::size_t(i)]) return -1;
    return i;
}

void FlyBalloon::onFirstFrame() {
    const int i = winner();
    if (i >= 0) players[std::size_t(i)]->setActive(true);
}

void FlyBalloon::onFrame() {
    const int i = winner();
    if (i < 0) return;
    SceneObject& figure = *players[std::size_t(i)];
    const glm::vec3 to = movePoints[std::size_t(i)]->transform().position();
    if (glm::distance(figure.transform().position(), to) < kArrived) {
        setWalk(figure, false);
        if (auto* balloon = object().getComponent<Animator>()) balloon->setEnabled(true);
    }
    if (GamePlay::instance && GamePlay::instance->isGameFinished) {
        // Straight towards the point, never past it.
        const glm::vec3 from = figure.transform().position();
        const glm::vec3 gap = to - from;
        const float d = glm::length(gap);
        const float step = kWalkSpeed * world().deltaTime();
        // With a gap of 10 and a step of 0.5 the figure moves a twentieth of the way. The test
        // against step also avoids dividing by zero when the figure already stands on the point.
        figure.transform().setPosition(d <= step ? to : from + gap * (step / d));
        setWalk(figure, true);
    }
}

} // namespace ts
