// Helpers for the collision world tests: a component that journals the collision and trigger
// callbacks it hears, as "label:enter Other", and a world with shorthand for colliders, one
// physics step per frame.
#pragma once

#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Collision.hpp"
#include "engine/physics/CollisionWorld.hpp"
#include "engine/physics/PhysicsBody.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "engine/runtime/World.hpp"
#include "tests/support/Recorder.hpp"

#include <functional>
#include <string>

namespace ts::test {

class ContactRecorder : public Component {
public:
    explicit ContactRecorder(Journal* j = nullptr, std::string name = {}) : journal(j), label(std::move(name)) {}

    Journal* journal = nullptr;
    std::string label;
    // Run inside the callback after it was journaled, to test changes made from callbacks.
    std::function<void(ContactRecorder&, Collider&)> onEnterDo, onStayDo, onExitDo;
    std::function<void(ContactRecorder&, const Collision&)> onCollisionDo;
    Collision last;

    void onCollision(const Collision& c) override {
        last = c;
        note("hit", *c.collider);
        if (auto run = onCollisionDo) run(*this, c);
    }
    void onTriggerEnter(Collider& other) override { noteAndRun("enter", other, onEnterDo); }
    void onTriggerStay(Collider& other) override { noteAndRun("stay", other, onStayDo); }
    void onTriggerExit(Collider& other) override { noteAndRun("exit", other, onExitDo); }

private:
    void note(const char* what, Collider& other) {
        if (journal) journal->add((label.empty() ? object().name() : label) + ":" + what + " " + other.object().name());
    }
    void noteAndRun(const char* what, Collider& other, const std::function<void(ContactRecorder&, Collider&)>& action) {
        note(what, other);
        if (auto run = action) run(*this, other);  // the action may clear itself
    }
};

// A world stepped one physics step per frame.
struct PhysicsScene {
    Journal j;  // outlives the world, whose tear-down still reports
    World w;

    CollisionWorld& collisions() { return w.system<CollisionWorld>(); }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) w.runFrame(World::kPhysicsStep);
    }

    // An object at `at` with a recorder; `body` gives it a PhysicsBody.
    SceneObject& object(const std::string& name, glm::vec3 at, bool body = false, SceneObject* parent = nullptr) {
        SceneObject& o = w.createObject(name, parent);
        o.transform().setLocalPosition(at);
        if (body) o.addComponent<PhysicsBody>();
        o.addComponent<ContactRecorder>(&j);
        return o;
    }
    BoxCollider& box(SceneObject& o, glm::vec3 size = glm::vec3(1.f), bool trigger = false) {
        auto& c = o.addComponent<BoxCollider>();
        c.size = size;
        c.isTrigger = trigger;
        return c;
    }
    SphereCollider& ball(SceneObject& o, float radius = 0.5f, bool trigger = false) {
        auto& c = o.addComponent<SphereCollider>();
        c.radius = radius;
        c.isTrigger = trigger;
        return c;
    }
    // A static trigger box and a racer (a ball with a body), both with recorders.
    SceneObject& zone(const std::string& name, glm::vec3 at, glm::vec3 size = glm::vec3(2.f)) {
        SceneObject& o = object(name, at);
        box(o, size, true);
        return o;
    }
    SceneObject& racer(const std::string& name, glm::vec3 at) {
        SceneObject& o = object(name, at, true);
        ball(o);
        return o;
    }
};

} // namespace ts::test
