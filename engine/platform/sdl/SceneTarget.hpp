// SceneTarget: where the 3D pass draws when it draws below the screen's resolution. A
// framebuffer of its own (a colour texture and a depth renderbuffer) of the screen's size times
// the scale, stretched onto the window's framebuffer afterwards, before the interface draws over
// it at full resolution. Resized only when the wanted size changes. Needs the window's GL context
// current from the first begin() to destruction.
#pragma once

#include <epoxy/gl.h>
#include <glm/glm.hpp>

namespace ts {

class SceneTarget {
public:
    SceneTarget() = default;
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    // The size the 3D pass draws at for a screen of `screen` pixels (never below one pixel).
    static glm::ivec2 sizeFor(glm::ivec2 screen, float scale);
    // Binds the target at `size` (made or remade as needed) for the 3D pass; false, with the
    // window's framebuffer left bound, when the driver refuses it.
    bool begin(glm::ivec2 size);
    // Stretches the picture onto the window's framebuffer of `screen` pixels and binds that.
    void present(glm::ivec2 screen);

private:
    void release();

    GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0;
    glm::ivec2 size_{0, 0};
    bool broken_ = false;  // the driver refused a target: the 3D pass stays at full resolution
};

} // namespace ts
