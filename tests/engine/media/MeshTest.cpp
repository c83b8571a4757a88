// Procedural meshes: well formed, closed, facing outward, and the size the library promises.
#include "engine/media/MeshLibrary.hpp"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

using namespace ts;

namespace {

using Key = std::tuple<long, long, long>;

// Rounds to a grid of 0.0001, so vertices that share a place but differ in normal or tint get the
// same key: 0.50004 and 0.49996 both become 5000.
Key weld(const glm::vec3& p) { return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)}; }

// Each directed edge between welded positions must be matched by the reverse edge: then every
// edge has two sides and the surface has no hole, however the parts are split into vertices.
int unmatchedEdges(const Mesh& m) {
    std::map<std::pair<Key, Key>, int> edges;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
        for (int e = 0; e < 3; ++e) {
            const Key a = weld(m.positions[m.indices[i + std::size_t(e)]]);
            const Key b = weld(m.positions[m.indices[i + std::size_t((e + 1) % 3)]]);
            // One triangle alone leaves its three edges at +1 and their reverses at -1, so it
            // counts as 6 unmatched. A neighbour wound the same way brings them to 0; one wound
            // the other way runs along the shared edge in the same direction and leaves it at 2.
            ++edges[{a, b}];
            --edges[{b, a}];
        }
    int bad = 0;
    for (const auto& [edge, balance] : edges) bad += balance != 0;
    return bad;
}

// Positive when the triangles wind counter-clockwise seen from outside.
float signedVolume(const Mesh& m) {
    // Each term is six times the signed volume of the tetrahedron from the origin to a triangle.
    // The sum is independent of where the origin lies only for a closed surface, so callers check
    // the edges too.
    double v = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
        v += glm::dot(m.positions[m.indices[i]], glm::cross(m.positions[m.indices[i + 1]], m.positions[m.indices[i + 2]]));
    return float(v / 6.0);
}

// The order matters: array sizes and index range are checked before the triangle loop uses the
// indices to read positions and normals. A failed ASSERT leaves this helper, not the test that
// called it.
void expectWellFormed(const Mesh& m) {
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    ASSERT_EQ(m.normals.size(), m.positions.size());
    ASSERT_EQ(m.tints.size(), m.positions.size());
    for (std::uint32_t i : m.indices) ASSERT_LT(i, m.vertexCount());
    for (const auto& n : m.normals) ASSERT_NEAR(glm::length(n), 1.f, 1e-4f);
    int backwards = 0, degenerate = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const std::uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        const glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        // The cross product is twice the triangle's area as a vector. Near zero it has no usable
        // direction, so such a triangle is counted apart and not tested for facing.
        if (glm::length(face) < 1e-7f) {
            ++degenerate;
            continue;
        }
        // Light falls on the side the normals say, so they must agree with the winding.
        if (glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]) <= 0.f) ++backwards;
    }
    EXPECT_EQ(degenerate, 0);
    EXPECT_EQ(backwards, 0);
}

} // namespace

TEST(MeshLibrary, EveryMeshIsWellFormedClosedAndOfTheDocumentedSize) {
    struct Case {
        const char* name;
        bool closed;
        glm::vec3 min, max;  // expected bounds
        float tolerance;
    };
    const glm::vec3 h(0.5f);
    // Models: stand on y = 0, about 1 tall, within a unit footprint.
    const Case cases[] = {
        {"box", true, -h, h, 1e-5f},
        {"sphere", true, -h, h, 1e-5f},
        {"cylinder", true, -h, h, 1e-5f},
        {"capsule", true, {-0.25f, -0.5f, -0.25f}, {0.25f, 0.5f, 0.25f}, 1e-5f},
        {"cone", true, -h, h, 1e-5f},
        {"plane", false, {-0.5f, 0.f, -0.5f}, {0.5f, 0.f, 0.5f}, 1e-5f},
        {"runner", true, {-0.3f, 0.f, -0.2f}, {0.3f, 1.f, 0.2f}, 0.12f},
        {"balloon", true, {-0.31f, 0.f, -0.31f}, {0.31f, 1.f, 0.31f}, 0.05f},
        {"tree", true, {-0.31f, 0.f, -0.31f}, {0.31f, 1.f, 0.31f}, 0.05f},
        {"rock", true, {-0.5f, 0.f, -0.45f}, {0.5f, 0.6f, 0.45f}, 0.12f},
        {"flag", true, {-0.03f, 0.f, -0.03f}, {0.48f, 1.06f, 0.03f}, 0.03f},
        {"arrow", true, {-0.21f, -0.06f, -0.5f}, {0.21f, 0.06f, 0.5f}, 0.02f},
    };
    // Adding a mesh to the library fails here until it gets a row above with its bounds.
    ASSERT_EQ(std::size(cases), MeshLibrary::names().size()) << "a mesh without a case here";
    for (const Case& c : cases)
        for (MeshDetail detail : {MeshDetail::Full, MeshDetail::Coarse}) {
            SCOPED_TRACE(std::string(c.name) + (detail == MeshDetail::Full ? " full" : " coarse"));
            const Mesh* m = MeshLibrary::find(c.name, detail);
            ASSERT_NE(m, nullptr);
            if (detail == MeshDetail::Coarse) {
                // Equal counts are allowed, since a simple shape may have nothing to leave out.
                EXPECT_LE(m->triangleCount(), MeshLibrary::find(c.name)->triangleCount());
            }
            expectWellFormed(*m);
            // The plane is a flat sheet: its border edges have no partner and its volume is 0, so
            // neither check can apply to it.
            if (c.closed) {
                EXPECT_EQ(unmatchedEdges(*m), 0) << "holes in the surface";
                EXPECT_GT(signedVolume(*m), 0.f) << "inside out";
            }
            for (int axis = 0; axis < 3; ++axis) {
                // Both details are held to the same bounds. The tolerance is per mesh: at 0.12 the
                // runner's top may lie anywhere from 0.88 to 1.12.
                EXPECT_NEAR(m->boundsMin()[axis], c.min[axis], c.tolerance) << "axis " << axis;
                EXPECT_NEAR(m->boundsMax()[axis], c.max[axis], c.tolerance) << "axis " << axis;
            }
        }
}

TEST(MeshLibrary, FindsByNameOnceAndRefusesUnknownNames) {
    EXPECT_EQ(MeshLibrary::find("sphere"), MeshLibrary::find("sphere"));  // built once, shared
    EXPECT_NE(MeshLibrary::find("sphere"), MeshLibrary::find("sphere", MeshDetail::Coarse));
    // Names match by exact case, and an unknown one gives null from find but an empty mesh from
    // build.
    EXPECT_EQ(MeshLibrary::find("Sphere"), nullptr);
    EXPECT_EQ(MeshLibrary::find(""), nullptr);
    EXPECT_FALSE(MeshLibrary::known("teapot"));
    EXPECT_TRUE(MeshLibrary::build("teapot").indices.empty());
}

TEST(MeshLibrary, ModelsKeepTheirFixedColouredPartsOutOfTheTint) {
    // A runner's head keeps its skin colour whatever the runner's colour: tint.a = 0 there.
    const Mesh& runner = *MeshLibrary::find("runner");
    // Without this flag the test would pass unnoticed if no part were named head.
    bool sawHead = false;
    for (const auto& part : runner.parts) {
        if (part.name != "head") continue;
        sawHead = true;
        // A part is a range of the index list, not of vertices, so each tint is reached through
        // the index.
        for (std::uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i)
            EXPECT_EQ(runner.tints[runner.indices[i]].a, 0.f);
    }
    EXPECT_TRUE(sawHead);
    for (const char* part : {"legLeft", "legRight", "body", "armLeft", "armRight"}) {
        bool found = false;
        for (const auto& p : runner.parts) found = found || p.name == part;
        EXPECT_TRUE(found) << part;
    }
}

// Mirroring on one axis gives a negative determinant and reverses the winding, so append has to
// turn the triangles back. Mirroring on two axes, as with -1 and -2, gives a positive one and
// needs no turning. Stretching tests that normals keep length 1.
TEST(Mesh, AppendMovesNormalsAndKeepsMirroredCopiesFacingOut) {
    const Mesh unit = MeshLibrary::box();
    struct Case {
        const char* what;
        glm::mat4 transform;
    };
    const Case cases[] = {
        {"stretched", glm::scale(glm::mat4(1.f), {4.f, 1.f, 0.25f})},
        {"turned", glm::rotate(glm::translate(glm::mat4(1.f), {3, 0, 0}), 0.7f, glm::normalize(glm::vec3(1, 2, 3)))},
        {"mirrored", glm::scale(glm::mat4(1.f), {-1.f, 1.f, 1.f})},
        {"mirrored twice", glm::scale(glm::mat4(1.f), {-1.f, -2.f, 1.f})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh m;
        // The first copy puts vertices and indices ahead of the second, so the second's indices
        // must be shifted to reach its own vertices.
        m.append(unit, glm::mat4(1.f), glm::vec4(1.f), "first");
        m.append(unit, c.transform, {1, 0, 0, 0}, "second");
        expectWellFormed(m);
        EXPECT_EQ(unmatchedEdges(m), 0);
        // Both volumes add up: a mirrored unit box left inside out would give 1 - 1 = 0 and fail.
        EXPECT_GT(signedVolume(m), 0.f);
        ASSERT_EQ(m.parts.size(), 2u);
        // The second part starts where the first one's indices end, and both are the same length.
        EXPECT_EQ(m.parts[1].firstIndex, unit.indices.size());
        EXPECT_EQ(m.parts[1].indexCount, unit.indices.size());
        EXPECT_EQ(m.tints.back(), glm::vec4(1, 0, 0, 0));
    }
}
