// GlRenderer: the 3D pass. Clears to the sky, draws every batch of MeshBatcher with one
// instanced draw per mesh (directional light, ambient, linear fog), then the soft shadows, then
// the translucent renderers (blended, back to front, hidden by nearer opaque surfaces and
// hiding nothing), then the world's DebugLines (unlit, unfogged, hidden behind nearer surfaces).
//
// Scene state comes from the world each frame: Camera::main (a default view when there is
// none), the first running Light and RenderSettings (defaults otherwise). Meshes are uploaded on
// first use and kept. Needs the window's GL context current from init() to destruction.
#pragma once

#include "engine/platform/sdl/GlShader.hpp"
#include "engine/platform/sdl/MeshBatcher.hpp"

#include <epoxy/gl.h>
#include <glm/glm.hpp>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace ts {

class World;

class GlRenderer {
public:
    struct Stats {
        std::size_t drawCalls = 0;
        std::size_t instances = 0;
        std::size_t culled = 0;
        std::size_t shadows = 0;
        std::size_t triangles = 0;
        std::size_t lines = 0;
        std::size_t translucent = 0;  // drawn in the blended pass (counted in instances too)
    };

    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Builds the shaders for the context's flavour; false with the reason.
    bool init(bool gles, std::string& why);
    // Draws into the bound framebuffer of `size` pixels; `viewOffset` shifts the camera (shake).
    void drawScene(World& world, glm::ivec2 size, const glm::vec3& viewOffset = glm::vec3(0.f));
    const Stats& stats() const { return stats_; }
    // Before the first frame of a scene: uploads every mesh the scene may draw (inactive objects
    // too) and draws each once, then a shadow and a line, with the states of the frame, into one
    // pixel of the bound framebuffer that the frame's clear then covers. A driver builds a
    // program's variant for a state on its first draw; done here, no frame in play waits for it.
    void warmUp(World& world);
    // Meshes uploaded and passes drawn for the first time outside warmUp (each counted once).
    std::size_t coldUses() const { return coldUses_; }

private:
    struct GpuMesh {
        GLuint vao = 0, vertices = 0, indices = 0, instances = 0;
        GLsizei indexCount = 0;
        std::size_t capacity = 0;  // instances the instance buffer holds
    };
    GpuMesh& gpuMesh(const std::string& name, const Mesh& mesh);
    void noteUse(const std::string& what);
    void setSceneState();
    void drawShadows(const std::vector<ShadowSpot>& spots, const glm::mat4& view, const glm::mat4& projection,
                     const glm::vec2& fog);
    void drawTranslucent(const std::vector<MeshBatcher::Translucent>& items);
    void drawLines(World& world, const glm::mat4& viewProjection);
    // Draws lineData_ (position and colour per vertex).
    void drawLineData(const glm::mat4& viewProjection);

    GlShader meshShader_, shadowShader_, lineShader_;
    std::unordered_map<std::string, GpuMesh> meshes_;
    GLuint shadowVao_ = 0, shadowCorners_ = 0, shadowSpots_ = 0;
    std::size_t shadowCapacity_ = 0;
    GLuint lineVao_ = 0, lineVertices_ = 0;
    std::size_t lineCapacity_ = 0;  // vertices
    std::vector<float> lineData_;   // position and colour per vertex, kept between frames
    MeshBatcher batcher_;
    Stats stats_;
    bool warnedNoCamera_ = false;
    std::set<std::string> used_;  // meshes and passes drawn so far
    std::size_t coldUses_ = 0;
    bool warming_ = false;
};

} // namespace ts
