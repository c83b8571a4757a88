// AudioAhead: the output stage for a sound sink that plays on a clock of its own and is fed
// from the main thread (the browser's audio worklet: the page has no threads). Once a frame,
// top() is told how many frames the sink still holds and renders blocks of the AudioOutput for
// it until it holds about kAheadFrames: enough to ride out a slow frame, little enough that a
// click is heard with the tap. Each block goes to the sink through `post`, in order; a sink
// that runs dry plays silence until the next block comes (its business, not this one's).
// While the sink cannot say what it holds (not ready yet), nothing is rendered, so sounds
// begin where they were when it is. Main thread only.
#pragma once

#include "engine/media/AudioBackend.hpp"
#include "engine/media/AudioOutput.hpp"
#include "engine/media/PcmBuffer.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace ts {

class AudioAhead : public AudioBackend {
public:
    static constexpr int kBlockFrames = 512;  // about 12 ms
    static constexpr int kAheadFrames = PcmBuffer::kRate * 80 / 1000;  // 80 ms
    static constexpr int kMaxBlocksPerTop = 2 * kAheadFrames / kBlockFrames;

    // Renders blocks (interleaved stereo, kBlockFrames frames each) for a sink holding `held`
    // frames, until it holds at least kAheadFrames; none when `held` is negative. Returns the
    // frames rendered. At most kMaxBlocksPerTop blocks, whatever `held` says.
    std::int64_t top(std::int64_t held, const std::function<void(std::span<const float>)>& post);

    void play(const AudioVoice& voice) override { output_.play(voice); }
    void stop(const AudioVoice& voice) override { output_.stop(voice); }
    void setVolume(const AudioVoice& voice) override { output_.setVolume(voice); }
    const AudioOutput& output() const { return output_; }

private:
    AudioOutput output_;
    std::vector<float> block_ = std::vector<float>(std::size_t(kBlockFrames) * 2);
};

} // namespace ts
