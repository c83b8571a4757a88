// RunRecorder: records the race of its scene as a RunRecord, in both modes (the race and the
// timed mode), for the level's best run, its ghost and a challenge code.
//
// A component, not a world system: it must see the scene begin before anything else of the
// scene runs, and only a scene's own object gets that moment. Put it on the scene's first root
// object, first: its onCreate then comes before every other hook of the scene (the race
// controller's onCreate draws the AI racer from the world's random numbers), and it takes the
// world's random state there.
//
// What it records, by frame counted from the scene's first frame (0):
//   - press and release: the frames in which the touch the runner reads (Input::touching(),
//     after the world's input hold) changes; looked at every frame;
//   - start, pause, resume, skip and extraTime: told by the controllers (note()) when the
//     player's tap, the back key or the game going to the background takes effect. A pause
//     that takes effect after the frame's first hooks (the back key, the game hidden) is
//     recorded as pauseAtEnd.
// A frame in which the game's time stood still (time scale 0: an ad on screen holds the game)
// is no frame of the race: nothing in it moves, and a replay, which shows no ads, has no such
// frame. What happens in it counts at the next frame that runs.
//
// Where a replay applies each action, and so which frame note() gives it:
//   - taken in steps 1 to 3 (a tap: start, pause, resume, skip; press and release): in step 1
//     of its frame;
//   - taken later in the frame or between frames (the back key, the game hidden, the extra
//     time a rewarded video gives in step 8): at the end of that frame, or of the last frame
//     that ran (after a still frame: the last frame of the race before it).
//
// No allocation per frame: the events are reserved for RunRecord::kMaxEvents at the start; a
// run past that is recorded no further and is no run to keep (record() is null).
#pragma once

#include "core/RunRecord.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/WorldRef.hpp"

namespace ts {

class RunRecorder : public Component {
public:
    static inline WorldRef<RunRecorder> instance;

    void onCreate() override;
    void onFrame() override;

    // An action of the player's at this moment of the frame (see above). Ignored once the race
    // has ended; a second start is not one.
    void note(RunRecord::Action action);
    // The race's result: the first one stands. `level` and `runner` are those the race was run
    // with (from 0), in the mode's own count.
    void finish(RunRecord::Mode mode, bool won, int level, int runner);
    // The finished race, or null: not finished, never started, past the event cap, or its content
    // could not be read.
    const RunRecord* record() const;
    bool finished() const { return finished_; }
    // The frame under way (or last run, between frames), counted as the record counts.
    std::uint32_t frame() { return catchUp(); }
    // The run so far, kept or not: a replay compares its own with the recorded one.
    const RunRecord& run() const { return run_; }

    // For the controllers: the same on this world's recorder, when its scene has one.
    static void noteAction(RunRecord::Action action);
    // finish(), then the record to keep (or null).
    static const RunRecord* finishRace(RunRecord::Mode mode, bool won, int level, int runner);
    static const RunRecord* kept();

private:
    // Brings the frame count up to the world's clock; the frame that notes happen in.
    std::uint32_t catchUp();
    // The frame an action taken now belongs to (see above).
    std::uint32_t frameOf(bool atEnd);
    void add(RunRecord::Action action, std::uint32_t frame);

    RunRecord run_;
    std::uint64_t seenFrame_ = 0;  // the world's frame count last caught up with
    std::uint32_t counted_ = 0;    // frames of the race run so far
    std::uint32_t current_ = 0;    // the frame notes fall in
    std::uint32_t startFrame_ = 0;
    bool still_ = false;  // the frame under way is a still one
    bool started_ = false;
    bool touching_ = false;
    bool overflow_ = false;
    bool finished_ = false;
    bool keepable_ = false;
};

} // namespace ts
