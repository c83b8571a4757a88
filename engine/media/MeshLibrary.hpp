// MeshLibrary: the procedural meshes a MeshRenderer can name, built on the CPU (no GL needed).
//
// Primitives fit the unit cube around the origin: "box" 1 x 1 x 1, "sphere" 1 across, "cylinder"
// and "cone" 1 across and 1 tall (the cone's tip up), "capsule" 0.5 across and 1 tall, "plane"
// 1 x 1 in XZ facing +Y (one-sided, so not closed). Models stand on y = 0 and are about 1 tall,
// facing -Z: "runner", "balloon", "tree", "rock", "flag"; "arrow" lies along -Z around the
// origin. Every mesh but the plane is closed. Each comes in two details: full, and coarse (about
// half the steps round) for things far from the camera. Meshes are built once and kept for the
// whole run; main thread only.
#pragma once

#include "engine/media/Mesh.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace ts {

enum class MeshDetail { Full, Coarse };

class MeshLibrary {
public:
    // The shared mesh with this name, built on first use; null when no mesh has that name.
    static const Mesh* find(std::string_view name, MeshDetail detail = MeshDetail::Full);
    static const std::vector<std::string>& names();
    static bool known(std::string_view name);
    // A fresh copy (for tools and tests).
    static Mesh build(std::string_view name, MeshDetail detail = MeshDetail::Full);

    static Mesh box();
    static Mesh sphere(int segments = 24, int rings = 14);
    static Mesh cylinder(int segments = 24);
    static Mesh capsule(int segments = 20, int rings = 12);
    static Mesh cone(int segments = 24);
    static Mesh plane();
    static Mesh runner(MeshDetail detail = MeshDetail::Full);
    static Mesh balloon(MeshDetail detail = MeshDetail::Full);
    static Mesh tree(MeshDetail detail = MeshDetail::Full);
    static Mesh rock();
    static Mesh flag(MeshDetail detail = MeshDetail::Full);
    static Mesh arrow(MeshDetail detail = MeshDetail::Full);
};

} // namespace ts
