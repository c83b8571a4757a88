// RaceDriver: plays the race scene in place of a person, for headless runs, tests and balance
// runs. It taps the start control once the countdown offers it, then drives by touch:
//   careful   runs unless a swinging or spinning hurdle would meet the character within the
//             next moments (it looks at the pendulums and rotators of the level and predicts
//             where their hurdles will be along its path), so it waits in front of them and
//             runs on after; it runs on too when waiting would be met sooner;
//   careless  holds all the way;
//   idle      never touches (the AI racer wins).
// A manner makes it play as a person does: it taps the start control a while after it shows,
// and with a reaction time each change of its mind (run, wait) reaches the screen only after a
// delay drawn for that decision; a decision taken stands until it is carried out.
// An input source: the world samples it in step 1 of each frame.
#pragma once

#include "engine/core/Handle.hpp"
#include "engine/services/Input.hpp"
#include "engine/services/Random.hpp"

#include <algorithm>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace ts {

class World;
class SceneObject;
class Pendulum;
class ObjectRotator;
struct HurdleShape;

class RaceDriver : public InputSource {
public:
    enum class Style { Careful, Careless, Idle };
    struct Manner {
        int startDelayFrames = 0;   // frames between the start control showing and the tap
        float reactionMin = 0.f;    // seconds from a decision to the touch changing; 0: at once
        float reactionMax = 0.f;
        std::uint64_t seed = 1;     // draws the reaction times (the world's numbers stay the race's)
    };

    // The balance run's manner for `seed`, which the game's driven run (--drive, --seed) takes
    // too, so both play the same race: the start control tapped its own while after it shows,
    // 0 to kStartSpread seconds (a golden-ratio sequence over the seeds, so any run of
    // consecutive seeds spreads about evenly over that time), and no reaction time (the balance
    // run gives the races with one theirs). Longer than any hurdle's turn or swing, so a sweep
    // of seeds meets every hurdle in every phase.
    static constexpr double kStartSpread = 6.0;
    static Manner forSeed(std::uint64_t seed);

    RaceDriver(World& world, Style style) : RaceDriver(world, style, Manner{}) {}
    RaceDriver(World& world, Style style, Manner manner)
        : world_(world), style_(style), manner_(manner), reactions_(manner.seed) {}
    void poll(Input& input, std::uint64_t frame) override;

    // How far ahead (seconds of running) the careful driver checks for swinging hurdles, and
    // for spinning ones: a spinning bar sweeps a wide circle, and once in it the runner must
    // get through before the bar comes round again.
    static constexpr float kLookAhead = 0.9f;
    static constexpr float kSweepLookAhead = 2.0f;
    static bool parseStyle(const std::string& name, Style& style);
    // The race ended and its complete or failed panel shows.
    bool resultShown() const;
    // The player won (valid once ended(): as the race ended).
    bool won() const;

    // Called after each frame of the run: notes the frames in which the race started and ended,
    // and how it ended. Both the balance run and the game's driven run count a race this way.
    void frameRan();
    // The race has ended (the race controller's isGameFinished) in a frame noted by frameRan().
    bool ended() const { return endedAt_ >= 0; }
    // Frames from the one in which the race started (from the first, if it never did) to the
    // one in which it ended; 0 before it has.
    int raceFrames() const { return ended() ? endedAt_ - std::max(startedAt_, 0) : 0; }

private:
    SceneObject* runner() const;
    bool safeToRun(const SceneObject& runner) const;
    // The moving parts of the hurdles near the runner, as they stand now.
    std::vector<HurdleShape> hurdlesNear(const SceneObject& runner) const;
    // Seconds until one of `hurdles` meets the runner, running on or standing still; infinity
    // when none does within the look-ahead.
    float firstHit(const SceneObject& runner, const std::vector<HurdleShape>& hurdles, bool running) const;

    // The touch after the reaction time: `want` is what the driver would do this frame.
    bool react(bool want, std::uint64_t frame);

    World& world_;
    Style style_;
    Manner manner_;
    Random reactions_;
    int controlShownFor_ = 0;   // frames the start control has shown
    bool touching_ = false;
    bool pending_ = false;      // a decision waits for its reaction time
    std::uint64_t pendingAt_ = 0;
    bool started_ = false;
    int framesRan_ = 0;
    int startedAt_ = -1;
    int endedAt_ = -1;
    bool wonAtEnd_ = false;
    mutable bool collected_ = false;
    mutable std::vector<Ref<Pendulum>> pendulums_;
    mutable std::vector<Ref<ObjectRotator>> rotators_;
};

} // namespace ts
