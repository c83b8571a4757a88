// Camera: a point of view for the renderer, at its object's world pose, looking down -Z.
//
// Matrices are right-handed (glm), the projection maps depth to -1..1. `isMain` marks the camera
// the game draws from; main() answers the first running one in tree order, so a scene should
// mark one. A camera's object should not be scaled: the view ignores scale.
//
// The depth buffer's steps grow with the square of the depth and shrink as nearClip grows (a
// phone's buffer may have 16 bits): a scene with surfaces close above one another, such as a
// track over its ground, sets nearClip as far out and farClip as near as what it shows allows.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/scene/Schema.hpp"

#include <glm/glm.hpp>

namespace ts {

class SceneTree;

class Camera : public Component {
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.f;
    bool isMain = false;

    static void describe(Schema<Camera>& s);
    void validate(Validation& v) const;

    // World to camera space.
    glm::mat4 view() const;
    // Camera to clip space for a viewport of width / height.
    glm::mat4 projection(float aspect) const;

    // The first main camera that is running (enabled, on an active object), or null.
    static Camera* main(SceneTree& world);
};

} // namespace ts
