// MeshRenderer: draws one of MeshLibrary's meshes at its object's transform, in one colour.
// Opaque unless `opacity` is below 1: then it is drawn after every opaque thing, blended over
// them, nearest last, and it neither hides what is behind it nor casts or takes a shadow.
//
// Running renderers (enabled, on an active object) are listed in the world's MeshRendererList
// from onEnable to onDisable, so the window's renderer never walks the tree. `mesh` must name a
// MeshLibrary mesh (checked when a scene loads); an unknown name set at run time draws nothing.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/WorldSystem.hpp"
#include "engine/scene/Color.hpp"
#include "engine/scene/Schema.hpp"

#include <string>
#include <vector>

namespace ts {

class MeshRenderer : public Component {
public:
    std::string mesh = "box";
    Color color;
    bool castShadow = false;  // a soft dark disc on the ground below the object
    float opacity = 1.f;      // 0..1; 1 is opaque

    static void describe(Schema<MeshRenderer>& s);
    void validate(Validation& v) const;
    void onEnable() override;
    void onDisable() override;

private:
    friend struct MeshRendererList;
    std::size_t listIndex_ = 0;
};

// The running renderers of one world, in the order they started running.
struct MeshRendererList : WorldSystem {
    explicit MeshRendererList(SceneTree&) {}
    std::vector<MeshRenderer*> items;
    void add(MeshRenderer& r);
    void remove(MeshRenderer& r);
};

} // namespace ts
