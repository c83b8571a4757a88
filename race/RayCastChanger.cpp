/*
 * Passes this trigger's hurdleTpe on to the AI racer, which is looked up by name at each entry and
 * kept in tempObj.
 */
#include "race/RayCastChanger.hpp"

#include "engine/core/Log.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "race/EnemyAI.hpp"

namespace ts {

void RayCastChanger::describe(Schema<RayCastChanger>& s) {
    s.field("hurdleTpe", &RayCastChanger::hurdleTpe).field("tempObj", &RayCastChanger::tempObj);
}

void RayCastChanger::onTriggerEnter(Collider& other) {
    if (other.object().tag() != "AI") return;
    SceneObject* racer = world().find("AI Player One");
    // A missing object and an object without EnemyAI both end as null, so either one leaves every
    // racer's pattern unchanged.
    tempObj = racer ? racer->getComponent<EnemyAI>() : nullptr;
    if (!tempObj) {
        Log::info("tempObj name is null");
        return;
    }
    Log::infof("tempObj name is ", tempObj->object().name(), " (", tempObj->typeName(), ")");
    tempObj->hurdleType = hurdleTpe;
}

} // namespace ts
