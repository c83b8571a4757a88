// RayCastChanger: a trigger that gives the AI racer a new scan pattern (EnemyAI::hurdleType)
// for the stretch of track that follows. Any object tagged "AI" fires it, but the racer changed
// is always the active scene object named "AI Player One".
#pragma once

#include "engine/core/Component.hpp"

namespace ts {

class EnemyAI;
template <class T> class Schema;

class RayCastChanger : public Component {
public:
    int hurdleTpe = 1;
    Ref<EnemyAI> tempObj;  // found on the last entry

    static void describe(Schema<RayCastChanger>& s);
    void onTriggerEnter(Collider& other) override;
};

} // namespace ts
