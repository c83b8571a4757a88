// FinishingLine: a trigger at the end of the track. A racer tagged "Player" or "AI" entering it
// ends the race through the player runner (0 or 1) and vibrates the device; it keeps no state.
#pragma once

#include "engine/core/Component.hpp"

namespace ts {

class FinishingLine : public Component {
public:
    void onTriggerEnter(Collider& other) override;
};

} // namespace ts
