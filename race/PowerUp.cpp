/*
 * Applies an effect on entry and ends it from a timed sequence. onTriggerEnter stores the racer in
 * player, changes mode, pace, props and path, then starts the matching sequence, which waits
 * flyingTime and reads player only afterwards. The mode is shared through GamePlay: while it is
 * powerUp, PlayerMove keeps the racer moving without touch. Flights end through LevelManager,
 * which owns the running path.
 */
#include "race/PowerUp.hpp"

#include "engine/core/Log.hpp"
#include "engine/media/Camera.hpp"
#include "engine/motion/Animator.hpp"
#include "engine/motion/PathFollower.hpp"
#include "engine/motion/WaypointPath.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "race/GamePlay.hpp"
#include "race/LevelManager.hpp"
#include "race/PlayerController.hpp"

namespace ts {
namespace {

constexpr float kFlightFieldOfView = 40.f;

// Both helpers accept null and return null for a racer without the component, so the setters built
// on them quietly do nothing then.
Animator* animatorOf(SceneObject* racer) { return racer ? racer->getComponentInChildren<Animator>(true) : nullptr; }
PathFollower* followerOf(SceneObject* racer) { return racer ? racer->getComponent<PathFollower>() : nullptr; }

void setActive(const Ref<SceneObject>& o, bool active) {
    if (o) o->setActive(active);
}

void setMode(GameplayType type) {
    if (GamePlay::instance) GamePlay::instance->gamePlayType = type;
}

void setShielded(SceneObject* racer, bool shielded) {
    if (auto* c = racer ? racer->getComponent<PlayerController>() : nullptr) c->isShielded = shielded;
}

// The follower's own speed change, so a movement in progress takes the new pace too.
void setPace(SceneObject* racer, float speed, float animationSpeed) {
    if (PathFollower* f = followerOf(racer)) f->ChangeSpeed(speed);
    if (Animator* a = animatorOf(racer)) a->speed = animationSpeed;
}

} // namespace

void PowerUp::describe(Schema<PowerUp>& s) {
    s.field("powerUpType", &PowerUp::powerUpType)
        .field("path", &PowerUp::path)
        .field("player", &PowerUp::player)
        .field("childPlayer", &PowerUp::childPlayer)
        .field("playerJetpack", &PowerUp::playerJetpack)
        .field("jetPackToHide", &PowerUp::jetPackToHide)
        .field("playerGlider", &PowerUp::playerGlider)
        .field("gliderToHide", &PowerUp::gliderToHide)
        .field("playerShield", &PowerUp::playerShield)
        .field("shieldToHide", &PowerUp::shieldToHide)
        .field("flyingTime", &PowerUp::flyingTime)
        .field("landingPoint", &PowerUp::landingPoint);
}

void PowerUp::onTriggerEnter(Collider& other) {
    SceneObject& racer = other.object();
    if (racer.tag() != "Player") return;
    player = &racer;
    switch (powerUpType) {
    case PowerUpType::flying:
        Log::info("flying");
        // A glider flight leaves the pace alone, which is why LandPlayer has none to bring back.
        takeOff(racer, gliderToHide, playerGlider);
        flyOnPath(racer);
        startSequence(LandPlayer());
        break;
    case PowerUpType::fastFlying:
        Log::info("fast flying");
        takeOff(racer, jetPackToHide, playerJetpack);
        // Set before flyOnPath, so that the movement built for the flight path already has the
        // fast pace.
        setPace(&racer, kFastSpeed, 2.f);
        flyOnPath(racer);
        startSequence(LandFastPlayer());
        break;
    case PowerUpType::speedFast:
        setMode(GameplayType::powerUp);
        Log::info("fast speed");
        // The boost stays on the running path: no camera change, no pose and no landing, just the
        // shield, the pace and the mode.
        setShielded(&racer, true);
        setActive(shieldToHide, false);
        setActive(playerShield, true);
        setPace(&racer, kFastSpeed, 2.f);
        startSequence(SlowDownPlayer());
        break;
    }
}

// The part shared by both flights. It changes neither path nor pace; the caller does that, and
// passes the pair of props to swap.
void PowerUp::takeOff(SceneObject& racer, const Ref<SceneObject>& hide, const Ref<SceneObject>& show) {
    setMode(GameplayType::powerUp);
    if (Camera* cam = Camera::main(world())) cam->fieldOfView = kFlightFieldOfView;
    setShielded(&racer, true);
    if (childPlayer) {
        // Lying flat: pitched a quarter turn, keeping the racer's heading and roll.
        const glm::vec3 e = racer.transform().eulerAngles();
        // These are world angles, so the model takes the racer's heading at this moment: a racer
        // at (0, 30, 0) gives the model (90, 30, 0).
        childPlayer->transform().setEulerAngles({90.f, e.y, e.z});
    }
    if (Animator* a = animatorOf(&racer)) {
        a->setBool("canRun", false);
        a->setBool("isFlying", true);
    }
    setActive(hide, false);
    setActive(show, true);
}

// From the follower's own start waypoint, at its current speed.
void PowerUp::flyOnPath(SceneObject& racer) {
    // Only the path change is skipped. takeOff has already run, and the caller still starts the
    // landing sequence.
    if (!path) {
        Log::warningf(object().path(), ": PowerUp has no flight path; the racer stays on its own");
        return;
    }
    if (PathFollower* f = followerOf(&racer)) {
        // Ends the movement on the running path before the flight path replaces it.
        f->Stop();
        f->SetPath(path.get());
    }
}

// Puts the racer back on its path first, then straightens it: the racer loses its roll but keeps
// pitch and heading, and the model's identity local rotation undoes the flat pose of takeOff,
// lining it up with its parent again.
void PowerUp::landOnRunningPath() {
    if (LevelManager::instance) LevelManager::instance->LandPlayer(landingPoint);
    if (player) {
        const glm::vec3 e = player->transform().eulerAngles();
        player->transform().setEulerAngles({e.x, e.y, 0.f});
    }
    if (childPlayer) childPlayer->transform().setLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
}

Sequence PowerUp::LandPlayer() {
    co_await waitSeconds(flyingTime);
    // From here on PlayerMove listens to touch again, so during the race the "canRun" set below
    // lasts only until it next writes that flag from the finger.
    setMode(GameplayType::normal);
    if (Animator* a = animatorOf(player.get())) {
        a->setBool("isFlying", false);
        a->setBool("canRun", true);
    }
    setActive(playerGlider, false);
    landOnRunningPath();
}

Sequence PowerUp::LandFastPlayer() {
    co_await waitSeconds(flyingTime);
    setMode(GameplayType::normal);
    if (Animator* a = animatorOf(player.get())) {
        a->setBool("isFlying", false);
        a->setBool("canRun", true);
    }
    // Comes before the landing, so the running movement that LandPlayer builds starts at
    // kRunOnSpeed. The speed PlayerMove writes while touched applies only to a movement built
    // after that.
    setPace(player.get(), kRunOnSpeed, 1.f);
    setActive(playerJetpack, false);
    landOnRunningPath();
}

// The racer never left its running path, so nothing has to land. The pace change reaches the
// movement in progress, which drops from 30 to 13 on the spot.
Sequence PowerUp::SlowDownPlayer() {
    co_await waitSeconds(flyingTime);
    setActive(playerShield, false);
    setMode(GameplayType::normal);
    setShielded(player.get(), false);
    setPace(player.get(), kRunOnSpeed, 1.f);
}

} // namespace ts
