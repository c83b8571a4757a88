/*
 * Turns the pieces of a Scenery into matrices and mesh pointers once, and keeps the running
 * components in a list for drawing. Enabling builds the placed_ entries and then joins the world's
 * SceneryList; disabling leaves it. placed() rebuilds the entries when their number no longer
 * matches pieces, and listIndex_ remembers a component's slot so that leaving needs no search.
 */
#include "engine/media/Scenery.hpp"

#include "engine/core/SceneTree.hpp"
#include "engine/core/Transform.hpp"
#include "engine/media/MeshLibrary.hpp"

#include <glm/gtc/quaternion.hpp>

namespace ts {

void SceneryPiece::describe(StructSchema<SceneryPiece>& s) {
    s.field("mesh", &SceneryPiece::mesh)
        .field("color", &SceneryPiece::color)
        .field("position", &SceneryPiece::position)
        .field("rotation", &SceneryPiece::rotation)
        .field("scale", &SceneryPiece::scale)
        .field("castShadow", &SceneryPiece::castShadow);
}

glm::mat4 SceneryPiece::localMatrix() const {
    // Translate, rotate, scale: the order Transform::localMatrix uses.
    glm::mat4 m = glm::mat4_cast(Transform::quatFromEuler(rotation));
    // Scaling the columns equals multiplying by a scale matrix on the right, so a piece is
    // stretched along its own axes before it is turned.
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = glm::vec4(position, 1.f);
    return m;
}

void Scenery::describe(Schema<Scenery>& s) { s.field("pieces", &Scenery::pieces); }

void Scenery::validate(Validation& v) const {
    std::string known;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (MeshLibrary::known(pieces[i].mesh)) continue;
        // The list of names is built at the first unknown mesh and reused for later ones.
        if (known.empty())
            for (const auto& n : MeshLibrary::names()) known += (known.empty() ? "" : ", ") + n;
        v.error("pieces[" + std::to_string(i) + "].mesh", "no mesh named \"" + pieces[i].mesh + "\" (known: " + known + ")");
    }
}

void Scenery::onEnable() {
    piecesChanged();
    tree().system<SceneryList>().add(*this);
}

void Scenery::onDisable() {
    if (auto* list = tree().findSystem<SceneryList>()) list->remove(*this);
}

const std::vector<Scenery::Placed>& Scenery::placed() {
    if (placed_.size() != pieces.size()) piecesChanged();
    return placed_;
}

void Scenery::piecesChanged() {
    placed_.clear();
    placed_.reserve(pieces.size());
    for (const SceneryPiece& p : pieces) placed_.push_back({p.localMatrix(), MeshLibrary::find(p.mesh)});
}

void SceneryList::add(Scenery& s) {
    s.listIndex_ = items.size();
    items.push_back(&s);
}

void SceneryList::remove(Scenery& s) {
    // Swap with the last, as MeshRendererList does: the batcher regroups every frame anyway.
    const std::size_t i = s.listIndex_;
    // A component that is not listed, such as one removed before, fails this check and changes
    // nothing.
    if (i >= items.size() || items[i] != &s) return;
    items[i] = items.back();
    items[i]->listIndex_ = i;
    items.pop_back();
}

} // namespace ts
