/*
 * Turns hurdle contacts with the trigger into one shared flag, which holds whatever the latest
 * stay or exit wrote.
 */
#include "race/Holder.hpp"

#include "core/GameConstant.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/physics/Collider.hpp"

namespace ts {

void Holder::onTriggerStay(Collider& other) {
    if (other.object().tag() == "Hurdle") GameConstant::holderValue = 1;
}

void Holder::onTriggerExit(Collider& other) {
    if (other.object().tag() == "Hurdle") GameConstant::holderValue = 0;
}

} // namespace ts
