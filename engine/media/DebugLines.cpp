#include "engine/media/DebugLines.hpp"

namespace ts {

void DebugLines::add(const glm::vec3& from, const glm::vec3& to, const Color& color) {
    if (enabled) lines_.push_back({from, to, color});
}

// clear() keeps the storage: the same views add about as many lines every frame.
void DebugLines::endOfFrame() { lines_.clear(); }

} // namespace ts
