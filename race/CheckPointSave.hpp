// CheckPointSave: a trigger on the track that records the current waypoint of a racer entering
// it, as the racer's respawn point.
#pragma once

#include "engine/core/Component.hpp"

namespace ts {

class CheckPointSave : public Component {
public:
    void onTriggerEnter(Collider& other) override;
};

} // namespace ts
