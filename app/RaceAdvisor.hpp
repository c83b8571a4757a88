// RaceAdvisor: says, after each frame, what the careful race driver would do now (tap the start
// control, hold, or wait), without touching the input: the browser test reads it from the test
// page and plays the race by real touch events. A new race (each load of the race scene) gets a
// driver of its own. With it, what the race shows of its ghost: whether the ghost is out, the
// gap at the line and on the complete panel, "New best!". Read only; made only when the test
// page asks for it (--hints), which the shipped page never does.
#pragma once

#include "app/RaceDriver.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/WorldSystem.hpp"

#include <functional>
#include <memory>
#include <string>

namespace ts {

class SceneTree;
class World;
class GamePlay;

class RaceAdvisor : public WorldSystem {
public:
    // None: no race under way, or it has ended.
    enum class Hint { None,
                      Start,
                      Wait,
                      Hold };

    explicit RaceAdvisor(SceneTree& tree);
    ~RaceAdvisor() override;

    struct Report {
        Hint hint = Hint::None;
        bool ghost = false;    // the ghost's object is out and shown
        std::string lineGap;   // the gap's label at the line while it shows, else empty
        std::string panelGap;  // the same on the complete panel
        bool newBest = false;
        bool operator==(const Report&) const = default;
    };

    // Called with each new report, at the end of the frame in which it changed.
    void onReport(std::function<void(const Report&)> heard) { heard_ = std::move(heard); }
    Hint hint() const { return report_.hint; }
    const Report& report() const { return report_; }

    void endOfFrame() override;

private:
    World& world_;
    Ref<GamePlay> race_;  // the race the driver below looks at (null once it is gone)
    std::unique_ptr<RaceDriver> driver_;
    Report report_;
    std::function<void(const Report&)> heard_;
};

const char* hintName(RaceAdvisor::Hint hint);

}  // namespace ts
