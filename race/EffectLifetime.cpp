/*
 * Starts a scaled-time wait on the first frame and destroys the owning object when it ends.
 */
#include "race/EffectLifetime.hpp"

#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

void EffectLifetime::describe(Schema<EffectLifetime>& s) { s.field("seconds", &EffectLifetime::seconds); }

void EffectLifetime::onFirstFrame() { startSequence(expire()); }

Sequence EffectLifetime::expire() {
    co_await waitSeconds(seconds);
    world().destroy(object());
}

void EffectLifetime::removeAfter(SceneObject& object, float seconds) {
    EffectLifetime* life = object.getComponent<EffectLifetime>();
    // An object that already has the component keeps that one, so it never gets a second countdown
    // from here.
    if (!life) life = &addRegistered<EffectLifetime>(object);
    life->seconds = seconds;
}

} // namespace ts
