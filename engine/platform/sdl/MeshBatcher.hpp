// MeshBatcher: turns the running MeshRenderers into one batch of instances per mesh (model
// matrix and colour each), for one instanced draw per mesh, and places the soft shadows.
//
// Renderers outside the view (by a sphere around their world box) or wholly beyond `farthest`
// (where the fog has swallowed them) are left out; small-looking ones take the coarse mesh.
// A caster's
// shadow lies on the highest top of the non-casting renderers' world boxes below its feet, where
// that box covers the caster's centre; with nothing below, it has none. CPU only: no GL here.
#pragma once

#include "engine/media/MeshLibrary.hpp"

#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace ts {

class MeshRenderer;

struct MeshInstance {
    glm::mat4 model;
    glm::vec4 color;
};

struct ShadowSpot {
    glm::vec3 center;  // on the ground, lifted a hair
    float radius;
    float strength;  // 0..1, weaker the higher the caster stands above the ground
};

class MeshBatcher {
public:
    struct View {
        glm::mat4 viewProjection{1.f};
        glm::vec3 eye{0.f};
        float farthest = 1e30f;
    };
    // Coarse when the world box's radius is under this share of its distance from the eye
    // (at 60 degrees of view, under about 5 % of the picture's height).
    static constexpr float kCoarseRatio = 0.03f;

    struct Batch {
        std::string mesh;
        MeshDetail detail = MeshDetail::Full;
        std::string key;  // mesh and detail, for caches
        const Mesh* shape = nullptr;
        std::vector<MeshInstance> instances;  // may be empty this frame
        std::vector<float> distances;         // squared, from the eye, one per instance
    };

    // Renderers naming no known mesh are skipped. Instances come nearest to `eye` first, so the
    // depth test spares the pixels behind them (a software renderer pays for every one).
    void build(const std::vector<MeshRenderer*>& renderers, const View& view);

    const std::vector<Batch>& batches() const { return batches_; }
    const std::vector<ShadowSpot>& shadows() const { return shadows_; }
    std::size_t drawnCount() const { return drawn_; }
    std::size_t culledCount() const { return culled_; }

private:
    struct Box {
        glm::vec3 min, max;
    };
    static Box worldBox(const Mesh& mesh, const glm::mat4& model);
    Batch& batchFor(const std::string& mesh, MeshDetail detail);
    void sortByDistance(Batch& batch);

    std::vector<Batch> batches_;
    std::unordered_map<std::string, std::size_t> index_;
    std::vector<ShadowSpot> shadows_;
    std::vector<Box> grounds_;
    std::vector<Box> casters_;
    std::vector<std::uint32_t> order_;
    std::vector<MeshInstance> sorted_;
    std::size_t drawn_ = 0;
    std::size_t culled_ = 0;
};

} // namespace ts
