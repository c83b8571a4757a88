// DebugLines: line segments the window draws over this frame's 3D scene, for debug views (the
// AI racer's scan rays, ...). Add them any time before the draw; the list empties at the end of
// every frame, so a view that stops adding stops showing. While disabled, add() keeps nothing.
#pragma once

#include "engine/core/WorldSystem.hpp"
#include "engine/scene/Color.hpp"

#include <glm/glm.hpp>
#include <vector>

namespace ts {

class DebugLines : public WorldSystem {
public:
    struct Line {
        glm::vec3 from{0.f};
        glm::vec3 to{0.f};  // world
        Color color;
    };

    explicit DebugLines(SceneTree&) {}

    bool enabled = true;

    void add(const glm::vec3& from, const glm::vec3& to, const Color& color);
    const std::vector<Line>& lines() const { return lines_; }
    void endOfFrame() override;

private:
    std::vector<Line> lines_;
};

} // namespace ts
