// PlayerController: on each racer's character. A physical contact with an object tagged
// "Hurdle" fails the player's character (0) or takes the AI racer (1) out of the race; either
// way the device vibrates and a copy of the effect template appears for 5 seconds.
#pragma once

#include "engine/core/Component.hpp"

namespace ts {

template <class T> class Schema;

class PlayerController : public Component {
public:
    int playerIndexValue = 0;   // 0 the player's character, 1 an AI racer
    Ref<SceneObject> paricles;  // effect template, copied where the character meets a hurdle
    bool isShielded = false;    // set by pickups; the hurdle rule applies whatever it holds

    static void describe(Schema<PlayerController>& s);
    void onCollision(const Collision& collision) override;

private:
    void spawnEffect();
};

} // namespace ts
