// RunReplay: a recorded run played again in a second World on the calling thread, for
// `tapstride replay`, the ghost beside a live race and the checks of a friend's code.
//
// make() refuses, with a reason and before anything runs, a record whose level or runner this
// game does not have or whose content fingerprint is not that of the content here. It then makes
// the world: the game's scenes registered, an in-memory store that chooses the record's level
// and runner (as --level and --character do: a level still locked is raced, as a practice), ads
// that never fill (a replay shows none; the recorder counted no frame an ad held still), the
// world's random state as the record's, and the scene of the record's mode loaded headless.
//
// step() runs one frame of the race. The record's events are applied where the recorder says
// they took effect: press and release as the touch the input source gives in step 1; start,
// pause, resume and skip as a click on the control of the scene that makes that call, in step
// 1; pauseAtEnd and extraTime by calling the controller's own operation after the frame. The
// world's recorder records the replay too; an event that does not land as recorded (no control
// to click, an extra time that is not given), or a result other than the record's, ends the
// replay, and divergedAt() names the first frame where the two part.
//
// The replay's world is the current one (SceneTree::current()) only inside make(), step(),
// fastForward() and the destructor, and the caller's again after, so step() may be called from
// a hook of another world's frame (the ghost does). Main thread of the caller's world only.
#pragma once

#include "core/RunRecord.hpp"
#include "engine/core/Handle.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

namespace ts {

class Animator;
class Input;
class SceneObject;
class World;

class RunReplay {
public:
    struct Settings {
        std::string contentDir;  // empty: the build's content folder
    };
    struct Result {
        bool won = false;
        std::uint32_t resultFrame = 0;
        std::uint32_t raceFrames = 0;
    };
    struct Pose {
        glm::vec3 position{0.f};
        glm::quat rotation{1.f, 0.f, 0.f, 0.f};
        bool running = false;
        bool shown = false;  // the runner is in the scene
    };
    // Null with `why` for a record this game cannot replay (see above).
    static std::unique_ptr<RunReplay> make(const RunRecord& record, std::string& why, const Settings& settings = {});
    // Checks alone, without a world: the level and runner exist and the fingerprint matches.
    static bool check(const RunRecord& record, std::string& why, const Settings& settings = {});
    ~RunReplay();

    // One frame; false (nothing run) once finished or parted from the record.
    bool step();
    // Runs the frames before the recorded start tap, so the next step() is the tap's frame.
    void fastForwardToStart();
    // The race has a result (or the replay has parted from the record).
    bool finished() const;
    bool parted() const { return partedAt_ >= 0; }
    // The first frame where the replay and the record part, or -1 while they agree; why.
    long divergedAt() const { return partedAt_; }
    const std::string& divergence() const { return partedWhy_; }
    // The replay's own result, once finished() and not parted early.
    Result result() const { return result_; }
    bool hasResult() const { return hasResult_; }
    // Frames run so far (the next step() runs this frame).
    std::uint32_t frame() const { return frame_; }
    // The player's runner as it stands now, for the ghost.
    Pose runnerPose() const;
    const RunRecord& record() const { return record_; }
    World& world() { return *world_; }

private:
    struct Feed;  // the input source: calls applyAtStart()

    explicit RunReplay(const RunRecord& record);
    // Step 1 of the frame: the touch and the clicks of its events.
    void applyAtStart(Input& input);
    // After the frame: its late events, then the comparison with the world's recorder.
    void applyAtEnd();
    void part(long frame, std::string why);

    // The runner runnerPose() looks at and its animators, found on its first look at a shown
    // runner and kept while it lives (the ghost asks every frame).
    SceneObject* runner() const;

    RunRecord record_;
    mutable Ref<SceneObject> runner_;
    mutable std::vector<Ref<Animator>> runnerAnimators_;
    std::unique_ptr<World> world_;
    std::unique_ptr<Feed> feed_;
    std::size_t nextAtStart_ = 0;  // the first event not yet looked at in step 1
    std::size_t nextAtEnd_ = 0;    // and after the frame
    std::size_t checked_ = 0;      // recorded events matched by the replay's own so far
    std::uint32_t frame_ = 0;
    bool touching_ = false;
    long partedAt_ = -1;
    std::string partedWhy_;
    Result result_;
    bool hasResult_ = false;
};

} // namespace ts
