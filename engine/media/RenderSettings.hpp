// RenderSettings: how a scene's world looks around its meshes: the sky, linear fog and the
// ambient light. One per scene (or per environment object); the renderer uses the first running
// one it finds, and these defaults when there is none. Whatever lies wholly deeper than fogEnd
// is not drawn at all, so keep the fog colour close to the sky's or far things pop out of view.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/scene/Color.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

class RenderSettings : public Component {
public:
    Color skyColor{0.53f, 0.75f, 0.95f, 1.f};
    Color fogColor{0.62f, 0.80f, 0.95f, 1.f};
    // Depths along the camera's view: no fog before fogStart, only fog from fogEnd on.
    float fogStart = 40.f;
    float fogEnd = 120.f;
    Color ambient{0.42f, 0.45f, 0.52f, 1.f};

    static void describe(Schema<RenderSettings>& s);
    void validate(Validation& v) const;
};

} // namespace ts
