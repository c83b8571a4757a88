// Path followers, animators and the follow camera, per frame.
#include "engine/media/Camera.hpp"
#include "engine/motion/Animator.hpp"
#include "engine/motion/CameraRig.hpp"
#include "engine/motion/PathFollower.hpp"
#include "engine/motion/WaypointPath.hpp"
#include "race/RaceAnimations.hpp"
#include "engine/runtime/World.hpp"

#include <benchmark/benchmark.h>
#include <cmath>

using namespace ts;

// Followers looping a 64-point track given as child objects (the loaded form), each frame.
static void BM_FrameWithFollowers(benchmark::State& state) {
    World w;
    SceneObject& track = w.createObject("Track");
    auto& path = track.addComponent<WaypointPath>();
    for (int i = 0; i < 64; ++i) {
        const float a = float(i) / 64.f * 6.2831853f;
        // The points lie on a circle of radius 40 in the XZ plane: i = 16 gives a quarter turn, so
        // about (0, 0, 40). The angle stops one step short of a full turn, so the last point does
        // not double the first.
        w.createObject("P" + std::to_string(i), &track).transform().setPosition({40.f * std::cos(a), 0.f, 40.f * std::sin(a)});
    }
    for (int i = 0; i < state.range(0); ++i) {
        auto& f = w.createObject("Racer").addComponent<PathFollower>();
        f.path = &path;
        f.loop = true;
        // Speeds cycle from 8 to 14, so the followers spread out along the one path they share.
        f.speed = 8.f + float(i % 7);
        f.StartMoving();
    }
    for (auto _ : state) w.runFrame();
    // Counts one item per follower per frame, which keeps the rates of the three sizes comparable.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithFollowers)->Arg(1)->Arg(100)->Arg(1000);

// Running figures with four limbs each.
static void BM_FrameWithRunningFigures(benchmark::State& state) {
    // The static's initialiser registers the animations once per process, however often the
    // library calls this function.
    static const bool animationsAdded = (registerRaceAnimations(), true);
    (void)animationsAdded;
    World w;
    for (int i = 0; i < state.range(0); ++i) {
        SceneObject& o = w.createObject("Figure");
        // With its limbs each figure is five objects, so the 1000 run holds 5000.
        for (const char* n : {"LegL", "LegR", "ArmL", "ArmR"}) w.createObject(n, &o);
        auto& a = o.addComponent<Animator>();
        a.controller = "runner";
        a.setBool("canRun", true);
    }
    for (auto _ : state) w.runFrame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithRunningFigures)->Arg(100)->Arg(1000);

// The race's camera: one rig, two cameras, following a moving character.
static void BM_FrameWithFollowCamera(benchmark::State& state) {
    World w;
    SceneObject& hero = w.createObject("Hero");
    // Built detached so that target, anchor name and cameras are set before the tree joins the
    // world.
    auto tree = w.makeDetached("CamControl");
    auto& rig = tree->addComponent<CameraRig>();
    rig.target = {&hero};
    rig.anchorName = "anchor";
    for (int i = 0; i < 2; ++i) rig.cameras.push_back(&w.createObject("Cam").addComponent<Camera>());
    w.attach(std::move(tree));
    for (auto _ : state) {
        // Moved before each frame, so the rig never settles on a standing target.
        hero.transform().translate({0.f, 0.f, -0.1f});
        w.runFrame();
    }
}
BENCHMARK(BM_FrameWithFollowCamera);
