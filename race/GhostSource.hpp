// GhostSource: a recorded run played back for the race's ghost, one frame at a time. The race
// steps it once per frame of its own race from the start tap on, and reads where the recorded
// runner stands after each step. Whoever makes one has already brought the run to its start
// tap: the first step is the run's first frame of racing.
//
// GhostRunner::maker makes them; the app sets it once at start-up, before the first race.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ts {

struct GhostPose {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    bool running = false;  // the recorded runner is running (its run animation plays)
};

class GhostSource {
public:
    virtual ~GhostSource() = default;
    // One frame of the recorded run. Past its end, nothing more happens.
    virtual void step() = 0;
    // The recorded runner's pose in the race's world; false when there is none to show.
    virtual bool pose(GhostPose& out) const = 0;
    // The recorded run has reached its result.
    virtual bool finished() const = 0;
    // The recorded run's time: frames from its start tap to its result.
    virtual std::uint32_t raceFrames() const = 0;
};

}  // namespace ts
