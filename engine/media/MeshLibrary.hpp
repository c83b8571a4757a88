// MeshLibrary: the procedural meshes a MeshRenderer can name, built on the CPU (no GL needed).
//
// The library always has the primitives, which fit the unit cube around the origin: "box"
// 1 x 1 x 1, "sphere" 1 across, "cylinder" and "cone" 1 across and 1 tall (the cone's tip up),
// "capsule" 0.5 across and 1 tall, "plane" 1 x 1 in XZ facing +Y (one-sided, so not closed).
// Every primitive but the plane is closed. The game adds its models by name with the function
// that builds them (add()), at start-up before any scene naming them loads or is validated.
// Each mesh comes in two details: full, and coarse (about half the steps round) for things far
// from the camera. Meshes are built once and kept for the whole run; any thread may ask.
#pragma once

#include "engine/media/Mesh.hpp"

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

enum class MeshDetail { Full, Coarse };

class MeshLibrary {
public:
    using Maker = std::function<Mesh(MeshDetail)>;

    // Adds a mesh by name, or replaces the maker of that name (meshes already built for the old
    // one stay valid for whoever holds them; find() builds the new one). The maker must give
    // the same mesh every time it is asked for the same detail.
    static void add(const std::string& name, Maker make);
    // The shared mesh with this name, built on first use; null when no mesh has that name.
    static const Mesh* find(std::string_view name, MeshDetail detail = MeshDetail::Full);
    // The primitives, then the added meshes in the order they were first added.
    static std::vector<std::string> names();
    static bool known(std::string_view name);
    // A fresh copy (for tools and tests).
    static Mesh build(std::string_view name, MeshDetail detail = MeshDetail::Full);

    // For makers of models: the steps round of a coarse mesh, about half of `full` and no fewer
    // than `least` (a multiple of four stays one, so the widest points stay vertices); the
    // matrix that places a part at `at`, sized `size`, turned by Euler degrees (yaw, then pitch,
    // then roll); and a flat-shaded copy, each triangle with its own vertices and face normal.
    static int steps(int full, MeshDetail detail, int least);
    static glm::mat4 placed(const glm::vec3& at, const glm::vec3& size, const glm::vec3& eulerDegrees = glm::vec3(0.f));
    static Mesh faceted(const Mesh& smooth);

    static Mesh box();
    static Mesh sphere(int segments = 24, int rings = 14);
    static Mesh cylinder(int segments = 24);
    static Mesh capsule(int segments = 20, int rings = 12);
    static Mesh cone(int segments = 24);
    static Mesh plane();
};

} // namespace ts
