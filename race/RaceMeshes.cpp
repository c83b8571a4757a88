/*
 * Builds each model by appending engine primitives to one Mesh, every part scaled, turned and
 * moved by placed() and given a tint and a name. Round parts take their segment counts from
 * steps(), so these depend on the detail asked for, while boxes and the rock are the same at every
 * detail. registerRaceMeshes() hands the makers to MeshLibrary under fixed names; the makers share
 * no mutable state, so each call builds a fresh mesh.
 */
#include "race/RaceMeshes.hpp"

#include <cmath>
#include <cstdint>
#include <glm/gtc/constants.hpp>

namespace ts {
namespace {

constexpr glm::vec4 kTinted{1.f, 1.f, 1.f, 1.f};
// Fixed colours of model parts (tint.a = 0: the renderer's colour does not change them).
constexpr glm::vec4 kSkin{0.96f, 0.78f, 0.62f, 0.f};
constexpr glm::vec4 kWood{0.45f, 0.30f, 0.17f, 0.f};
constexpr glm::vec4 kWicker{0.62f, 0.45f, 0.24f, 0.f};
constexpr glm::vec4 kRope{0.30f, 0.25f, 0.20f, 0.f};
constexpr glm::vec4 kMetal{0.75f, 0.76f, 0.78f, 0.f};

// A repeatable pseudo-random number in 0..1 for a lattice point (the rock's bumps).
float hash01(int x, int y, int z) {
    // The casts to unsigned make negative coordinates wrap, and the products wrap too, so a point
    // gives the same number on every run. The low 16 bits over 65535 include both ends of the
    // range: (0, 0, 0) hashes to 0 and returns 0.
    std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^ std::uint32_t(z) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return float(h & 0xffffu) / 65535.f;
}

int steps(int full, MeshDetail detail, int least) { return MeshLibrary::steps(full, detail, least); }

glm::mat4 placed(const glm::vec3& at, const glm::vec3& size, const glm::vec3& eulerDegrees = glm::vec3(0.f)) {
    return MeshLibrary::placed(at, size, eulerDegrees);
}

} // namespace

Mesh RaceMeshes::runner(MeshDetail d) {
    Mesh m;
    const Mesh limb = MeshLibrary::capsule(steps(12, d, 6), steps(8, d, 4));
    const Mesh ball = MeshLibrary::sphere(steps(16, d, 8), steps(10, d, 6)), block = MeshLibrary::box();
    const glm::vec4 shade{0.55f, 0.55f, 0.6f, 1.f};  // legs and arms: a darker shade of the colour
    // Heights overlap so that no gap shows: the legs span y 0 to 0.46, the body 0.38 to 0.82 and
    // the head 0.76 to 1.
    m.append(limb, placed({-0.08f, 0.23f, 0.f}, {0.5f, 0.46f, 0.5f}), shade, "legLeft");
    m.append(limb, placed({0.08f, 0.23f, 0.f}, {0.5f, 0.46f, 0.5f}), shade, "legRight");
    m.append(limb, placed({0.f, 0.6f, 0.f}, {0.72f, 0.44f, 0.56f}), kTinted, "body");
    m.append(limb, placed({-0.23f, 0.6f, 0.f}, {0.26f, 0.36f, 0.26f}, {0, 0, -12}), shade, "armLeft");
    m.append(limb, placed({0.23f, 0.6f, 0.f}, {0.26f, 0.36f, 0.26f}, {0, 0, 12}), shade, "armRight");
    m.append(ball, placed({0.f, 0.88f, 0.f}, glm::vec3(0.24f)), kSkin, "head");
    // A cap with its peak forward, so the facing reads from the camera.
    m.append(ball, placed({0.f, 0.93f, 0.f}, {0.25f, 0.14f, 0.25f}), kTinted, "cap");
    m.append(block, placed({0.f, 0.935f, -0.12f}, {0.16f, 0.02f, 0.1f}), kTinted, "peak");
    return m;
}

Mesh RaceMeshes::balloon(MeshDetail d) {
    Mesh m;
    m.append(MeshLibrary::sphere(steps(24, d, 8), steps(16, d, 6)), placed({0.f, 0.66f, 0.f}, {0.62f, 0.68f, 0.62f}), kTinted,
             "envelope");
    m.append(MeshLibrary::box(), placed({0.f, 0.07f, 0.f}, {0.2f, 0.14f, 0.2f}), kWicker, "basket");
    for (int i = 0; i < 4; ++i) {
        // i % 2 picks the side in x and i / 2 the side in z, so 0 to 3 visit the four corners; i =
        // 2 gives x = -0.085, z = 0.085.
        const float x = (i % 2 ? 1.f : -1.f) * 0.085f, z = (i / 2 ? 1.f : -1.f) * 0.085f;
        // From the basket's corner up to the envelope's lower rim.
        const glm::vec3 from{x, 0.14f, z}, to{x * 2.2f, 0.42f, z * 2.2f};
        const glm::vec3 mid = (from + to) * 0.5f, d = to - from;
        // The angles turn the box's +Y onto d, which here hides the detail parameter; they fit a
        // turn about Z first, then X. For i = 0, d = (-0.102, 0.28, -0.102) has length 0.315, so
        // tiltX is about -20 and tiltZ about 18.9 degrees.
        const float tiltX = glm::degrees(std::atan2(d.z, d.y)), tiltZ = -glm::degrees(std::asin(d.x / glm::length(d)));
        m.append(MeshLibrary::box(), placed(mid, {0.012f, glm::length(d), 0.012f}, {tiltX, 0.f, tiltZ}), kRope, "rope");
    }
    return m;
}

Mesh RaceMeshes::tree(MeshDetail d) {
    Mesh m;
    const Mesh leaves = MeshLibrary::cone(steps(14, d, 6));
    m.append(MeshLibrary::cylinder(steps(10, d, 5)), placed({0.f, 0.15f, 0.f}, {0.12f, 0.3f, 0.12f}), kWood,
             "trunk");
    m.append(leaves, placed({0.f, 0.45f, 0.f}, {0.62f, 0.4f, 0.62f}), kTinted, "leaves");
    m.append(leaves, placed({0.f, 0.66f, 0.f}, {0.48f, 0.36f, 0.48f}), kTinted, "leaves");
    m.append(leaves, placed({0.f, 0.85f, 0.f}, {0.32f, 0.3f, 0.32f}), kTinted, "leaves");
    return m;
}

Mesh RaceMeshes::rock() {
    // A coarse sphere with its vertices pushed in and out, squashed and flat-shaded.
    Mesh m = MeshLibrary::sphere(9, 6);
    for (auto& p : m.positions) {
        const glm::ivec3 key = glm::ivec3(glm::round(p * 100.f));  // the seam's twins move alike
        const float bump = 0.8f + 0.35f * hash01(key.x, key.y, key.z);
        // On a sphere of radius 0.5 the lowest point ends between y 0.052 and -0.057, so the lift
        // of 0.3 puts the foot near the ground.
        p = p * bump * glm::vec3(1.f, 0.62f, 0.9f) + glm::vec3(0.f, 0.3f, 0.f);
    }
    // Done last, so that the facets come from the moved points.
    return MeshLibrary::faceted(m);
}

Mesh RaceMeshes::flag(MeshDetail d) {
    Mesh m;
    m.append(MeshLibrary::cylinder(steps(10, d, 5)), placed({0.f, 0.5f, 0.f}, {0.035f, 1.f, 0.035f}), kMetal, "pole");
    m.append(MeshLibrary::sphere(steps(10, d, 6), 6), placed({0.f, 1.f, 0.f}, glm::vec3(0.06f)), kMetal, "knob");
    m.append(MeshLibrary::box(), placed({0.25f, 0.82f, 0.f}, {0.46f, 0.28f, 0.02f}), kTinted, "cloth");
    return m;
}

Mesh RaceMeshes::arrow(MeshDetail d) {
    Mesh m;
    // The shaft runs from z -0.1 to 0.5 and the head from -0.5 to 0: they overlap by 0.1 and make
    // a length of 1 centred on the origin.
    m.append(MeshLibrary::box(), placed({0.f, 0.f, 0.2f}, {0.18f, 0.08f, 0.6f}), kTinted, "shaft");
    // The cone's tip is +Y: tipped forward by -90 degrees about X it points along -Z.
    m.append(MeshLibrary::cone(steps(16, d, 6)), placed({0.f, 0.f, -0.25f}, {0.42f, 0.5f, 0.12f}, {-90.f, 0.f, 0.f}),
             kTinted, "head");
    return m;
}

void registerRaceMeshes() {
    MeshLibrary::add("runner", [](MeshDetail d) { return RaceMeshes::runner(d); });
    MeshLibrary::add("balloon", [](MeshDetail d) { return RaceMeshes::balloon(d); });
    MeshLibrary::add("tree", [](MeshDetail d) { return RaceMeshes::tree(d); });
    MeshLibrary::add("rock", [](MeshDetail) { return RaceMeshes::rock(); });
    MeshLibrary::add("flag", [](MeshDetail d) { return RaceMeshes::flag(d); });
    MeshLibrary::add("arrow", [](MeshDetail d) { return RaceMeshes::arrow(d); });
}

} // namespace ts
