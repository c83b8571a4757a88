// Procedural meshes: well formed, closed, facing outward, and the size the library promises;
// meshes added by name.
#include "engine/media/MeshLibrary.hpp"
#include "tests/support/MeshChecks.hpp"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;


// Checks the meshes that MeshLibrary hands out by name, how names are added and replaced, and how
// Mesh::append joins transformed copies. The library is reached through static calls and shared by
// the tests, so a name added by one stays for those after it. This test wants one case for each
// name, and therefore relies on running before the test that adds another.
TEST(MeshLibrary, EveryMeshIsWellFormedClosedAndOfTheDocumentedSize) {
    const glm::vec3 h(0.5f);
    // The tests' own models (tests/engine/TestMeshes.hpp) stand on y = 0 and are 1 tall.
    const MeshCase cases[] = {
        {"box", true, -h, h, 1e-5f},
        {"sphere", true, -h, h, 1e-5f},
        {"cylinder", true, -h, h, 1e-5f},
        {"capsule", true, {-0.25f, -0.5f, -0.25f}, {0.25f, 0.5f, 0.25f}, 1e-5f},
        {"cone", true, -h, h, 1e-5f},
        {"plane", false, {-0.5f, 0.f, -0.5f}, {0.5f, 0.f, 0.5f}, 1e-5f},
        {"test-tree", true, {-0.3f, 0.f, -0.3f}, {0.3f, 1.f, 0.3f}, 1e-3f},
        {"test-rock", true, {-0.5f, 0.f, -0.4f}, {0.5f, 0.6f, 0.4f}, 0.04f},
        {"test-figure", true, {-0.3f, 0.f, -0.3f}, {0.3f, 1.f, 0.3f}, 1e-3f},
    };
    ASSERT_EQ(std::size(cases), MeshLibrary::names().size()) << "a mesh without a case here";
    for (const MeshCase& c : cases)
        expectMeshCase(c, MeshLibrary::find(c.name), MeshLibrary::find(c.name, MeshDetail::Coarse));
}

TEST(MeshLibrary, FindsByNameOnceAndRefusesUnknownNames) {
    EXPECT_EQ(MeshLibrary::find("sphere"), MeshLibrary::find("sphere"));  // built once, shared
    // Each detail level has a mesh of its own, so the coarse one must not be served from the full
    // one's place.
    EXPECT_NE(MeshLibrary::find("sphere"), MeshLibrary::find("sphere", MeshDetail::Coarse));
    // Names are case sensitive, and an unknown name gives null instead of a fallback mesh.
    EXPECT_EQ(MeshLibrary::find("Sphere"), nullptr);
    EXPECT_EQ(MeshLibrary::find(""), nullptr);
    EXPECT_FALSE(MeshLibrary::known("teapot"));
    // build() returns a mesh by value, so an unknown name shows as a mesh without indices, not as
    // null.
    EXPECT_TRUE(MeshLibrary::build("teapot").indices.empty());
}

TEST(MeshLibrary, AMeshAddedByNameIsBuiltOnceAndAReplacementLeavesTheOldOneStanding) {
    int built = 0;
    // The builder counts its runs through a reference to a local, which lets the test see when
    // building happens.
    MeshLibrary::add("test-added", [&built](MeshDetail) {
        ++built;
        return MeshLibrary::box();
    });
    EXPECT_TRUE(MeshLibrary::known("test-added"));
    EXPECT_EQ(built, 0) << "built when first asked for, not when added";
    const Mesh* first = MeshLibrary::find("test-added");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(MeshLibrary::find("test-added"), first);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(MeshLibrary::names().back(), "test-added") << "after the primitives and earlier meshes";

    // Replaced: a renderer still holding the old mesh draws it; find() builds the new one.
    MeshLibrary::add("test-added", [](MeshDetail) { return MeshLibrary::sphere(8, 6); });
    const Mesh* second = MeshLibrary::find("test-added");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // The first pointer is read again after the replacement, so the old mesh has to stay alive and
    // unchanged.
    EXPECT_EQ(first->triangleCount(), MeshLibrary::box().triangleCount());
    EXPECT_EQ(second->triangleCount(), MeshLibrary::sphere(8, 6).triangleCount());
    std::size_t named = 0;
    // Each comparison adds 0 or 1. Replacing a mesh must reuse its name's entry, not list the name
    // twice.
    for (const auto& n : MeshLibrary::names()) named += n == "test-added";
    EXPECT_EQ(named, 1u);
}

TEST(Mesh, AppendMovesNormalsAndKeepsMirroredCopiesFacingOut) {
    const Mesh unit = MeshLibrary::box();
    struct Case {
        const char* what;
        glm::mat4 transform;
    };
    // A negative determinant turns triangles inside out: "mirrored" has -1 and needs its winding
    // flipped, while "mirrored twice" has -1 * -2 * 1 = 2 and must keep it.
    const Case cases[] = {
        {"stretched", glm::scale(glm::mat4(1.f), {4.f, 1.f, 0.25f})},
        {"turned", glm::rotate(glm::translate(glm::mat4(1.f), {3, 0, 0}), 0.7f, glm::normalize(glm::vec3(1, 2, 3)))},
        {"mirrored", glm::scale(glm::mat4(1.f), {-1.f, 1.f, 1.f})},
        {"mirrored twice", glm::scale(glm::mat4(1.f), {-1.f, -2.f, 1.f})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh m;
        // An untouched copy goes in first, so the second has to offset its indices past existing
        // vertices.
        m.append(unit, glm::mat4(1.f), glm::vec4(1.f), "first");
        m.append(unit, c.transform, {1, 0, 0, 0}, "second");
        expectWellFormed(m);
        EXPECT_EQ(unmatchedEdges(m), 0);
        // The volumes of both copies add up. A mirrored copy left inside out would give 1 - 1 = 0
        // and fail; the doubly mirrored one gives 1 + 2 = 3.
        EXPECT_GT(signedVolume(m), 0.f);
        ASSERT_EQ(m.parts.size(), 2u);
        // The second part starts right where the first copy's indices end.
        EXPECT_EQ(m.parts[1].firstIndex, unit.indices.size());
        EXPECT_EQ(m.parts[1].indexCount, unit.indices.size());
        // The last vertex belongs to the second copy, so it carries that copy's tint.
        EXPECT_EQ(m.tints.back(), glm::vec4(1, 0, 0, 0));
    }
}
