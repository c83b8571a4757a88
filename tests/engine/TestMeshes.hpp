// The engine tests' own models, built from the primitives as a game's are: "test-tree" (a trunk
// of fixed colour under a tinted cone, coarser far away), "test-rock" (a flat-shaded lump) and
// "test-figure" (a tinted body under a head of fixed colour). Each stands on y = 0 and is 1 tall.
#pragma once

#include "engine/media/MeshLibrary.hpp"

namespace ts::test {

inline void addTestMeshes() {
    using M = MeshLibrary;
    constexpr glm::vec4 kTinted{1.f}, kFixed{0.5f, 0.3f, 0.2f, 0.f};
    M::add("test-tree", [=](MeshDetail d) {
        Mesh m;
        m.append(M::cylinder(M::steps(12, d, 6)), M::placed({0.f, 0.2f, 0.f}, {0.2f, 0.4f, 0.2f}), kFixed, "trunk");
        m.append(M::cone(M::steps(16, d, 8)), M::placed({0.f, 0.7f, 0.f}, {0.6f, 0.6f, 0.6f}), kTinted, "leaves");
        return m;
    });
    M::add("test-rock", [](MeshDetail) {
        Mesh m = M::sphere(9, 6);
        for (auto& p : m.positions) p = p * glm::vec3(1.f, 0.6f, 0.8f) + glm::vec3(0.f, 0.3f, 0.f);
        return M::faceted(m);
    });
    M::add("test-figure", [=](MeshDetail d) {
        Mesh m;
        m.append(M::capsule(M::steps(12, d, 6), M::steps(8, d, 4)), M::placed({0.f, 0.4f, 0.f}, {1.2f, 0.8f, 1.2f}), kTinted,
                 "body");
        m.append(M::sphere(M::steps(16, d, 8), M::steps(10, d, 6)), M::placed({0.f, 0.875f, 0.f}, glm::vec3(0.25f)), kFixed,
                 "head");
        return m;
    });
}

} // namespace ts::test
