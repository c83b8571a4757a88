#include "engine/media/MeshLibrary.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <mutex>
#include <memory>

namespace ts {
namespace {

constexpr glm::vec4 kTinted{1.f, 1.f, 1.f, 1.f};
// Fixed colours of model parts (tint.a = 0: the renderer's colour does not change them).
constexpr glm::vec4 kSkin{0.96f, 0.78f, 0.62f, 0.f};
constexpr glm::vec4 kWood{0.45f, 0.30f, 0.17f, 0.f};
constexpr glm::vec4 kWicker{0.62f, 0.45f, 0.24f, 0.f};
constexpr glm::vec4 kRope{0.30f, 0.25f, 0.20f, 0.f};
constexpr glm::vec4 kMetal{0.75f, 0.76f, 0.78f, 0.f};

// Adds a triangle wound counter-clockwise seen from where the vertex normals point; drops
// triangles of no area (at the poles of a lathe, where rings shrink to a point).
void addFace(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    if (glm::dot(face, face) < 1e-14f) return;
    const glm::vec3 outward = m.normals[a] + m.normals[b] + m.normals[c];
    if (glm::dot(face, outward) < 0.f)
        m.addTriangle(a, c, b);
    else
        m.addTriangle(a, b, c);
}

// A point of a lathe's profile: radius and height, and the normal in that (r, y) plane.
struct ProfilePoint {
    float radius, y;
    glm::vec2 normal;
};

// Turns a profile (top to bottom) about +Y. Repeat a point with another normal for a hard edge.
// The seam reuses the first angle's sine and cosine so that it closes exactly.
Mesh lathe(const std::vector<ProfilePoint>& profile, int segments) {
    Mesh m;
    const int ringSize = segments + 1;
    for (const ProfilePoint& p : profile) {
        const glm::vec2 n = glm::normalize(p.normal);
        for (int j = 0; j <= segments; ++j) {
            const float a = glm::two_pi<float>() * float(j % segments) / float(segments);
            const float c = std::cos(a), s = std::sin(a);
            m.addVertex({p.radius * c, p.y, -p.radius * s}, {n.x * c, n.y, -n.x * s});
        }
    }
    for (std::size_t k = 0; k + 1 < profile.size(); ++k)
        for (int j = 0; j < segments; ++j) {
            const auto a = std::uint32_t(int(k) * ringSize + j), b = a + std::uint32_t(ringSize);
            addFace(m, a, b, b + 1);
            addFace(m, a, b + 1, a + 1);
        }
    return m;
}

// Rings of a sphere of `radius` from the top pole to the bottom one; the upper half is raised
// by `stretch` and the lower half lowered by it (a capsule when stretch > 0).
std::vector<ProfilePoint> roundProfile(float radius, float stretch, int rings) {
    std::vector<ProfilePoint> profile;
    const int half = rings / 2;
    for (int i = 0; i <= half; ++i) {
        const float t = glm::half_pi<float>() * float(i) / float(half);
        profile.push_back({radius * std::sin(t), stretch + radius * std::cos(t), {std::sin(t), std::cos(t)}});
    }
    for (int i = 0; i <= half; ++i) {
        const float t = glm::half_pi<float>() + glm::half_pi<float>() * float(i) / float(half);
        profile.push_back({radius * std::sin(t), -stretch + radius * std::cos(t), {std::sin(t), std::cos(t)}});
    }
    if (stretch == 0.f) profile.erase(profile.begin() + half + 1);  // the equator once
    return profile;
}

glm::mat4 placed(const glm::vec3& at, const glm::vec3& size, const glm::vec3& eulerDegrees = glm::vec3(0.f)) {
    glm::mat4 m = glm::translate(glm::mat4(1.f), at);
    m = glm::rotate(m, glm::radians(eulerDegrees.y), {0, 1, 0});
    m = glm::rotate(m, glm::radians(eulerDegrees.x), {1, 0, 0});
    m = glm::rotate(m, glm::radians(eulerDegrees.z), {0, 0, 1});
    return glm::scale(m, size);
}

// Flat-shaded copy: every triangle gets its own three vertices with the face normal.
Mesh faceted(const Mesh& smooth) {
    Mesh m;
    for (std::size_t i = 0; i + 2 < smooth.indices.size(); i += 3) {
        const glm::vec3 a = smooth.positions[smooth.indices[i]], b = smooth.positions[smooth.indices[i + 1]],
                        c = smooth.positions[smooth.indices[i + 2]];
        const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
        const glm::vec4 tint = smooth.tints[smooth.indices[i]];
        const std::uint32_t first = m.addVertex(a, n, tint);
        m.addVertex(b, n, tint);
        m.addVertex(c, n, tint);
        m.addTriangle(first, first + 1, first + 2);
    }
    return m;
}

// A repeatable pseudo-random number in 0..1 for a lattice point (the rock's bumps).
float hash01(int x, int y, int z) {
    std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^ std::uint32_t(z) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return float(h & 0xffffu) / 65535.f;
}

using Builder = Mesh (*)(MeshDetail);

// Coarse meshes go round in about half the steps; a multiple of four stays one, so that the
// widest points (at quarter turns) are still vertices and the size does not shrink.
int steps(int full, MeshDetail detail, int least) {
    if (detail == MeshDetail::Full) return full;
    const int n = std::max(full / 2, least);
    return full % 4 == 0 ? (n + 3) / 4 * 4 : n;
}

const std::vector<std::pair<std::string, Builder>>& builders() {
    static const std::vector<std::pair<std::string, Builder>> list = {
        {"box", [](MeshDetail) { return MeshLibrary::box(); }},
        {"sphere", [](MeshDetail d) { return MeshLibrary::sphere(steps(24, d, 8), steps(14, d, 6)); }},
        {"cylinder", [](MeshDetail d) { return MeshLibrary::cylinder(steps(24, d, 8)); }},
        {"capsule", [](MeshDetail d) { return MeshLibrary::capsule(steps(20, d, 8), steps(12, d, 6)); }},
        {"cone", [](MeshDetail d) { return MeshLibrary::cone(steps(24, d, 8)); }},
        {"plane", [](MeshDetail) { return MeshLibrary::plane(); }},
        {"runner", [](MeshDetail d) { return MeshLibrary::runner(d); }},
        {"balloon", [](MeshDetail d) { return MeshLibrary::balloon(d); }},
        {"tree", [](MeshDetail d) { return MeshLibrary::tree(d); }},
        {"rock", [](MeshDetail) { return MeshLibrary::rock(); }},
        {"flag", [](MeshDetail d) { return MeshLibrary::flag(d); }},
        {"arrow", [](MeshDetail d) { return MeshLibrary::arrow(d); }},
    };
    return list;
}

} // namespace

const Mesh* MeshLibrary::find(std::string_view name, MeshDetail detail) {
    // Made once for the process and never freed; worlds on several threads share it.
    static std::mutex mutex;
    static std::map<std::pair<std::string, MeshDetail>, std::unique_ptr<Mesh>> cache;
    std::lock_guard lock(mutex);
    std::pair<std::string, MeshDetail> key{std::string(name), detail};
    if (auto it = cache.find(key); it != cache.end()) return it->second.get();
    if (!known(name)) return nullptr;
    return cache.emplace(std::move(key), std::make_unique<Mesh>(build(name, detail))).first->second.get();
}

const std::vector<std::string>& MeshLibrary::names() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> n;
        for (const auto& [name, fn] : builders()) n.push_back(name);
        return n;
    }();
    return list;
}

bool MeshLibrary::known(std::string_view name) {
    for (const auto& [n, fn] : builders())
        if (n == name) return true;
    return false;
}

Mesh MeshLibrary::build(std::string_view name, MeshDetail detail) {
    for (const auto& [n, fn] : builders())
        if (n == name) return fn(detail);
    return {};
}

Mesh MeshLibrary::box() {
    Mesh m;
    // One face per axis direction, four corners each so the edges stay hard.
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.f, -1.f}) {
            glm::vec3 n(0.f);
            n[axis] = sign;
            glm::vec3 u(0.f), v(0.f);
            u[(axis + 1) % 3] = 0.5f;
            v[(axis + 2) % 3] = 0.5f;
            const glm::vec3 c = n * 0.5f;
            const std::uint32_t a = m.addVertex(c - u - v, n), b = m.addVertex(c + u - v, n), d = m.addVertex(c + u + v, n),
                                e = m.addVertex(c - u + v, n);
            addFace(m, a, b, d);
            addFace(m, a, d, e);
        }
    return m;
}

Mesh MeshLibrary::sphere(int segments, int rings) { return lathe(roundProfile(0.5f, 0.f, rings), segments); }

Mesh MeshLibrary::capsule(int segments, int rings) { return lathe(roundProfile(0.25f, 0.25f, rings), segments); }

Mesh MeshLibrary::cylinder(int segments) {
    return lathe({{0.f, 0.5f, {0, 1}},
                  {0.5f, 0.5f, {0, 1}},
                  {0.5f, 0.5f, {1, 0}},
                  {0.5f, -0.5f, {1, 0}},
                  {0.5f, -0.5f, {0, -1}},
                  {0.f, -0.5f, {0, -1}}},
                 segments);
}

Mesh MeshLibrary::cone(int segments) {
    // The side's normal leans up by radius / height = 0.5.
    return lathe({{0.f, 0.5f, {1, 0.5f}}, {0.5f, -0.5f, {1, 0.5f}}, {0.5f, -0.5f, {0, -1}}, {0.f, -0.5f, {0, -1}}},
                 segments);
}

Mesh MeshLibrary::plane() {
    Mesh m;
    const glm::vec3 up(0, 1, 0);
    const auto a = m.addVertex({-0.5f, 0, 0.5f}, up), b = m.addVertex({0.5f, 0, 0.5f}, up),
               c = m.addVertex({0.5f, 0, -0.5f}, up), d = m.addVertex({-0.5f, 0, -0.5f}, up);
    addFace(m, a, b, c);
    addFace(m, a, c, d);
    return m;
}

Mesh MeshLibrary::runner(MeshDetail d) {
    Mesh m;
    const Mesh limb = capsule(steps(12, d, 6), steps(8, d, 4)), ball = sphere(steps(16, d, 8), steps(10, d, 6)), block = box();
    const glm::vec4 shade{0.55f, 0.55f, 0.6f, 1.f};  // legs and arms: a darker shade of the colour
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

Mesh MeshLibrary::balloon(MeshDetail d) {
    Mesh m;
    m.append(sphere(steps(24, d, 8), steps(16, d, 6)), placed({0.f, 0.66f, 0.f}, {0.62f, 0.68f, 0.62f}), kTinted, "envelope");
    m.append(box(), placed({0.f, 0.07f, 0.f}, {0.2f, 0.14f, 0.2f}), kWicker, "basket");
    for (int i = 0; i < 4; ++i) {
        const float x = (i % 2 ? 1.f : -1.f) * 0.085f, z = (i / 2 ? 1.f : -1.f) * 0.085f;
        // From the basket's corner up to the envelope's lower rim.
        const glm::vec3 from{x, 0.14f, z}, to{x * 2.2f, 0.42f, z * 2.2f};
        const glm::vec3 mid = (from + to) * 0.5f, d = to - from;
        const float tiltX = glm::degrees(std::atan2(d.z, d.y)), tiltZ = -glm::degrees(std::asin(d.x / glm::length(d)));
        m.append(box(), placed(mid, {0.012f, glm::length(d), 0.012f}, {tiltX, 0.f, tiltZ}), kRope, "rope");
    }
    return m;
}

Mesh MeshLibrary::tree(MeshDetail d) {
    Mesh m;
    const Mesh leaves = cone(steps(14, d, 6));
    m.append(cylinder(steps(10, d, 5)), placed({0.f, 0.15f, 0.f}, {0.12f, 0.3f, 0.12f}), kWood, "trunk");
    m.append(leaves, placed({0.f, 0.45f, 0.f}, {0.62f, 0.4f, 0.62f}), kTinted, "leaves");
    m.append(leaves, placed({0.f, 0.66f, 0.f}, {0.48f, 0.36f, 0.48f}), kTinted, "leaves");
    m.append(leaves, placed({0.f, 0.85f, 0.f}, {0.32f, 0.3f, 0.32f}), kTinted, "leaves");
    return m;
}

Mesh MeshLibrary::rock() {
    // A coarse sphere with its vertices pushed in and out, squashed and flat-shaded.
    Mesh m = sphere(9, 6);
    for (auto& p : m.positions) {
        const glm::ivec3 key = glm::ivec3(glm::round(p * 100.f));  // the seam's twins move alike
        const float bump = 0.8f + 0.35f * hash01(key.x, key.y, key.z);
        p = p * bump * glm::vec3(1.f, 0.62f, 0.9f) + glm::vec3(0.f, 0.3f, 0.f);
    }
    return faceted(m);
}

Mesh MeshLibrary::flag(MeshDetail d) {
    Mesh m;
    m.append(cylinder(steps(10, d, 5)), placed({0.f, 0.5f, 0.f}, {0.035f, 1.f, 0.035f}), kMetal, "pole");
    m.append(sphere(steps(10, d, 6), 6), placed({0.f, 1.f, 0.f}, glm::vec3(0.06f)), kMetal, "knob");
    m.append(box(), placed({0.25f, 0.82f, 0.f}, {0.46f, 0.28f, 0.02f}), kTinted, "cloth");
    return m;
}

Mesh MeshLibrary::arrow(MeshDetail d) {
    Mesh m;
    m.append(box(), placed({0.f, 0.f, 0.2f}, {0.18f, 0.08f, 0.6f}), kTinted, "shaft");
    // The cone's tip is +Y: tipped forward by -90 degrees about X it points along -Z.
    m.append(cone(steps(16, d, 6)), placed({0.f, 0.f, -0.25f}, {0.42f, 0.5f, 0.12f}, {-90.f, 0.f, 0.f}), kTinted, "head");
    return m;
}

} // namespace ts
