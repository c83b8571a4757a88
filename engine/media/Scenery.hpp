// Scenery: many static pieces (track slabs, railings, pillars, trees, rocks) drawn like
// MeshRenderers but kept as plain data on one component, so a level of hundreds of them costs
// one object instead of hundreds.
//
// Each piece names a MeshLibrary mesh (checked when a scene loads), a colour, and a pose in the
// Scenery object's local space; it never moves relative to that object, but the object may move.
// Running Scenery components (enabled, on an active object) are listed in the world's SceneryList
// from onEnable to onDisable, beside the MeshRendererList, and the window draws both alike.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/WorldSystem.hpp"
#include "engine/scene/Color.hpp"
#include "engine/scene/Schema.hpp"

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace ts {

class Mesh;

struct SceneryPiece {
    std::string mesh = "box";
    Color color;
    glm::vec3 position{0.f};
    glm::vec3 rotation{0.f};  // Euler degrees, as a Transform's
    glm::vec3 scale{1.f};
    bool castShadow = false;  // as MeshRenderer's: a soft disc on the ground below the piece

    static void describe(StructSchema<SceneryPiece>& s);
    // Where the piece stands in its Scenery object's space.
    glm::mat4 localMatrix() const;
};

class Scenery : public Component {
public:
    std::vector<SceneryPiece> pieces;

    // What drawing needs of a piece, made from `pieces` once: a frame then costs one matrix
    // product per piece.
    struct Placed {
        glm::mat4 local{1.f};
        const Mesh* mesh = nullptr;  // null for a name MeshLibrary does not know
    };

    static void describe(Schema<Scenery>& s);
    void validate(Validation& v) const;
    void onEnable() override;
    void onDisable() override;

    // One entry per piece, in the same order. Made when the component starts running, and again
    // whenever the number of pieces differs; after changing a piece in place while it runs, call
    // piecesChanged().
    const std::vector<Placed>& placed();
    void piecesChanged();

private:
    friend struct SceneryList;
    std::size_t listIndex_ = 0;
    std::vector<Placed> placed_;
};

// The running Scenery components of one world, in the order they started running.
struct SceneryList : WorldSystem {
    explicit SceneryList(SceneTree&) {}
    std::vector<Scenery*> items;
    void add(Scenery& s);
    void remove(Scenery& s);
};

} // namespace ts
