// Scenery pieces in the batcher: culled, detailed, sorted and shadowed exactly as renderers are,
// in the same batches, and placed through their object's current pose.
#include "tests/engine/platform/BatchScene.hpp"
#include "tests/support/MatrixChecks.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

using Scene = ts::test::BatchScene;

} // namespace

TEST(MeshBatcherScenery, PiecesShareTheRenderersBatchesAndAreLeftOutAlike) {
    Scene s;
    s.renderer("box", {0, 0, -5});
    s.piece("box", {1, 0, -8});
    s.piece("sphere", {-1, 0, -6});
    s.piece("box", {30, 0, -5}, {62, 1, 1});  // centre out of view, reaching into it
    s.piece("box", {0, 0, 5});                // behind the camera
    s.piece("sphere", {0, 0, -150});          // beyond the far plane
    s.piece("box", {40, 0, -5});              // far off to the side
    s.piece("teapot", {0, 0, -5});            // no such mesh: skipped
    // Scenery that is not running draws nothing.
    Scenery& off = s.world.createObject("Off").addComponent<Scenery>();
    off.pieces.resize(2);
    off.setEnabled(false);
    Scenery& hidden = s.world.createObject("Hidden").addComponent<Scenery>();
    hidden.pieces.resize(3);
    hidden.object().setActive(false);
    Scenery& gone = s.world.createObject("Gone").addComponent<Scenery>();
    gone.pieces.resize(4);
    s.world.destroy(gone.object());
    s.world.runFrame();

    const MeshBatcher b = s.batch();
    EXPECT_EQ(Scene::count(b, "box"), 3u);  // one batch for the renderer and the pieces
    EXPECT_EQ(Scene::count(b, "sphere"), 1u);
    EXPECT_EQ(Scene::count(b, "teapot"), 0u);
    EXPECT_EQ(b.drawnCount(), 4u);
    EXPECT_EQ(b.culledCount(), 3u);

    // The same, drawn again: the batcher keeps its batches and refills them.
    MeshBatcher again;
    for (int i = 0; i < 2; ++i) again.build(s.world.system<MeshRendererList>().items, s.world.system<SceneryList>().items, {kViewProjection, kEye, 1e30f});
    EXPECT_EQ(again.batches().size(), b.batches().size());
    EXPECT_EQ(again.drawnCount(), 4u);
}

TEST(MeshBatcherScenery, FarPiecesTakeTheCoarseMeshAndComeInDistanceOrderWithRenderers) {
    Scene s;
    s.piece("test-tree", {0, -1, -4});
    s.piece("test-tree", {0, -1, -60});
    s.piece("test-tree", {0, -1, -60}, glm::vec3(10.f));  // as far, but big: still full
    s.renderer("test-tree", {0, -1, -95});
    const MeshBatcher all = s.batch();
    EXPECT_EQ(Scene::count(all, "test-tree"), 2u);
    EXPECT_EQ(Scene::count(all, "test-tree", MeshDetail::Coarse), 2u);
    const MeshBatcher fogged = s.batch(80.f);
    EXPECT_EQ(fogged.drawnCount(), 3u);
    EXPECT_EQ(fogged.culledCount(), 1u);

    // Nearest first, whichever kind each one is.
    Scene mixed;
    for (float z : {-9.f, -20.f}) mixed.piece("box", {0, 0, z});
    for (float z : {-3.f, -12.f, -6.f}) mixed.renderer("box", {0, 0, z});
    const MeshBatcher b = mixed.batch();
    const MeshBatcher::Batch* boxes = Scene::find(b, "box");
    ASSERT_NE(boxes, nullptr);
    std::vector<float> zs;
    for (const auto& i : boxes->instances) zs.push_back(i.model[3].z);
    EXPECT_EQ(zs, (std::vector<float>{-3.f, -6.f, -9.f, -12.f, -20.f}));
}

TEST(MeshBatcherScenery, InstancesStandWhereTheMovingObjectPutsItsPieces) {
    Scene s;
    SceneObject& level = s.world.createObject("Level");
    level.transform().setPosition({2, 0, -20});
    level.transform().setEulerAngles({0, 30, 0});
    s.scenery().object().setParent(&level, false);
    s.scenery().object().transform().setLocalPosition({0, 1, 3});
    s.piece("test-rock", {1, 0, -2}, {2, 3, 1}).rotation = {10, 45, 0};
    s.piece("cone", {-1, 0, 0}).rotation = {0, 0, 90};
    s.scenery().pieces[0].color = {0.25f, 0.5f, 0.75f, 1.f};
    const SceneryPiece &rock = s.scenery().pieces[0], &cone = s.scenery().pieces[1];

    auto expectPlaced = [&](const char* mesh, const SceneryPiece& p) {
        SCOPED_TRACE(mesh);
        // What an object with the piece's pose under the Scenery object would be.
        SceneObject& twin = s.world.createObject("twin", &s.scenery().object());
        twin.transform().setLocalPosition(p.position);
        twin.transform().setLocalEulerAngles(p.rotation);
        twin.transform().setLocalScale(p.scale);
        const MeshBatcher b = s.batch();
        const MeshBatcher::Batch* batch = Scene::find(b, mesh);
        ASSERT_NE(batch, nullptr);
        ASSERT_EQ(batch->instances.size(), 1u);
        expectNear(batch->instances[0].model, twin.transform().worldMatrix());
        EXPECT_EQ(batch->instances[0].color, glm::vec4(p.color.r, p.color.g, p.color.b, p.color.a));
        s.world.destroy(twin);
    };
    expectPlaced("test-rock", rock);
    expectPlaced("cone", cone);
    level.transform().setPosition({-4, 2, -30});
    level.transform().setEulerAngles({0, -60, 10});
    s.scenery().object().transform().setLocalScale({1, 1.5f, 1});
    expectPlaced("test-rock", rock);
    expectPlaced("cone", cone);
}

TEST(MeshBatcherScenery, ShadowsFallFromPiecesAndRenderersOntoEitherKind) {
    enum Kind { Piece, Renderer };
    struct Case {
        const char* what;
        Kind floor, step, caster;
        glm::vec3 at;
        bool casts;
        bool shadow;
        float groundY;
    };
    // A floor with its top at 0 and a step with its top at 1 over x in 2..4.
    const Case cases[] = {
        {"piece on a piece floor", Piece, Piece, Piece, {0, 0, -8}, true, true, 0.f},
        {"piece on a piece step", Piece, Piece, Piece, {3, 1, -8}, true, true, 1.f},
        {"piece over a piece step", Piece, Piece, Piece, {3, 3, -8}, true, true, 1.f},
        {"renderer on a piece step", Renderer, Piece, Renderer, {3, 1, -8}, true, true, 1.f},
        {"piece on a renderer floor", Renderer, Renderer, Piece, {0, 0, -8}, true, true, 0.f},
        {"piece on a renderer step beside a piece floor", Piece, Renderer, Piece, {3, 1, -8}, true, true, 1.f},
        {"piece that casts none", Piece, Piece, Piece, {0, 0, -8}, false, false, 0.f},
        {"piece over the floor's edge", Piece, Piece, Piece, {12, 0, -8}, true, false, 0.f},
        {"piece too high above the floor", Piece, Piece, Piece, {0, 10, -8}, true, false, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        auto add = [&s](Kind kind, const char* mesh, glm::vec3 at, glm::vec3 scale, bool shadow) {
            if (kind == Piece) s.piece(mesh, at, scale, shadow);
            else s.renderer(mesh, at, scale, shadow);
        };
        add(c.floor, "box", {0, -0.5f, -8}, {20, 1, 20}, false);
        add(c.step, "box", {3, 0.5f, -8}, {2, 1, 4}, false);
        add(c.caster, "test-figure", c.at, glm::vec3(1.f), c.casts);
        const MeshBatcher b = s.batch();
        ASSERT_EQ(b.shadows().size(), c.shadow ? 1u : 0u);
        if (!c.shadow) continue;
        const ShadowSpot& spot = b.shadows()[0];
        EXPECT_NEAR(spot.center.y, c.groundY, 0.05f);
        EXPECT_NEAR(spot.center.x, c.at.x, 1e-4f);
        EXPECT_GT(spot.strength, 0.f);
    }
    // A casting piece is no ground: a runner over a casting slab alone has no shadow, and the
    // slab, with nothing below it, has none either.
    Scene s;
    s.piece("box", {0, -0.5f, -8}, {20, 1, 20}, true);
    s.piece("test-figure", {0, 0, -8}, glm::vec3(1.f), true);
    EXPECT_TRUE(s.batch().shadows().empty());
}
