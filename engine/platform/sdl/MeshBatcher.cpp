/*
 * Sorts a frame's visible things into instance lists and works out where their soft shadows fall.
 * build() empties the lists but keeps the batches and their memory, stores the view in members
 * that the add functions read for culling, and passes each renderer and piece through them.
 * Sorting follows once the batches are full. Shadows come last, because a caster can be matched
 * with its ground only when all the boxes of both kinds are known.
 */
#include "engine/platform/sdl/MeshBatcher.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/media/MeshLibrary.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "engine/media/Scenery.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace ts {
namespace {

constexpr float kFeetSink = 0.2f;     // a ground top this far above the feet still counts
constexpr float kShadowLift = 0.02f;  // above the ground, against flicker
constexpr float kFadeHeight = 6.f;    // no shadow for casters this high above the ground

// The six planes of the view volume (inward normals), from the view-projection matrix.
std::array<glm::vec4, 6> viewPlanes(const glm::mat4& m) {
    // glm stores columns, so the transpose makes t[3] the row that yields clip w. A point is
    // inside the left plane when x >= -w, which is dot(t[3] + t[0], point) >= 0; the other five
    // follow the same pattern.
    const glm::mat4 t = glm::transpose(m);  // rows of m as columns
    std::array<glm::vec4, 6> p = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    // With a unit normal, the dot product plus w is a distance in world units, which sphereVisible
    // can compare with a radius.
    for (auto& plane : p) plane /= glm::length(glm::vec3(plane));
    return p;
}

// Rejects a sphere only when it lies wholly behind one plane. One just outside a corner of the
// view may pass, which costs a draw but never loses a visible thing.
bool sphereVisible(const std::array<glm::vec4, 6>& planes, const glm::vec3& center, float radius) {
    for (const auto& p : planes)
        if (glm::dot(glm::vec3(p), center) + p.w < -radius) return false;
    return true;
}

} // namespace

MeshBatcher::Shape& MeshBatcher::shapeOf(const Mesh& full) {
    auto it = shapes_.find(&full);
    if (it == shapes_.end())
        it = shapes_.emplace(&full, Shape{{full.boundsMin(), full.boundsMax()}, {kNoBatch, kNoBatch}}).first;
    return it->second;
}

// Shapes hold indices, not pointers, because push_back may move the batches. For the same reason
// the returned reference holds only until the next batch is made.
MeshBatcher::Batch& MeshBatcher::batchFor(Shape& shape, const std::string& mesh, MeshDetail detail) {
    std::size_t& index = shape.batch[detail == MeshDetail::Full ? 0 : 1];
    if (index == kNoBatch) {
        index = batches_.size();
        std::string key = detail == MeshDetail::Full ? mesh : mesh + "#coarse";
        batches_.push_back({mesh, detail, std::move(key), MeshLibrary::find(mesh, detail), {}, {}});
    }
    return batches_[index];
}

// Sorts indices first, so each instance with its matrix is copied once instead of at every swap.
// The distances are then sorted on their own and end up in step with the instances, both being
// ascending.
void MeshBatcher::sortByDistance(Batch& b) {
    order_.resize(b.instances.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = std::uint32_t(i);
    std::sort(order_.begin(), order_.end(), [&](std::uint32_t x, std::uint32_t y) { return b.distances[x] < b.distances[y]; });
    sorted_.clear();
    for (std::uint32_t i : order_) sorted_.push_back(b.instances[i]);
    b.instances.swap(sorted_);
    std::sort(b.distances.begin(), b.distances.end());
}

MeshBatcher::Box MeshBatcher::worldBox(const Box& local, const glm::mat4& model) {
    const glm::vec3 c = glm::vec3(model * glm::vec4((local.min + local.max) * 0.5f, 1.f));
    const glm::vec3 e = (local.max - local.min) * 0.5f;
    glm::vec3 extent(0.f);
    // Each model axis adds its absolute reach. Half sizes (2, 1, 1) turned 90 degrees about y give
    // (1, 1, 2): the long x side now lies along z.
    for (int col = 0; col < 3; ++col) extent += glm::abs(glm::vec3(model[col])) * e[col];
    return {c - extent, c + extent};
}

void MeshBatcher::add(const std::string& mesh, const Mesh& full, const glm::mat4& model, const Color& color, bool castShadow) {
    Shape& shape = shapeOf(full);
    // The box is recorded before any culling, since a ground or caster outside the view can still
    // have its shadow inside it.
    const Box box = worldBox(shape.bounds, model);
    (castShadow ? casters_ : grounds_).push_back(box);
    const glm::vec3 center = (box.min + box.max) * 0.5f;
    const float radius = glm::length(box.max - center);
    // To the nearest point of the box: a long ground that starts at the feet counts as near.
    const glm::vec3 nearest = glm::clamp(eye_, box.min, box.max);
    const float distance2 = glm::dot(nearest - eye_, nearest - eye_);
    // Depth of the box's nearest corner along the view: the fog's measure.
    const float depth = glm::dot(center - eye_, forward_) - glm::dot(box.max - center, glm::abs(forward_));
    if (depth > farthest_ || !sphereVisible(planes_, center, radius)) {
        ++culled_;
        return;
    }
    const float toCenter = glm::length(center - eye_);
    // A radius of 0.5 turns coarse beyond about 16.7 units (0.5 / 0.03). The radius is the world
    // box's, so a scaled-up model keeps full detail for longer.
    const MeshDetail detail = radius < kCoarseRatio * toCenter ? MeshDetail::Coarse : MeshDetail::Full;
    Batch& batch = batchFor(shape, mesh, detail);
    batch.instances.push_back({model, {color.r, color.g, color.b, color.a}});
    batch.distances.push_back(distance2);
    batch.lowestTop = std::min(batch.lowestTop, box.max.y);
    ++drawn_;
}

void MeshBatcher::addTranslucent(const MeshRenderer& r, const Mesh& full) {
    const glm::mat4 model = r.object().transform().worldMatrix();
    const Box box = worldBox(shapeOf(full).bounds, model);
    const glm::vec3 center = (box.min + box.max) * 0.5f;
    const float depth = glm::dot(center - eye_, forward_) - glm::dot(box.max - center, glm::abs(forward_));
    if (depth > farthest_ || !sphereVisible(planes_, center, glm::length(box.max - center))) {
        ++culled_;
        return;
    }
    const Color& c = r.color;
    // Keeps a pointer to the renderer's name, so the renderer must outlive the use of this list.
    // Opacity needs no upper clamp here, as build() sends only values below 1.
    translucent_.push_back({&r.mesh, &full, {model, {c.r, c.g, c.b, c.a}}, std::max(r.opacity, 0.f), glm::dot(center - eye_, center - eye_)});
    ++drawn_;
}

void MeshBatcher::build(const std::vector<MeshRenderer*>& renderers, const std::vector<Scenery*>& scenery, const View& view) {
    // Batches are emptied, not erased: the indices held in shapes_ must stay valid from frame to
    // frame. The infinite lowestTop lets the first instance's top win the min.
    for (auto& b : batches_) {
        b.instances.clear();
        b.distances.clear();
        b.lowestTop = std::numeric_limits<float>::infinity();
    }
    shadows_.clear();
    translucent_.clear();
    grounds_.clear();
    casters_.clear();
    drawn_ = culled_ = 0;
    planes_ = viewPlanes(view.viewProjection);
    eye_ = view.eye;
    forward_ = view.forward;
    farthest_ = view.farthest;

    for (MeshRenderer* r : renderers)
        if (const Mesh* full = MeshLibrary::find(r->mesh)) {
            if (r->opacity < 1.f)
                addTranslucent(*r, *full);
            else
                add(r->mesh, *full, r->object().transform().worldMatrix(), r->color, r->castShadow);
        }
    // Farthest first; equal distances keep the renderers' order. An insertion sort: there are
    // only a few, and it takes no memory of its own.
    for (std::size_t i = 1; i < translucent_.size(); ++i)
        for (std::size_t j = i; j > 0 && translucent_[j - 1].distance < translucent_[j].distance; --j)
            std::swap(translucent_[j - 1], translucent_[j]);
    for (Scenery* s : scenery) {
        const glm::mat4 world = s->object().transform().worldMatrix();
        const auto& placed = s->placed();  // one per piece, in order
        for (std::size_t i = 0; i < placed.size(); ++i)
            if (placed[i].mesh) {
                const SceneryPiece& p = s->pieces[i];
                add(p.mesh, *placed[i].mesh, world * placed[i].local, p.color, p.castShadow);
            }
    }
    for (auto& b : batches_) sortByDistance(b);
    drawOrder_.clear();
    for (std::size_t i = 0; i < batches_.size(); ++i)
        if (!batches_[i].instances.empty()) drawOrder_.push_back(i);
    // A batch ranks by its lowest instance: tops of 3 and 1 place it after a batch whose lowest
    // top is 2. Ties keep the order in which the batches were made.
    std::stable_sort(drawOrder_.begin(), drawOrder_.end(),
                     [&](std::size_t x, std::size_t y) { return batches_[x].lowestTop > batches_[y].lowestTop; });

    for (const Box& c : casters_) {
        const glm::vec3 center = (c.min + c.max) * 0.5f;
        // Minus infinity stands for "no ground found", so a ground at height 0 or below still
        // counts.
        float ground = -std::numeric_limits<float>::infinity();
        for (const Box& g : grounds_)
            if (center.x >= g.min.x && center.x <= g.max.x && center.z >= g.min.z && center.z <= g.max.z &&
                g.max.y <= c.min.y + kFeetSink)
                ground = std::max(ground, g.max.y);
        if (ground == -std::numeric_limits<float>::infinity()) continue;
        // Feet may sink up to kFeetSink into the ground, which would make the height negative; it
        // counts as 0 then.
        const float height = std::max(c.min.y - ground, 0.f);
        // A caster 2 wide and 3 above the ground gets strength 0.55 * 0.5 = 0.275 and radius 0.6 *
        // 2 * 1.45 = 1.74: fainter but wider as it rises. At 6 the strength reaches 0 and the spot
        // is dropped.
        const float strength = 0.55f * std::clamp(1.f - height / kFadeHeight, 0.f, 1.f);
        if (strength <= 0.f) continue;
        const float radius = 0.6f * std::max(c.max.x - c.min.x, c.max.z - c.min.z) * (1.f + 0.15f * height);
        const glm::vec3 spot{center.x, ground + kShadowLift, center.z};
        if (!sphereVisible(planes_, spot, radius) || glm::dot(spot - eye_, forward_) > farthest_) continue;
        shadows_.push_back({spot, radius, strength});
    }
}

} // namespace ts
