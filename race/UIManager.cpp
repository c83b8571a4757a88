/*
 * Shows the player's progress as a bar, from the straight-line distance to endPosition against the
 * whole distance measured on the first frame. If either end is unset, entireDistance keeps its
 * earlier value.
 */
#include "race/UIManager.hpp"

#include "engine/media/ui/Image.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"

#include <algorithm>

namespace ts {

void UIManager::describe(Schema<UIManager>& s) {
    s.field("startPosition", &UIManager::startPosition)
        .field("endPosition", &UIManager::endPosition)
        .field("player", &UIManager::player)
        .field("distanceLeft", &UIManager::distanceLeft)
        .field("entireDistance", &UIManager::entireDistance)
        .field("progressionBarPlayer", &UIManager::progressionBarPlayer)
        .field("lastValue", &UIManager::lastValue);
}

void UIManager::onFirstFrame() {
    if (startPosition && endPosition)
        entireDistance = glm::distance(startPosition->transform().position(), endPosition->transform().position());
}

void UIManager::onFrame() {
    // A stretch of no length would divide by zero.
    if (!player || !endPosition || entireDistance <= 0.f) return;
    // The cap keeps target from going below 0 when the player is farther away than the start. With
    // 100 in all and 25 left, target is 0.75.
    distanceLeft = std::min(glm::distance(player->transform().position(), endPosition->transform().position()), entireDistance);
    const float target = (entireDistance - distanceLeft) / entireDistance;
    if (progressionBarPlayer) {
        const float fill = progressionBarPlayer->fillAmount();
        // Closes a tenth of the gap in a 0.02 s frame; the limit of 1 stops frames over 0.2 s from
        // overshooting.
        progressionBarPlayer->setFillAmount(fill + (target - fill) * std::min(1.f, 5.f * world().deltaTime()));
    }
    lastValue = target;
}

} // namespace ts
