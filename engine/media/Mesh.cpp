/*
 * Builds triangle meshes in plain arrays, either vertex by vertex or by copying whole meshes in
 * under a transform. Positions, normals and tints grow together, so one index addresses all three,
 * and triangles refer to vertices by that index. The bounds are worked out afresh from the
 * positions on each call.
 */
#include "engine/media/Mesh.hpp"

#include <algorithm>

namespace ts {

std::uint32_t Mesh::addVertex(const glm::vec3& position, const glm::vec3& normal, const glm::vec4& tint) {
    positions.push_back(position);
    normals.push_back(normal);
    tints.push_back(tint);
    return std::uint32_t(positions.size() - 1);
}

void Mesh::addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) { indices.insert(indices.end(), {a, b, c}); }

void Mesh::append(const Mesh& other, const glm::mat4& transform, const glm::vec4& tint, const std::string& partName) {
    // Both offsets are taken before anything is added: with 24 vertices already here, the other
    // mesh's index 0 becomes 24.
    const auto base = std::uint32_t(positions.size());
    const auto first = std::uint32_t(indices.size());
    // The inverse transpose keeps normals perpendicular under uneven scaling: scaling x by 2 turns
    // (1, 1, 0) into (0.5, 1, 0) before normalising. The transform must be invertible, so no axis
    // may be scaled to zero.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    for (std::size_t i = 0; i < other.positions.size(); ++i)
        addVertex(glm::vec3(transform * glm::vec4(other.positions[i], 1.f)), glm::normalize(normalMatrix * other.normals[i]),
                  other.tints[i] * tint);
    // A mirroring transform turns the winding inside out: swap two corners back.
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.f;
    for (std::size_t i = 0; i + 2 < other.indices.size(); i += 3) {
        const std::uint32_t a = base + other.indices[i], b = base + other.indices[i + 1], c = base + other.indices[i + 2];
        if (mirrored)
            addTriangle(a, c, b);
        else
            addTriangle(a, b, c);
    }
    if (!partName.empty()) parts.push_back({partName, first, std::uint32_t(indices.size()) - first});
}

glm::vec3 Mesh::boundsMin() const {
    if (positions.empty()) return glm::vec3(0.f);
    // Starting from a real vertex rather than zero keeps the origin out of the box: x values 2 and
    // 5 give 2.
    glm::vec3 m = positions.front();
    for (const auto& p : positions) m = glm::min(m, p);
    return m;
}

glm::vec3 Mesh::boundsMax() const {
    if (positions.empty()) return glm::vec3(0.f);
    glm::vec3 m = positions.front();
    for (const auto& p : positions) m = glm::max(m, p);
    return m;
}

} // namespace ts
