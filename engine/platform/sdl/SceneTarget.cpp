/*
 * Owns an offscreen framebuffer for drawing the scene at a reduced size and stretches the result
 * over the screen. A frame calls begin() with the size from sizeFor(), draws, then calls
 * present(). The GL objects are kept while the size stays the same.
 */
#include "engine/platform/sdl/SceneTarget.hpp"

#include "engine/core/Log.hpp"

#include <algorithm>
#include <cmath>

namespace ts {

SceneTarget::~SceneTarget() { release(); }

// Zeroing the size makes the next begin() build everything anew, and zeroed names make a second
// call harmless.
void SceneTarget::release() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (colour_) glDeleteTextures(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    framebuffer_ = colour_ = depth_ = 0;
    size_ = {0, 0};
}

// 1280x720 at 0.85 gives 1088x612. The floor of 1 keeps a tiny or minimised window from asking for
// an empty texture.
glm::ivec2 SceneTarget::sizeFor(glm::ivec2 screen, float scale) {
    return {std::max(1, int(std::lround(float(screen.x) * scale))), std::max(1, int(std::lround(float(screen.y) * scale)))};
}

bool SceneTarget::begin(glm::ivec2 size) {
    if (broken_) return false;
    if (size != size_) {
        release();
        glGenTextures(1, &colour_);
        glBindTexture(GL_TEXTURE_2D, colour_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        if (const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER); status != GL_FRAMEBUFFER_COMPLETE) {
            Log::warningf("render: no offscreen target of ", size.x, "x", size.y, " (status ", status,
                          "); the 3D pass stays at full resolution");
            // Leaves the window's framebuffer bound, so the caller can draw straight to it after a
            // false. broken_ then stops further tries and repeated warnings.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            release();
            broken_ = true;
            return false;
        }
        // Recorded only once the framebuffer is complete, so a matching size means a usable
        // target.
        size_ = size;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

// Needs a begin() that returned true. Copies colour alone, as GL allows no linear filter for
// depth, and leaves the window's framebuffer bound for what is drawn next.
void SceneTarget::present(glm::ivec2 screen) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, screen.x, screen.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

} // namespace ts
