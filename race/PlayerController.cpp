/*
 * Sorts a hurdle contact by playerIndexValue: 0 ends the race through PlayerMove, 1 removes just
 * this racer and leaves the race running. Any other value does nothing.
 */
#include "race/PlayerController.hpp"

#include "engine/core/Log.hpp"
#include "engine/physics/Collision.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "race/EffectLifetime.hpp"
#include "race/PlayerMove.hpp"

namespace ts {

void PlayerController::describe(Schema<PlayerController>& s) {
    s.field("playerIndexValue", &PlayerController::playerIndexValue)
        .field("paricles", &PlayerController::paricles)
        .field("isShielded", &PlayerController::isShielded);
}

void PlayerController::spawnEffect() {
    if (!paricles) return;
    SceneObject& copy = world().instantiate(*paricles);
    copy.transform().setPosition(transform().position());
    // Identity rotation, so the effect keeps the same orientation however the racer is turned when
    // it hits.
    copy.transform().setRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    EffectLifetime::removeAfter(copy, 5.f);
}

void PlayerController::onCollision(const Collision& collision) {
    if (!collision.object || collision.object->tag() != "Hurdle") return;
    if (playerIndexValue == 0) {
        Log::info("Hurdle Player meet");
        world().vibration().vibrate(100);
        if (PlayerMove::instance) PlayerMove::instance->GamelevelFailed(0);
        spawnEffect();
    }
    if (playerIndexValue == 1) {
        Log::info("Hurdle AI meet");
        world().vibration().vibrate(100);
        // The effect is a separate copy made through the world and only takes this object's
        // position, so it doesn't need the racer to be active.
        object().setActive(false);
        spawnEffect();
    }
}

} // namespace ts
