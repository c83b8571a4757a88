// ReplayGhost: the race's ghost played from a RunReplay, a second world beside the live one.
// The replay is brought to its start tap when made, so the race's first step after its own start
// tap is the recorded run's first frame of racing. install() sets GhostRunner's maker, unless one is
// set already: once, at start-up, before the first race.
#pragma once

#include "app/RunReplay.hpp"
#include "race/GhostSource.hpp"

#include <memory>
#include <string>

namespace ts {

struct RunRecord;

class ReplayGhost : public GhostSource {
public:
    // Null with `why` when the run cannot be replayed here (see RunReplay::make). `contentDir`:
    // the live world's content folder (empty: the build's).
    static std::unique_ptr<ReplayGhost> make(const RunRecord& run, const std::string& contentDir, std::string& why);
    static void install();

    void step() override;
    bool pose(GhostPose& out) const override;
    bool finished() const override;
    std::uint32_t raceFrames() const override;

private:
    explicit ReplayGhost(std::unique_ptr<RunReplay> replay) : replay_(std::move(replay)) {}
    std::unique_ptr<RunReplay> replay_;
};

} // namespace ts
