/*
 * Turns the tag of whatever crosses the line into a racer number for PlayerMove::GameFinish; other
 * tags are ignored, without a vibration.
 */
#include "race/FinishingLine.hpp"

#include "engine/physics/Collider.hpp"
#include "engine/runtime/World.hpp"
#include "race/PlayerMove.hpp"

namespace ts {

void FinishingLine::onTriggerEnter(Collider& other) {
    const std::string& tag = other.object().tag();
    int racer = tag == "Player" ? 0 : tag == "AI" ? 1 : -1;
    if (racer < 0) return;
    if (PlayerMove::instance) PlayerMove::instance->GameFinish(racer);
    world().vibration().vibrate(100);
}

} // namespace ts
