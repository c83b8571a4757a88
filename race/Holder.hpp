// Holder: a hurdle-holder zone. While an object tagged "Hurdle" stays inside it,
// GameConstant::holderValue is 1 (written on every physics step it stays); a hurdle leaving sets
// it to 0. All zones share the one flag. The AI racer waits at a "Temp" marker while it is 1.
//
// Its scene object's collider must be a trigger, and each moving hurdle needs a physics body so
// that the zone hears it.
#pragma once

#include "engine/core/Component.hpp"

namespace ts {

class Holder : public Component {
public:
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;
};

} // namespace ts
