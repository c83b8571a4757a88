/*
 * Turns touches and controller actions into a list of events stamped with race frames, then seals
 * it with the result. onCreate() takes the starting state, onFrame() polls the touch, note() adds
 * actions and finish() decides whether the run can be kept. All of them get their frame from
 * catchUp(), which numbers the frames in which game time moves.
 */
#include "race/RunRecorder.hpp"

#include "engine/core/Log.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "race/ContentFingerprint.hpp"

#include <iterator>

namespace ts {

void RunRecorder::onCreate() {
    instance = this;
    // Before any other hook of the scene has drawn a number.
    run_.random = world().random().state();
    run_.events.reserve(RunRecord::kMaxEvents);
    seenFrame_ = world().clock().frameCount();
}

std::uint32_t RunRecorder::catchUp() {
    const std::uint64_t frame = world().clock().frameCount();
    // Counts one frame per new clock value, however far the clock has moved, so onFrame() must
    // call this every frame, even after the finish. With frames 0 to 4 run, counted_ is 5: a still
    // frame reports 5 without counting it, and the next moving frame is 5 as well.
    if (frame != seenFrame_) {
        seenFrame_ = frame;
        // A still frame (time scale 0) is none of the race's: what falls in it counts in the next.
        still_ = world().clock().deltaUnits() == 0;
        current_ = still_ ? counted_ : counted_++;
    }
    return current_;
}

std::uint32_t RunRecorder::frameOf(bool atEnd) {
    const std::uint32_t frame = catchUp();
    // In a still frame with counted_ at 5, an action at the end belongs to frame 4, the last that
    // ran.
    return atEnd && still_ && counted_ > 0 ? counted_ - 1 : frame;
}

void RunRecorder::add(RunRecord::Action action, std::uint32_t frame) {
    if (run_.events.size() >= RunRecord::kMaxEvents) {
        if (!overflow_) Log::infof("RunRecorder: more than ", RunRecord::kMaxEvents, " events; this run is not kept");
        overflow_ = true;
        return;
    }
    // In frame order: a pause at the end of the last frame that ran comes before what still
    // frames since gave the next one. Within the reserved room, so nothing is allocated.
    auto at = run_.events.end();
    while (at != run_.events.begin() && std::prev(at)->frame > frame) --at;
    // The search stops at an equal frame, so events of the same frame keep the order they arrived
    // in.
    run_.events.insert(at, {frame, action});
}

void RunRecorder::onFrame() {
    const std::uint32_t frame = catchUp();
    if (finished_) return;
    const bool touching = world().input().touching();
    if (touching == touching_) return;
    touching_ = touching;
    add(touching ? RunRecord::Action::press : RunRecord::Action::release, frame);
}

void RunRecorder::note(RunRecord::Action action) {
    const int step = world().step();
    // Step 0 means between frames.
    const bool atEnd = step == 0 || step >= 4;
    if (action == RunRecord::Action::pause && atEnd) action = RunRecord::Action::pauseAtEnd;
    const std::uint32_t frame = frameOf(atEnd || action == RunRecord::Action::extraTime);
    if (finished_) return;
    if (action == RunRecord::Action::start) {
        if (started_) return;
        started_ = true;
        startFrame_ = frame;
    }
    add(action, frame);
}

void RunRecorder::finish(RunRecord::Mode mode, bool won, int level, int runner) {
    const std::uint32_t frame = catchUp();
    if (finished_) return;
    finished_ = true;
    run_.mode = mode;
    run_.won = won;
    run_.level = level;
    run_.runner = runner;
    run_.resultFrame = frame;
    // A start in frame 10 and a result in frame 250 give 240.
    run_.raceFrames = started_ ? frame - startFrame_ : 0;
    keepable_ = started_ && !overflow_ && frame <= RunRecord::kMaxFrames;
    // The fingerprint is taken only for a run that can still be kept. A scene without a file drops
    // the run with no warning.
    if (!keepable_) return;
    const SceneManager& scenes = world().scenes();
    const std::string file = scenes.fileOf(scenes.activeIndex());
    std::string why;
    if (file.empty() || !ContentFingerprint::of(scenes.contentRoot(), file, run_.content, why)) {
        if (!file.empty()) Log::warningf("RunRecorder: no fingerprint of the content: ", why, "; this run is not kept");
        keepable_ = false;
    }
}

const RunRecord* RunRecorder::record() const { return finished_ && keepable_ ? &run_ : nullptr; }

void RunRecorder::noteAction(RunRecord::Action action) {
    if (RunRecorder* r = instance.get()) r->note(action);
}

const RunRecord* RunRecorder::finishRace(RunRecord::Mode mode, bool won, int level, int runner) {
    RunRecorder* r = instance.get();
    if (!r) return nullptr;
    r->finish(mode, won, level, runner);
    return r->record();
}

const RunRecord* RunRecorder::kept() {
    const RunRecorder* r = instance.get();
    return r ? r->record() : nullptr;
}

} // namespace ts
