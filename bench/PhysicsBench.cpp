// The collision world's costs on a race-sized scene: 40 racers and moving hurdles (kinematic
// bodies moved every step) among 200 fixed colliders (track pieces, markers and trigger zones).
// Targets: a physics step at most 100 us; at least 1,000,000 ray queries per second.
#include "engine/physics/BoxCollider.hpp"
#include "engine/physics/CapsuleCollider.hpp"
#include "engine/physics/Collision.hpp"
#include "engine/physics/CollisionWorld.hpp"
#include "engine/physics/PhysicsBody.hpp"
#include "engine/physics/SphereCollider.hpp"
#include "engine/runtime/World.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ts;

namespace {

// Hears every callback, as a game component would.
class Counter : public Component {
public:
    int calls = 0;
    void onCollision(const Collision&) override { ++calls; }
    void onTriggerEnter(Collider&) override { ++calls; }
    void onTriggerStay(Collider&) override { ++calls; }
    void onTriggerExit(Collider&) override { ++calls; }
};

constexpr int kFixed = 200;
constexpr int kMoving = 40;
constexpr float kTrackLength = 400.f;

struct RaceScene {
    World w;
    std::vector<SceneObject*> movers;
    float t = 0.f;

    RaceScene() {
        // Five lanes of fixed pieces along -Z, every 2 m of track: boxes, posts, balls, and a
        // trigger zone every fourth piece.
        for (int i = 0; i < kFixed; ++i) {
            SceneObject& o = w.createObject("fixed" + std::to_string(i));
            o.transform().setLocalPosition({float(i % 5 - 2) * 3.f, 0.f, -float(i / 5) * (kTrackLength / (kFixed / 5))});
            o.addComponent<Counter>();
            switch (i % 4) {
            case 0: {
                auto& zone = o.addComponent<BoxCollider>();
                zone.size = {3.f, 3.f, 1.f};
                zone.isTrigger = true;
                break;
            }
            case 1: o.addComponent<BoxCollider>().size = {2.f, 1.f, 0.5f}; break;
            case 2: o.addComponent<CapsuleCollider>(); break;
            default: o.addComponent<SphereCollider>(); break;
            }
        }
        // Racers (capsules) and swinging hurdles (boxes), each its own kinematic body.
        for (int i = 0; i < kMoving; ++i) {
            SceneObject& o = w.createObject("mover" + std::to_string(i));
            o.addComponent<PhysicsBody>();
            o.addComponent<Counter>();
            if (i % 2 == 0)
                o.addComponent<CapsuleCollider>();
            else
                o.addComponent<BoxCollider>().size = {1.5f, 0.5f, 0.5f};
            movers.push_back(&o);
        }
        move();
        w.system<CollisionWorld>().physicsStep(0.02f);
    }

    // Racers run down the lanes at 8 to 12 m/s; hurdles swing across them.
    void move() {
        t += 0.02f;
        for (int i = 0; i < kMoving; ++i) {
            Transform& tr = movers[std::size_t(i)]->transform();
            const float lane = float(i % 5 - 2) * 3.f;
            const float z = -std::fmod(t * (8.f + float(i % 5)) + float(i) * 9.f, kTrackLength);
            if (i % 2 == 0) {
                tr.setLocalPosition({lane, 0.f, z});
            } else {
                tr.setLocalPosition({lane + 2.f * std::sin(t * 3.f + float(i)), 0.f, -float(i) * 10.f});
                tr.setLocalEulerAngles({0.f, t * 90.f, 0.f});
            }
        }
    }
};

void BM_PhysicsStep40Moving200Fixed(benchmark::State& state) {
    RaceScene scene;
    CollisionWorld& cw = scene.w.system<CollisionWorld>();
    std::size_t pairs = 0, steps = 0;
    for (auto _ : state) {
        scene.move();
        cw.physicsStep(0.02f);
        pairs += cw.touchingPairCount();
        ++steps;
    }
    state.counters["touching_pairs"] = double(pairs) / double(steps ? steps : 1);
}
BENCHMARK(BM_PhysicsStep40Moving200Fixed)->Unit(benchmark::kMicrosecond);

// Rays down the lanes and across them, from spread-out points; nothing moves in between.
// Each query first looks at all 240 colliders for moves, unless told they did not move.
void BM_RaycastRaceScene(benchmark::State& state) {
    const RayOptions options{.includeTriggers = false, .reusePoses = state.range(0) != 0};
    RaceScene scene;
    CollisionWorld& cw = scene.w.system<CollisionWorld>();
    std::vector<std::pair<glm::vec3, glm::vec3>> rays;
    for (int i = 0; i < 1024; ++i) {
        const glm::vec3 from{float(i % 7 - 3) * 2.f, 0.2f * float(i % 3), -float(i % 97) * 4.f};
        const glm::vec3 dir = i % 3 == 0 ? glm::vec3(1.f, 0.f, -0.2f) : glm::vec3(0.f, 0.f, -1.f);
        rays.emplace_back(from, dir);
    }
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto& [from, dir] = rays[i++ & 1023];
        auto hit = cw.raycast(from, dir, 30.f, options);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hit_share"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RaycastRaceScene)->ArgName("reusePoses")->Arg(0)->Arg(1);

} // namespace
