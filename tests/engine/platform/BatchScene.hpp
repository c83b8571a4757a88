// A small world for the batcher tests: renderers and scenery pieces placed by hand, batched for
// a camera at the origin looking down -Z.
#pragma once

#include "engine/media/MeshRenderer.hpp"
#include "engine/media/Scenery.hpp"
#include "engine/platform/sdl/MeshBatcher.hpp"
#include "engine/runtime/World.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ts::test {

// The camera sits at the origin unrotated, so the projection alone serves as view-projection. With
// 60 degrees and a square aspect, it sees about 2.9 units to each side at depth 5.
inline const glm::mat4 kViewProjection = glm::perspective(glm::radians(60.f), 1.f, 0.3f, 100.f);
inline const glm::vec3 kEye(0.f);

struct BatchScene {
    World world;
    // The pieces' component, made when first asked for (a world of renderers has none).
    Scenery& scenery() {
        if (!scenery_) scenery_ = &world.createObject("Scenery").addComponent<Scenery>();
        return *scenery_;
    }

    // The returned reference lets a test set opacity, disable the renderer or reach its object
    // before calling batch().
    MeshRenderer& renderer(const char* mesh, glm::vec3 at, glm::vec3 scale = glm::vec3(1.f), bool shadow = false) {
        SceneObject& o = world.createObject(mesh);
        o.transform().setPosition(at);
        o.transform().setLocalScale(scale);
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = mesh;
        r.castShadow = shadow;
        return r;
    }
    SceneryPiece& piece(const char* mesh, glm::vec3 at, glm::vec3 scale = glm::vec3(1.f), bool shadow = false) {
        SceneryPiece& p = scenery().pieces.emplace_back();
        p.mesh = mesh;
        p.position = at;
        p.scale = scale;
        p.castShadow = shadow;
        return p;
    }
    // Each call batches the world as it stands now, with no frame run. The default farthest lies
    // well past the far plane at 100, so it culls nothing more; 80 would.
    MeshBatcher batch(float farthest = 1e30f) {
        MeshBatcher b;
        // A world without renderers or pieces may have no such list, and build() then gets one of
        // these empty ones.
        static const std::vector<MeshRenderer*> noRenderers;
        static const std::vector<Scenery*> noScenery;
        const auto* renderers = world.findSystem<MeshRendererList>();
        const auto* pieces = world.findSystem<SceneryList>();
        b.build(renderers ? renderers->items : noRenderers, pieces ? pieces->items : noScenery, {kViewProjection, kEye, farthest});
        return b;
    }
    // The result points into b, so b must outlive it; null means no such batch.
    static const MeshBatcher::Batch* find(const MeshBatcher& b, const std::string& mesh, MeshDetail detail = MeshDetail::Full) {
        const MeshBatcher::Batch* found = nullptr;
        for (const auto& batch : b.batches())
            if (batch.mesh == mesh && batch.detail == detail) {
                // This expectation does not stop the search, so after a duplicate the last match
                // is returned.
                EXPECT_EQ(found, nullptr) << "two batches of " << mesh;
                found = &batch;
            }
        return found;
    }
    // Counts one detail level only: instances in the Coarse batch are missed unless asked for.
    static std::size_t count(const MeshBatcher& b, const std::string& mesh, MeshDetail detail = MeshDetail::Full) {
        const MeshBatcher::Batch* batch = find(b, mesh, detail);
        return batch ? batch->instances.size() : 0;
    }

private:
    Scenery* scenery_ = nullptr;
};

} // namespace ts::test
