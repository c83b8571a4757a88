/*
 * Keeps running renderers in a flat list where each one carries its own index, so that leaving
 * takes constant time, and checks opacity and mesh name against what can be drawn.
 */
#include "engine/media/MeshRenderer.hpp"

#include "engine/core/SceneTree.hpp"
#include "engine/media/MeshLibrary.hpp"

namespace ts {

void MeshRenderer::describe(Schema<MeshRenderer>& s) {
    s.field("mesh", &MeshRenderer::mesh).field("color", &MeshRenderer::color).field("castShadow", &MeshRenderer::castShadow).field("opacity", &MeshRenderer::opacity);
}

void MeshRenderer::validate(Validation& v) const {
    // The range test is negated so that NaN, which fails both comparisons, is reported too.
    if (!(opacity >= 0.f && opacity <= 1.f)) v.error("opacity", std::to_string(opacity) + " is outside 0 to 1");
    if (MeshLibrary::known(mesh)) return;
    std::string known;
    for (const auto& n : MeshLibrary::names()) known += (known.empty() ? "" : ", ") + n;
    v.error("mesh", "no mesh named \"" + mesh + "\" (known: " + known + ")");
}

void MeshRenderer::onEnable() { tree().system<MeshRendererList>().add(*this); }

void MeshRenderer::onDisable() {
    if (auto* list = tree().findSystem<MeshRendererList>()) list->remove(*this);
}

void MeshRendererList::add(MeshRenderer& r) {
    r.listIndex_ = items.size();
    items.push_back(&r);
}

void MeshRendererList::remove(MeshRenderer& r) {
    // Swap with the last: the order only matters for grouping, which the renderer redoes.
    const std::size_t i = r.listIndex_;
    // The index starts at 0 and outlives a removal, so only the pointer comparison proves that r
    // is listed.
    if (i >= items.size() || items[i] != &r) return;
    // Removing B from A, B, C leaves A, C, with C's index changed from 2 to 1.
    items[i] = items.back();
    items[i]->listIndex_ = i;
    items.pop_back();
}

} // namespace ts
