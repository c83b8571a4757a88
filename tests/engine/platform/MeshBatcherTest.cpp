// Grouping renderers into instanced batches, leaving out what the camera cannot see, and where
// the soft shadows land.
#include "tests/engine/platform/BatchScene.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

using Scene = ts::test::BatchScene;

} // namespace

TEST(MeshBatcher, OneBatchPerMeshWithOnlyTheVisibleRunningRenderers) {
    Scene s;
    s.renderer("box", {0, 0, -5});
    s.renderer("box", {1, 0, -8});
    s.renderer("sphere", {-1, 0, -6});
    s.renderer("box", {0, 0, 5});                 // behind the camera
    s.renderer("sphere", {0, 0, -150});           // beyond the far plane
    s.renderer("box", {40, 0, -5});               // far off to the side
    s.renderer("teapot", {0, 0, -5});             // no such mesh: skipped
    s.renderer("box", {0, 0, -5}).setEnabled(false);
    s.renderer("sphere", {0, 0, -5}).object().setActive(false);
    SceneObject& gone = s.renderer("box", {0, 0, -4}).object();
    s.world.destroy(gone);
    s.world.runFrame();  // the destroyed one is freed

    const MeshBatcher b = s.batch();
    EXPECT_EQ(Scene::count(b, "box"), 2u);
    EXPECT_EQ(Scene::count(b, "sphere"), 1u);
    EXPECT_EQ(Scene::count(b, "teapot"), 0u);
    EXPECT_EQ(b.drawnCount(), 3u);
    EXPECT_EQ(b.culledCount(), 3u);
    // The batch carries each renderer's place and colour.
    for (const auto& batch : b.batches())
        for (const auto& i : batch.instances) EXPECT_LT(i.model[3].z, 0.f);

    // A big object whose centre is out of view but which reaches into it is drawn.
    Scene wide;
    wide.renderer("box", {30, 0, -5}, {62, 1, 1});
    EXPECT_EQ(wide.batch().drawnCount(), 1u);
}

TEST(MeshBatcher, FarThingsTakeTheCoarseMeshAndThoseInTheFullFogAreLeftOut) {
    Scene s;
    s.renderer("test-tree", {0, -1, -4});
    s.renderer("test-tree", {0, -1, -60});
    s.renderer("test-tree", {0, -1, -60}, glm::vec3(10.f));  // as far, but big: still full
    s.renderer("test-tree", {0, -1, -95});
    const MeshBatcher all = s.batch();
    EXPECT_EQ(Scene::count(all, "test-tree"), 2u);
    EXPECT_EQ(Scene::count(all, "test-tree", MeshDetail::Coarse), 2u);
    for (const auto& b : all.batches()) {
        ASSERT_NE(b.shape, nullptr);
        if (b.detail == MeshDetail::Coarse) {
            EXPECT_LT(b.shape->triangleCount(), MeshLibrary::find("test-tree")->triangleCount());
        }
    }
    const MeshBatcher fogged = s.batch(80.f);
    EXPECT_EQ(fogged.drawnCount(), 3u);
    EXPECT_EQ(fogged.culledCount(), 1u);
}

TEST(MeshBatcher, TheFogsEndGoesByDepthAlongTheViewNotByDistance) {
    // The fog is by depth, so a box off to the side is seen while its depth is short of the
    // fog's end, though its distance is past it; one straight ahead as far is gone.
    Scene s;
    s.renderer("box", {30, 0, -75});  // nearest corner: depth 74.5, distance about 80.1
    s.renderer("box", {0, 0, -81});   // depth 80.5
    const MeshBatcher fogged = s.batch(80.f);
    EXPECT_EQ(fogged.drawnCount(), 1u);
    EXPECT_EQ(fogged.culledCount(), 1u);
    const MeshBatcher::Batch* seen = Scene::find(fogged, "box", MeshDetail::Coarse);  // small at that distance
    ASSERT_TRUE(seen && seen->instances.size() == 1u);
    EXPECT_EQ(seen->instances[0].model[3].x, 30.f);
}

TEST(MeshBatcher, InstancesComeNearestFirst) {
    Scene s;
    for (float z : {-9.f, -3.f, -20.f, -6.f}) s.renderer("box", {0, 0, z});
    const MeshBatcher b = s.batch();
    ASSERT_EQ(b.batches().size(), 1u);
    std::vector<float> zs;
    for (const auto& i : b.batches()[0].instances) zs.push_back(i.model[3].z);
    EXPECT_EQ(zs, (std::vector<float>{-3.f, -6.f, -9.f, -20.f}));
}

TEST(MeshBatcher, WhatStandsHighestIsDrawnFirstAndTheGroundLast) {
    Scene s;
    // Added as a scene lists them: the ground, the track on it, a post on the track.
    s.renderer("plane", {0, 0, -10}, {20, 1, 40});
    s.renderer("box", {0, 0.1f, -10}, {4, 0.2f, 30});
    s.renderer("cylinder", {1, 1, -8}, {0.3f, 2, 0.3f});
    s.renderer("sphere", {0, 2, -200});  // beyond the far plane: no batch to draw
    const MeshBatcher b = s.batch();
    std::vector<std::string> order;
    for (std::size_t i : b.drawOrder()) order.push_back(b.batches()[i].mesh);
    EXPECT_EQ(order, (std::vector<std::string>{"cylinder", "box", "plane"}));
}

TEST(MeshBatcher, ShadowsLieOnTheHighestGroundBelowTheCaster) {
    struct Case {
        const char* what;
        glm::vec3 caster;
        bool shadow;
        float groundY;
    };
    // A floor with its top at 0 and a step with its top at 1 over x in 2..4.
    const Case cases[] = {
        {"on the floor", {0, 0, -8}, true, 0.f},
        {"on the step", {3, 1, -8}, true, 1.f},
        {"feet sunk a little into the step", {3, 0.9f, -8}, true, 1.f},
        {"jumping over the step", {3, 3, -8}, true, 1.f},
        {"beside the step, level with its top", {1, 1, -8}, true, 0.f},
        {"over the edge of the floor", {12, 0, -8}, false, 0.f},
        {"too high above the floor", {0, 10, -8}, false, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        s.renderer("box", {0, -0.5f, -8}, {20, 1, 20});
        s.renderer("box", {3, 0.5f, -8}, {2, 1, 4});
        s.renderer("test-figure", c.caster, glm::vec3(1.f), true);
        s.renderer("box", {-3, 0, -8});  // not a caster: no shadow of its own
        const MeshBatcher b = s.batch();
        ASSERT_EQ(b.shadows().size(), c.shadow ? 1u : 0u);
        if (!c.shadow) continue;
        const ShadowSpot& spot = b.shadows()[0];
        EXPECT_NEAR(spot.center.y, c.groundY, 0.05f);
        EXPECT_NEAR(spot.center.x, c.caster.x, 1e-4f);
        EXPECT_GT(spot.radius, 0.2f);
        EXPECT_GT(spot.strength, 0.f);
    }
    // Higher above the ground: a wider, fainter shadow.
    Scene low, high;
    for (Scene* s : {&low, &high}) s->renderer("box", {0, -0.5f, -8}, {20, 1, 20});
    low.renderer("test-figure", {0, 0, -8}, glm::vec3(1.f), true);
    high.renderer("test-figure", {0, 3, -8}, glm::vec3(1.f), true);
    const ShadowSpot a = low.batch().shadows().at(0), b = high.batch().shadows().at(0);
    EXPECT_GT(b.radius, a.radius);
    EXPECT_LT(b.strength, a.strength);
}

// A translucent renderer is no batch's instance and no part of the shadows: it casts none and
// takes none (a caster over a translucent step keeps its shadow on the floor), and the
// translucent ones come farthest first, culled as the others are.
TEST(MeshBatcher, TranslucentThingsStayOutOfTheBatchesAndTheShadowsAndComeFarthestFirst) {
    Scene s;
    s.renderer("box", {0, -0.5f, -8}, {20, 1, 20});
    s.renderer("box", {3, 0.5f, -8}, {2, 1, 4}).opacity = 0.5f;                    // a step, seen through
    s.renderer("test-figure", {3, 1, -8}, glm::vec3(1.f), true);                   // on it
    s.renderer("test-figure", {-3, 0, -5}, glm::vec3(1.f), true).opacity = 0.4f;   // a ghost, near
    s.renderer("test-figure", {-3, 0, -12}, glm::vec3(1.f), true).opacity = 0.4f;  // and far
    s.renderer("test-figure", {0, 0, 20}, glm::vec3(1.f), true).opacity = 0.4f;    // behind the camera
    const MeshBatcher b = s.batch();
    ASSERT_EQ(b.shadows().size(), 1u);
    EXPECT_NEAR(b.shadows()[0].center.y, 0.f, 0.05f) << "the shadow fell on the translucent step";
    EXPECT_EQ(Scene::find(b, "box")->instances.size(), 1u);
    EXPECT_EQ(Scene::find(b, "test-figure")->instances.size(), 1u);
    ASSERT_EQ(b.translucent().size(), 3u);
    EXPECT_EQ(b.drawnCount(), 5u);
    EXPECT_EQ(b.culledCount(), 1u);
    std::vector<float> z;
    for (const MeshBatcher::Translucent& t : b.translucent()) z.push_back(t.instance.model[3].z);
    EXPECT_EQ(z, (std::vector<float>{-12.f, -8.f, -5.f}));
    EXPECT_FLOAT_EQ(b.translucent()[0].opacity, 0.4f);
    EXPECT_FLOAT_EQ(b.translucent()[1].opacity, 0.5f);
}
