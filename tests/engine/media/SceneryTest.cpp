// Scenery in the world: what a scene file says about its pieces, where each piece stands, and
// the running list the window draws from.
#include "engine/media/Scenery.hpp"
#include "engine/media/MeshLibrary.hpp"
#include "engine/media/RenderTypes.hpp"
#include "engine/runtime/World.hpp"
#include "tests/engine/media/MediaTestScene.hpp"
#include "tests/support/MatrixChecks.hpp"
#include "tests/support/RunProcess.hpp"

#include <algorithm>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

// A level's root moved and turned, its Scenery one level down, as the race levels nest them.
constexpr const char* kLevel = R"({"objects": [{"name": "Level",
    "transform": {"position": [5, 1, 0], "rotation": [0, 90, 0]},
    "children": [{"name": "Scenery", "transform": {"position": [0, 0, 2]}, "components": [{"type": "Scenery", "fields": {"pieces": [
        {"mesh": "box", "color": "#aabbcc", "position": [0, -0.15, -10], "rotation": [0, 30, 0], "scale": [9, 0.3, 20], "castShadow": true},
        {"mesh": "test-tree", "position": [12, 0, -4]},
        {"mesh": "test-rock", "position": [1, 2, 3], "rotation": [20, 40, 60], "scale": [2, 3, 4]},
        {"position": [0, 0, -1], "rotation": [0, 90, 0], "scale": [2, 1, 1]}
    ]}}]}]}]})";

std::vector<SceneObject*> loadFromFile(World& w, const std::string& json) {
    test::TempDir dir;
    dir.write("level.json", json);
    SceneBuild b(w, "level.json", [](const std::string&, std::vector<std::string>&) { return nullptr; });
    b.startFile(dir.file("level.json"));
    b.finish();
    EXPECT_TRUE(b.errors().empty()) << (b.errors().empty() ? "" : b.errors().front());
    std::vector<SceneObject*> out;
    for (auto& r : b.takeRoots()) out.push_back(&w.attach(std::move(r)));
    return out;
}

glm::mat4 pieceWorld(Scenery& s, std::size_t i) { return s.object().transform().worldMatrix() * s.placed().at(i).local; }

void expectNear(const glm::vec3& got, const glm::vec3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

bool listed(World& w, Scenery& s) {
    const auto& items = w.system<SceneryList>().items;
    return std::find(items.begin(), items.end(), &s) != items.end();
}

} // namespace

TEST(Scenery, ScenesFromTextAndFromFilesGiveEveryPieceItsFieldsOrTheDefaults) {
    registerRenderTypes();
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "from a file" : "from text");
        World w;
        const auto roots = fromFile ? loadFromFile(w, kLevel) : test::loadScene(w, kLevel);
        ASSERT_EQ(roots.size(), 1u);
        auto* s = roots[0]->findChild("Scenery")->getComponent<Scenery>();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->pieces.size(), 4u);

        const SceneryPiece& slab = s->pieces[0];
        EXPECT_EQ(slab.mesh, "box");
        EXPECT_EQ(slab.color, (Color{0xaa / 255.f, 0xbb / 255.f, 0xcc / 255.f, 1.f}));
        expectNear(slab.position, {0, -0.15f, -10});
        expectNear(slab.rotation, {0, 30, 0});
        expectNear(slab.scale, {9, 0.3f, 20});
        EXPECT_TRUE(slab.castShadow);

        const SceneryPiece& tree = s->pieces[1];  // only mesh and position given
        EXPECT_EQ(tree.mesh, "test-tree");
        EXPECT_EQ(tree.color, Color{});
        expectNear(tree.rotation, glm::vec3(0.f));
        expectNear(tree.scale, glm::vec3(1.f));
        EXPECT_FALSE(tree.castShadow);
        EXPECT_EQ(s->pieces[3].mesh, "box");  // no mesh named: a box

        // Each piece found its mesh when the component started running.
        ASSERT_EQ(s->placed().size(), 4u);
        EXPECT_EQ(s->placed()[1].mesh, MeshLibrary::find("test-tree"));
        EXPECT_EQ(s->placed()[3].mesh, MeshLibrary::find("box"));
    }
}

TEST(Scenery, APieceStandsWhereAnObjectWithTheSamePoseWouldUnderItsMovingParents) {
    registerRenderTypes();
    World w;
    auto& s = *test::loadScene(w, kLevel)[0]->findChild("Scenery")->getComponent<Scenery>();

    // By hand, the last piece: (1, 0, 0) is scaled to (2, 0, 0), turned 90 degrees left to
    // (0, 0, -2), moved to (0, 0, -3); the Scenery object puts it at (0, 0, -1) in the level,
    // whose turn takes it to (-1, 0, 0) and whose place to (4, 1, 0).
    expectNear(glm::vec3(pieceWorld(s, 3) * glm::vec4(1, 0, 0, 1)), {4, 1, 0});

    // Every piece against a child object given the same local pose through Transform.
    auto compareWithObjects = [&] {
        for (std::size_t i = 0; i < s.pieces.size(); ++i) {
            SCOPED_TRACE("piece " + std::to_string(i));
            const SceneryPiece& p = s.pieces[i];
            SceneObject& twin = w.createObject("twin", &s.object());
            twin.transform().setLocalPosition(p.position);
            twin.transform().setLocalEulerAngles(p.rotation);
            twin.transform().setLocalScale(p.scale);
            expectNear(pieceWorld(s, i), twin.transform().worldMatrix());
            w.destroy(twin);
        }
    };
    compareWithObjects();
    // The level moves and turns: the pieces go with it, nothing to redo.
    SceneObject& level = *w.find("Level");
    level.transform().setLocalPosition({-3, 4, 7});
    level.transform().setLocalEulerAngles({10, -45, 5});
    level.transform().setLocalScale({1, 2, 1});
    compareWithObjects();
    expectNear(glm::vec3(pieceWorld(s, 3)[3]), level.transform().transformPoint({0, 0, 1}));  // 2 along, then 1 back
}

TEST(Scenery, RunTimeChangesToThePiecesAreTakenUp) {
    World w;
    auto& s = w.createObject("Scenery").addComponent<Scenery>();  // starts with no pieces
    EXPECT_TRUE(s.placed().empty());
    s.pieces.resize(2);
    s.pieces[1].position = {0, 0, -5};
    ASSERT_EQ(s.placed().size(), 2u);  // a new count is seen at once
    expectNear(glm::vec3(s.placed()[1].local[3]), {0, 0, -5});

    s.pieces[1].position = {3, 0, 0};
    s.pieces[1].mesh = "teapot";
    s.piecesChanged();  // an edit in place needs telling
    expectNear(glm::vec3(s.placed()[1].local[3]), {3, 0, 0});
    EXPECT_EQ(s.placed()[1].mesh, nullptr);  // drawn as nothing
}

TEST(Scenery, SceneFilesNameTheFaultyPieceAndField) {
    registerRenderTypes();
    struct Case {
        const char* pieces;
        std::vector<const char*> errors;  // each must appear in one error, in order; none: loads
    };
    const Case cases[] = {
        {R"([])", {}},
        {R"([{}])", {}},
        {R"([{"mesh": "box"}, {"mesh": "cone"}, {"mesh": "test-tree"}, {"mesh": "teapot"}])",
         {"Scenery.pieces[3].mesh: no mesh named \"teapot\" (known: box,"}},
        {R"([{"mesh": "Box"}, {"mesh": "test-rock"}, {"mesh": ""}])",
         {"Scenery.pieces[0].mesh: no mesh named \"Box\"", "Scenery.pieces[2].mesh: no mesh named \"\""}},
        {R"([{"mesh": "box", "rotation": [0, 30]}])", {"Scenery.pieces[0].rotation"}},
        {R"([{"position": [0, 0, 0]}, {"colour": "#ffffff"}])", {"Scenery.pieces[1].colour: unknown field"}},
        {R"([{"castShadow": 1}])", {"Scenery.pieces[0].castShadow: expected a boolean"}},
        {R"({"mesh": "box"})", {"Scenery.pieces: expected an array"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pieces);
        World w;
        const std::string json = std::string(R"({"objects": [{"name": "Level", "components": [{"type": "Scenery", "fields": {"pieces": )") +
                                 c.pieces + "}}]}]}";
        const auto errors = test::sceneErrors(w, json);
        ASSERT_EQ(errors.size(), c.errors.size()) << (errors.empty() ? "" : errors.front());
        for (std::size_t i = 0; i < errors.size(); ++i) {
            EXPECT_NE(errors[i].find("Level: "), std::string::npos) << errors[i];
            EXPECT_NE(errors[i].find(c.errors[i]), std::string::npos) << errors[i];
        }
        if (!errors.empty()) {
            EXPECT_TRUE(w.roots().empty());  // nothing of a faulty scene is attached
        }
    }
}

TEST(Scenery, ListedExactlyWhileRunning) {
    registerRenderTypes();
    World w;
    SceneObject& level = w.createObject("Level");
    auto& a = addRegistered<Scenery>(w.createObject("a", &level));
    auto& b = addRegistered<Scenery>(w.createObject("b"));
    auto& c = addRegistered<Scenery>(w.createObject("c"));
    EXPECT_TRUE(listed(w, a) && listed(w, b) && listed(w, c));

    level.setActive(false);  // through the parent
    EXPECT_FALSE(listed(w, a));
    b.setEnabled(false);
    EXPECT_FALSE(listed(w, b));
    EXPECT_TRUE(listed(w, c));  // the others' removal kept it
    level.setActive(true);
    b.setEnabled(true);
    EXPECT_TRUE(listed(w, a) && listed(w, b));

    w.destroy(c.object());
    EXPECT_TRUE(listed(w, c));  // until the end of the frame
    w.runFrame();
    EXPECT_EQ(w.system<SceneryList>().items.size(), 2u);
    EXPECT_TRUE(listed(w, a) && listed(w, b));

    // Levels loaded inactive (all but the one in play) are listed only once switched on; a copy
    // brings its pieces and runs on its own.
    const auto roots = test::loadScene(w, R"({"objects": [{"name": "Level2", "active": false, "components": [
        {"type": "Scenery", "fields": {"pieces": [{"mesh": "test-rock", "position": [1, 2, 3]}]}}]}]})");
    auto& later = *roots[0]->getComponent<Scenery>();
    EXPECT_FALSE(listed(w, later));
    roots[0]->setActive(true);
    EXPECT_TRUE(listed(w, later));
    auto& copy = *w.instantiate(*roots[0]).getComponent<Scenery>();
    EXPECT_TRUE(listed(w, copy));
    ASSERT_EQ(copy.pieces.size(), 1u);
    EXPECT_EQ(copy.pieces[0].mesh, "test-rock");
    expectNear(glm::vec3(copy.placed().at(0).local[3]), {1, 2, 3});
    EXPECT_EQ(w.system<SceneryList>().items.size(), 4u);
}
