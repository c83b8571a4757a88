// Small pieces for the track tests that need no whole race: the race's flags on their own, an
// AI racer standing on a straight path, and boxes placed in the collision world.
#pragma once

#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CollisionWorld.hpp"
#include "race/EnemyAI.hpp"
#include "tests/race/RaceTestSupport.hpp"

#include <string>

namespace ts::test {

// A race controller on an inactive object: no hooks run, only its flags are read. The race has
// started and not finished.
inline GamePlay& raceFlags(World& world) {
    SceneObject& o = world.createObject("RaceFlags");
    o.setActive(false);
    GamePlay& game = addRegistered<GamePlay>(o);
    game.isGameStarted = true;
    GamePlay::instance = &game;
    return game;
}

// A box centred at `at`; `trigger` makes it a trigger zone. Without a body it is static.
inline SceneObject& block(World& world, const std::string& name, const std::string& tag, glm::vec3 at, glm::vec3 size,
                          bool trigger = false) {
    SceneObject& o = world.createObject(name);
    o.setTag(tag);
    o.transform().setPosition(at);
    auto& box = addRegistered<BoxCollider>(o);
    box.size = size;
    box.isTrigger = trigger;
    return o;
}

// The AI racer at the origin facing -Z on a straight path, its movement started. Its pace is
// 0 unless given, so what it sees stays where it was put.
struct AiRacer {
    SceneObject* object = nullptr;
    PathFollower* follower = nullptr;
    Animator* anim = nullptr;
    EnemyAI* ai = nullptr;

    AiRacer(World& world, float pace = 0.f) {
        SceneObject& track = world.createObject("AiTrack");
        auto& path = addRegistered<WaypointPath>(track);
        path.points = straightTrack(0.f, 20);
        object = &world.createObject("AI Player One");
        object->setTag("AI");
        follower = &addRegistered<PathFollower>(*object);
        follower->path = &path;
        follower->speed = pace;
        addRegistered<PhysicsBody>(*object);
        addRegistered<SphereCollider>(*object).radius = 0.4f;
        SceneObject& figure = world.createObject("Figure", object);  // the run animation bobs it
        anim = &addRegistered<Animator>(figure);
        anim->controller = "runner";
        ai = &addRegistered<EnemyAI>(*object);
        follower->StartMoving();
    }

    void hold() {
        anim->setBool("canRun", false);
        follower->Pause();
    }
    void run() {
        anim->setBool("canRun", true);
        follower->Resume();
    }
    bool running() const { return follower->isMoving() && anim->getBool("canRun"); }
    bool held() const { return follower->isPaused() && !anim->getBool("canRun"); }
};

} // namespace ts::test
