/*
 * Loads the saved character index into the shared GameConstant::playerIndex when the component is
 * created, with 0 when nothing is saved, and later uses that index to pick the animator that
 * leaves its run state.
 */
#include "race/AnimationController.hpp"

#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "engine/motion/Animator.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"

namespace ts {

void AnimationController::describe(Schema<AnimationController>& s) {
    s.field("playerAnim", &AnimationController::playerAnim).op("GameWinAnimation", &AnimationController::GameWinAnimation);
}

void AnimationController::onCreate() {
    instance = this;
    GameConstant::playerIndex = world().store().readInt(SavedKeys::currentSelectedPlayer, 0);
}

void AnimationController::GameWinAnimation() {
    const int i = GameConstant::playerIndex;
    // The saved index may not fit the list: with three animators, -1 or 3 returns here before
    // anything is indexed.
    if (i < 0 || std::size_t(i) >= playerAnim.size()) return;
    if (Animator* a = playerAnim[std::size_t(i)].get()) a->setBool("canRun", false);
}

} // namespace ts
