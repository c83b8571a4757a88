/*
 * Tops the sink up in whole blocks through one reused buffer, so the last block may overshoot
 * kAheadFrames by part of itself.
 */
#include "engine/media/AudioAhead.hpp"

namespace ts {

std::int64_t AudioAhead::top(std::int64_t held, const std::function<void(std::span<const float>)>& post) {
    if (held < 0) return 0;
    std::int64_t rendered = 0;
    for (int blocks = 0; held + rendered < kAheadFrames && blocks < kMaxBlocksPerTop; ++blocks) {
        output_.render(block_, 2);
        post(block_);
        rendered += kBlockFrames;
    }
    return rendered;
}

} // namespace ts
