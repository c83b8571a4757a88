#include "engine/media/MeshLibrary.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <mutex>

namespace ts {
namespace {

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

// A named mesh: its maker and what it built, per detail. Built meshes are never freed, so a
// replaced maker leaves the meshes handed out before it in `retired`.
struct Entry {
    std::string name;
    MeshLibrary::Maker make;
    std::unique_ptr<Mesh> built[2];
};

// Worlds on several threads share the registry: every use holds its lock (recursive, so a
// maker may ask for another mesh).
struct Registry {
    std::recursive_mutex mutex;
    std::vector<Entry> entries;
    std::vector<std::unique_ptr<Mesh>> retired;

    Registry() {
        using M = MeshLibrary;
        entries.push_back({"box", [](MeshDetail) { return M::box(); }, {}});
        entries.push_back({"sphere", [](MeshDetail d) { return M::sphere(M::steps(24, d, 8), M::steps(14, d, 6)); }, {}});
        entries.push_back({"cylinder", [](MeshDetail d) { return M::cylinder(M::steps(24, d, 8)); }, {}});
        entries.push_back({"capsule", [](MeshDetail d) { return M::capsule(M::steps(20, d, 8), M::steps(12, d, 6)); }, {}});
        entries.push_back({"cone", [](MeshDetail d) { return M::cone(M::steps(24, d, 8)); }, {}});
        entries.push_back({"plane", [](MeshDetail) { return M::plane(); }, {}});
    }
    Entry* find(std::string_view name) {
        for (Entry& e : entries)
            if (e.name == name) return &e;
        return nullptr;
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

void MeshLibrary::add(const std::string& name, Maker make) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Entry* e = r.find(name);
    if (!e) {
        r.entries.push_back({name, std::move(make), {}});
        return;
    }
    for (auto& built : e->built)
        if (built) r.retired.push_back(std::move(built));
    e->make = std::move(make);
}

const Mesh* MeshLibrary::find(std::string_view name, MeshDetail detail) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    Entry* e = r.find(name);
    if (!e) return nullptr;
    std::unique_ptr<Mesh>& built = e->built[detail == MeshDetail::Full ? 0 : 1];
    if (!built) built = std::make_unique<Mesh>(e->make(detail));
    return built.get();
}

std::vector<std::string> MeshLibrary::names() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> n;
    for (const Entry& e : r.entries) n.push_back(e.name);
    return n;
}

bool MeshLibrary::known(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.find(name) != nullptr;
}

Mesh MeshLibrary::build(std::string_view name, MeshDetail detail) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const Entry* e = r.find(name);
    return e ? e->make(detail) : Mesh{};
}

// Coarse meshes go round in about half the steps; a multiple of four stays one, so that the
// widest points (at quarter turns) are still vertices and the size does not shrink.
int MeshLibrary::steps(int full, MeshDetail detail, int least) {
    if (detail == MeshDetail::Full) return full;
    const int n = std::max(full / 2, least);
    return full % 4 == 0 ? (n + 3) / 4 * 4 : n;
}

glm::mat4 MeshLibrary::placed(const glm::vec3& at, const glm::vec3& size, const glm::vec3& eulerDegrees) {
    glm::mat4 m = glm::translate(glm::mat4(1.f), at);
    m = glm::rotate(m, glm::radians(eulerDegrees.y), {0, 1, 0});
    m = glm::rotate(m, glm::radians(eulerDegrees.x), {1, 0, 0});
    m = glm::rotate(m, glm::radians(eulerDegrees.z), {0, 0, 1});
    return glm::scale(m, size);
}

Mesh MeshLibrary::faceted(const Mesh& smooth) {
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

} // namespace ts
