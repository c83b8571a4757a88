/*
 * Chooses between two failure lines each time its object is enabled, from the selected character's
 * "isDance" flag.
 */
#include "race/FailReason.hpp"

#include "core/GameConstant.hpp"
#include "engine/motion/Animator.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

void FailReason::describe(Schema<FailReason>& s) {
    s.field("playerAnim", &FailReason::playerAnim)
        .field("hitByHurdle", &FailReason::hitByHurdle)
        .field("beatenByRacer", &FailReason::beatenByRacer);
}

void FailReason::onEnable() {
    const int i = GameConstant::playerIndex;
    // A bad index or an unset animator counts as not dancing, so beatenByRacer shows.
    const Animator* a = i >= 0 && std::size_t(i) < playerAnim.size() ? playerAnim[std::size_t(i)].get() : nullptr;
    const bool hit = a && a->getBool("isDance");
    if (hitByHurdle) hitByHurdle->setActive(hit);
    if (beatenByRacer) beatenByRacer->setActive(!hit);
}

} // namespace ts
