// Checks of a mesh for the mesh tests: well formed (indices in range, unit normals that agree
// with the winding, no triangle without area), closed (every edge has two sides) and facing out.
#pragma once

#include "engine/media/Mesh.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace ts::test {

using WeldKey = std::tuple<long, long, long>;

inline WeldKey weld(const glm::vec3& p) { return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)}; }

// Each directed edge between welded positions must be matched by the reverse edge: then every
// edge has two sides and the surface has no hole, however the parts are split into vertices.
inline int unmatchedEdges(const Mesh& m) {
    std::map<std::pair<WeldKey, WeldKey>, int> edges;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
        for (int e = 0; e < 3; ++e) {
            const WeldKey a = weld(m.positions[m.indices[i + std::size_t(e)]]);
            const WeldKey b = weld(m.positions[m.indices[i + std::size_t((e + 1) % 3)]]);
            ++edges[{a, b}];
            --edges[{b, a}];
        }
    int bad = 0;
    for (const auto& [edge, balance] : edges) bad += balance != 0;
    return bad;
}

// Positive when the triangles wind counter-clockwise seen from outside.
inline float signedVolume(const Mesh& m) {
    double v = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
        v += glm::dot(m.positions[m.indices[i]], glm::cross(m.positions[m.indices[i + 1]], m.positions[m.indices[i + 2]]));
    return float(v / 6.0);
}

inline void expectWellFormed(const Mesh& m) {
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

// The mesh of that name in both details: well formed, closed when it says so, coarse with no
// more triangles than full, and within the bounds given.
struct MeshCase {
    const char* name;
    bool closed;
    glm::vec3 min, max;  // expected bounds
    float tolerance;
};

inline void expectMeshCase(const MeshCase& c, const Mesh* full, const Mesh* coarse) {
    for (const Mesh* m : {full, coarse}) {
        SCOPED_TRACE(std::string(c.name) + (m == full ? " full" : " coarse"));
        ASSERT_NE(m, nullptr);
        if (m == coarse) {
            EXPECT_LE(m->triangleCount(), full->triangleCount());
        }
        expectWellFormed(*m);
        if (c.closed) {
            EXPECT_EQ(unmatchedEdges(*m), 0) << "holes in the surface";
            EXPECT_GT(signedVolume(*m), 0.f) << "inside out";
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(m->boundsMin()[axis], c.min[axis], c.tolerance) << "axis " << axis;
            EXPECT_NEAR(m->boundsMax()[axis], c.max[axis], c.tolerance) << "axis " << axis;
        }
    }
}

} // namespace ts::test
