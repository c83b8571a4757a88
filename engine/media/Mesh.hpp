// Mesh: triangles on the CPU (positions, normals, a tint per vertex, indices), ready to upload.
//
// Triangles wind counter-clockwise seen from outside. A vertex's tint says what colour it takes:
// with tint.a = 1 the renderer's colour times tint.rgb, with tint.a = 0 tint.rgb as it is (a
// runner's skin, a tree's trunk), so one mesh can be a model of several fixed and tinted parts.
// Parts record which range of indices each named piece covers.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace ts {

class Mesh {
public:
    struct Part {
        std::string name;
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
    };

    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec4> tints;
    std::vector<std::uint32_t> indices;
    std::vector<Part> parts;

    std::size_t vertexCount() const { return positions.size(); }
    std::size_t triangleCount() const { return indices.size() / 3; }

    // Adds one vertex and returns its index.
    std::uint32_t addVertex(const glm::vec3& position, const glm::vec3& normal, const glm::vec4& tint = glm::vec4(1.f));
    void addTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    // Appends `other` moved by `transform` (normals follow), every vertex tinted by `tint`, as a
    // part named `partName` (no part when the name is empty).
    void append(const Mesh& other, const glm::mat4& transform, const glm::vec4& tint = glm::vec4(1.f),
                const std::string& partName = {});

    // The axis-aligned box around the positions (zero at the origin when empty).
    glm::vec3 boundsMin() const;
    glm::vec3 boundsMax() const;
};

} // namespace ts
