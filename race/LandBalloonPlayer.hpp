// LandBalloonPlayer: the landing balloon scene. Between StartMoving and the player's figure
// reaching its point (or StopMoving), both figures walk towards their points at 1 world unit per
// second with "canWalk" on; the rest of the time both stand with "canWalk" off. Only the
// player's figure decides the arrival: the AI's stops wherever it is then.
//
// Each figure needs an animator with "canWalk" (on it or below it).
#pragma once

#include "engine/core/Component.hpp"

namespace ts {

template <class T> class Schema;

class LandBalloonPlayer : public Component {
public:
    Ref<SceneObject> player;
    Ref<SceneObject> enemyOne;
    Ref<SceneObject> finalPointPlayer;
    Ref<SceneObject> finalPointEnemy;
    bool canMove = false;

    static constexpr float kArrived = 0.1f;     // world units
    static constexpr float kWalkSpeed = 1.f;    // world units per second

    static void describe(Schema<LandBalloonPlayer>& s);
    void onFrame() override;

    void StartMoving();
    void StopMoving();
};

} // namespace ts
