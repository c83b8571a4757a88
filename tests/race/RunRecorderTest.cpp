// The race recorder on a scene of its own: frames count from the scene's first frame, a frame
// the game's time stood still in counts as none (what happens in it lands on the next, or for a
// pause at the end of a frame, on the last frame that ran), the first start and the first result
// stand, and a run past the event cap is not kept.
#include "race/RunRecorder.hpp"
#include "app/Game.hpp"
#include "core/RunRecord.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "tests/support/RunProcess.hpp"

#include <gtest/gtest.h>
#include <map>

using namespace ts;
using namespace ts::test;

namespace {

using Action = RunRecord::Action;
using RunEvent = RunRecord::Event;

// Touches at the frames given (of the world's run, from 0), as a finger would.
class Touches : public InputSource {
public:
    explicit Touches(std::map<std::uint64_t, bool> at) : at_(std::move(at)) {}
    void poll(Input& input, std::uint64_t frame) override {
        if (auto it = at_.find(frame); it != at_.end()) touching_ = it->second;
        input.setTouching(touching_);
    }

private:
    std::map<std::uint64_t, bool> at_;
    bool touching_ = false;
};

// A world with the one-object scene "Rec" (a recorder alone), loaded after `before` frames.
struct RecorderScene {
    TempDir dir;
    World world;
    explicit RecorderScene(int before) {
        Game::registerTypes();
        dir.write("Rec.json", R"({"objects": [{"name": "RunRecorder", "components": [{"type": "RunRecorder"}]}]})");
        world.scenes().registerScene(0, "Rec", dir.file("Rec.json"));
        world.runFrames(before);
        EXPECT_TRUE(world.scenes().loadNow(0));
    }
    RunRecorder& recorder() { return *RunRecorder::instance; }
};

} // namespace

TEST(RunRecorder, FramesCountFromTheScenesFirstFrameAndStillFramesCountAsNone) {
    RecorderScene scene(7);  // the world has run 7 frames before the scene: its frame 0 is the world's 7
    Touches touches({{9, true}, {12, false}, {16, true}, {22, false}});
    scene.world.setInputSource(&touches);
    World& w = scene.world;
    w.runFrames(8);       // scene frames 0-7; press at 2, release at 5
    w.setTimeScale(0.f);  // world frames 15-17 stand still: the press at 16 lands on frame 8
    w.runFrames(3);
    scene.recorder().note(Action::pause);  // between frames, after still ones: the end of frame 7
    w.setTimeScale(1.f);
    w.runFrames(6);                            // scene frames 8-13; release at world 22 is frame 12
    scene.recorder().note(Action::extraTime);  // between frames: the end of frame 13
    scene.recorder().finish(RunRecord::Mode::race, true, 0, 0);
    scene.recorder().note(Action::resume);  // after the result: not recorded
    const std::vector<RunEvent> want = {{2, Action::press}, {5, Action::release}, {7, Action::pauseAtEnd}, {8, Action::press}, {12, Action::release}, {13, Action::extraTime}};
    EXPECT_EQ(scene.recorder().run().events, want);
    EXPECT_EQ(scene.recorder().run().resultFrame, 13u);
    EXPECT_EQ(scene.recorder().record(), nullptr) << "never started: no run to keep";
}

TEST(RunRecorder, TheFirstStartAndTheFirstResultStandAndTheRunIsKeptWithItsContent) {
    RecorderScene scene(0);
    World& w = scene.world;
    w.runFrames(10);
    scene.recorder().note(Action::start);  // between frames: a start is never late, it counts where it is
    w.runFrames(5);
    scene.recorder().note(Action::start);
    w.runFrames(20);
    scene.recorder().finish(RunRecord::Mode::timed, false, 3, 4);
    w.runFrames(5);
    scene.recorder().finish(RunRecord::Mode::timed, true, 5, 5);
    const RunRecord* run = scene.recorder().record();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->events, (std::vector<RunEvent>{{9, Action::start}}));
    EXPECT_EQ(run->resultFrame, 34u);
    EXPECT_EQ(run->raceFrames, 25u);
    EXPECT_FALSE(run->won);
    EXPECT_EQ(run->level, 3);
    EXPECT_EQ(run->runner, 4);
    EXPECT_EQ(run->mode, RunRecord::Mode::timed);
    EXPECT_NE(run->content, 0u);
}

TEST(RunRecorder, PastTheEventCapTheRunIsNotKept) {
    for (const std::size_t presses : {std::size_t(RunRecord::kMaxEvents / 2 - 1), std::size_t(RunRecord::kMaxEvents / 2 + 1)}) {
        RecorderScene scene(0);
        std::map<std::uint64_t, bool> at;
        for (std::size_t i = 0; i < presses; ++i) at[2 * i + 1] = true, at[2 * i + 2] = false;
        Touches touches(at);
        scene.world.setInputSource(&touches);
        scene.recorder().note(Action::start);
        scene.world.runFrames(int(2 * presses + 2));
        scene.recorder().finish(RunRecord::Mode::race, true, 0, 0);
        const bool kept = scene.recorder().record() != nullptr;
        EXPECT_EQ(kept, 2 * presses + 1 <= RunRecord::kMaxEvents) << presses << " presses";
        EXPECT_LE(scene.recorder().run().events.size(), RunRecord::kMaxEvents);
    }
}
