// A ghost's run for tests and benchmarks without a second world: its poses come from a function
// of the number of steps taken (the run's frames since its start tap), up to `length` steps,
// after which it has finished and stays at its last pose. It counts the steps it was given.
#pragma once

#include "race/GhostRunner.hpp"
#include "race/GhostSource.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ts::test {

class StandInGhost : public GhostSource {
public:
    using PoseAt = std::function<GhostPose(std::uint32_t step)>;
    StandInGhost(PoseAt at, std::uint32_t length, std::uint32_t raceFrames)
        : at_(std::move(at)), length_(length), frames_(raceFrames) {}
    // One pose a step, held at the last.
    StandInGhost(std::vector<GhostPose> poses, std::uint32_t raceFrames)
        : StandInGhost([poses](std::uint32_t s) { return poses[std::min<std::size_t>(s, poses.size() - 1)]; },
                       std::uint32_t(poses.empty() ? 0 : poses.size() - 1), raceFrames) {}

    void step() override {
        ++given_;
        if (steps_ < length_) ++steps_;
    }
    bool pose(GhostPose& out) const override {
        out = at_(steps_);
        return true;
    }
    bool finished() const override { return steps_ >= length_; }
    std::uint32_t raceFrames() const override { return frames_; }
    std::uint32_t stepsGiven() const { return given_; }

private:
    PoseAt at_;
    std::uint32_t length_;
    std::uint32_t frames_;
    std::uint32_t steps_ = 0;
    std::uint32_t given_ = 0;
};

// GhostRunner's maker while in scope, the one before after; `made` sees each source it makes.
class GhostMakerScope {
public:
    explicit GhostMakerScope(GhostRunner::Maker maker) : old_(std::move(GhostRunner::maker)) {
        GhostRunner::maker = std::move(maker);
    }
    ~GhostMakerScope() { GhostRunner::maker = std::move(old_); }
    GhostMakerScope(const GhostMakerScope&) = delete;
    GhostMakerScope& operator=(const GhostMakerScope&) = delete;

private:
    GhostRunner::Maker old_;
};

}  // namespace ts::test
