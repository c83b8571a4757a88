// MeshBatcher: turns the running MeshRenderers and the pieces of the running Scenery into one
// batch of instances per mesh (model matrix and colour each), for one instanced draw per mesh,
// and places the soft shadows. A piece goes through exactly what a renderer goes through.
//
// Things outside the view (by a sphere around their world box) or wholly deeper than `farthest`
// along the view (where the fog, which goes by depth, has swallowed them) are left out; small-looking ones take the coarse mesh.
// A caster's shadow lies on the highest top of the non-casting things' world boxes below its
// feet, where that box covers the caster's centre; with nothing below, it has none.
// Translucent renderers (opacity below 1) stay out of the batches and the shadows: each is one
// item of its own, full detail, farthest from the eye first, for the blended pass after the
// opaque one. CPU only: no GL here.
#pragma once

#include "engine/media/MeshLibrary.hpp"

#include <array>
#include <cstddef>
#include <glm/glm.hpp>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace ts {

class MeshRenderer;
class Scenery;
struct Color;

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
        glm::vec3 forward{0.f, 0.f, -1.f};  // unit: the way the camera looks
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
        float lowestTop = std::numeric_limits<float>::infinity();  // of its instances' world boxes: the lowest top
    };

    struct Translucent {
        const std::string* mesh = nullptr;  // the renderer's own name: valid until it changes
        const Mesh* shape = nullptr;
        MeshInstance instance;
        float opacity = 1.f;
        float distance = 0.f;  // squared, from the eye to the middle of its world box
    };

    // Renderers and pieces naming no known mesh are skipped. Instances come nearest to `eye`
    // first, so the depth test spares the pixels behind them (a software renderer pays for
    // every one).
    void build(const std::vector<MeshRenderer*>& renderers, const std::vector<Scenery*>& scenery, const View& view);
    void build(const std::vector<MeshRenderer*>& renderers, const View& view) { build(renderers, {}, view); }

    const std::vector<Batch>& batches() const { return batches_; }
    // The batches to draw, those of the highest-standing things first and the ground's last:
    // the camera looks down on the track, so what stands on a surface hides it, and drawn first
    // it spares the surface's hidden pixels (most of a frame's cost on a software renderer).
    const std::vector<std::size_t>& drawOrder() const { return drawOrder_; }
    const std::vector<ShadowSpot>& shadows() const { return shadows_; }
    // Back to front: draw in this order, after the opaque batches and the shadows.
    const std::vector<Translucent>& translucent() const { return translucent_; }
    std::size_t drawnCount() const { return drawn_; }
    std::size_t culledCount() const { return culled_; }

private:
    struct Box {
        glm::vec3 min, max;
    };
    // Per library mesh (those live for the whole run): its own box and its batch per detail.
    struct Shape {
        Box bounds;
        std::array<std::size_t, 2> batch;
    };
    static constexpr std::size_t kNoBatch = ~std::size_t(0);
    static Box worldBox(const Box& local, const glm::mat4& model);
    Shape& shapeOf(const Mesh& full);
    Batch& batchFor(Shape& shape, const std::string& mesh, MeshDetail detail);
    // One renderer or piece: counted as caster or ground, then culled or put in its batch.
    void add(const std::string& mesh, const Mesh& full, const glm::mat4& model, const Color& color, bool castShadow);
    void sortByDistance(Batch& batch);
    void addTranslucent(const MeshRenderer& r, const Mesh& full);

    std::vector<Batch> batches_;
    std::vector<std::size_t> drawOrder_;
    std::unordered_map<const Mesh*, Shape> shapes_;
    // The view of the build in progress.
    std::array<glm::vec4, 6> planes_{};
    glm::vec3 eye_{0.f};
    glm::vec3 forward_{0.f, 0.f, -1.f};
    float farthest_ = 0.f;
    std::vector<ShadowSpot> shadows_;
    std::vector<Translucent> translucent_;
    std::vector<Box> grounds_;
    std::vector<Box> casters_;
    std::vector<std::uint32_t> order_;
    std::vector<MeshInstance> sorted_;
    std::size_t drawn_ = 0;
    std::size_t culled_ = 0;
};

} // namespace ts
