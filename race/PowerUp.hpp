// PowerUp: a pickup on the track (a trigger). When the player's racer (tag "Player") enters it,
// the race goes into power-up mode for flyingTime seconds: a glider or jetpack flight along
// `path` that lands the racer back on its running path at waypoint landingPoint, or a shield
// with a speed boost. Any other object passes through. The pickup stays armed: every entry
// starts one more effect, each ended by its own timed sequence, whatever happened meanwhile.
//
// The racer must carry a path follower, a PlayerController and an animator (on it or below);
// a flight needs `path`, and LevelManager::instance to land the racer.
#pragma once

#include "engine/core/Component.hpp"
#include "race/PowerUpType.hpp"

namespace ts {

class WaypointPath;
template <class T> class Schema;

class PowerUp : public Component {
public:
    PowerUpType powerUpType = PowerUpType::flying;
    Ref<WaypointPath> path;  // the flight path
    Ref<SceneObject> player;  // the racer that took it last
    Ref<SceneObject> childPlayer;  // the racer's model, laid flat for a flight
    Ref<SceneObject> playerJetpack;
    Ref<SceneObject> jetPackToHide;
    Ref<SceneObject> playerGlider;
    Ref<SceneObject> gliderToHide;
    Ref<SceneObject> playerShield;
    Ref<SceneObject> shieldToHide;
    float flyingTime = 0.f;  // seconds of every effect
    int landingPoint = 0;    // waypoint of the running path a flight lands at

    // Speeds of a jetpack flight or a boost, and of the run after either.
    static constexpr float kFastSpeed = 30.f;
    static constexpr float kRunOnSpeed = 13.f;

    static void describe(Schema<PowerUp>& s);
    void onTriggerEnter(Collider& other) override;

    // The ends of the effects, started by the entry.
    Sequence LandPlayer();
    Sequence LandFastPlayer();
    Sequence SlowDownPlayer();

private:
    void takeOff(SceneObject& racer, const Ref<SceneObject>& hide, const Ref<SceneObject>& show);
    void flyOnPath(SceneObject& racer);
    void landOnRunningPath();
};

} // namespace ts
