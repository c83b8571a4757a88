// GhostRunner: the ghost of a race or of a timed run, a recorded run raced beside the player's.
// A friend's run (the world's GhostChoice) when it is of this mode and level, else the level's
// own best run of the mode; none while the saved "Ghosts" is 0, and none when the game has no
// way to play a run back (maker unset, logged once a run) or the run cannot be played (logged,
// the race goes on without).
//
// The ghost is a copy of the recorded runner's model (`characters`, by RunRecord::runner) made
// of nothing but its meshes and animators: no collider, physics body, path follower or game
// component is ever copied, so nothing touches it and it touches nothing. It is drawn
// translucent and tinted, and takes no shadow. A model that is itself an animated figure (the
// timed mode's) is copied one level below the ghost's root, which place() moves.
//
// Order: the run is chosen and the ghost built by choose(), placed at the run's start tap. In
// the race that is the ghost's own first frame, after the race controller's (GamePlay sits
// before it in the scene); in the timed mode its controller calls it from its first frame,
// once it has settled the level. From raceStarted (GamePlay::PlayButton, the timed objective's
// Go) on, each frame at time scale 1 steps the run once and places the ghost at its pose; a
// paused race holds it. With `hiddenBeforeStart` (the timed mode: its cut scene and objective
// come first) the ghost shows only from then. Once the run has finished the ghost stays where it
// ended. raceWon (GamePlay::LevelComplete, the timed complete dialog) shows the gap to the
// ghost's time at the line for `lineGapSeconds` and on the complete panel, and "New best!" when
// the win was kept as the level's best run (with or without a ghost).
#pragma once

#include "core/RunRecord.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/WorldRef.hpp"
#include "engine/media/ui/TextLabel.hpp"
#include "engine/scene/Color.hpp"
#include "race/GhostSource.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ts {

class Animator;
class Validation;
template <class T> class Schema;

class GhostRunner : public Component {
public:
    // Makes the played-back run; null with `why` when the run cannot be played here.
    using Maker = std::function<std::unique_ptr<GhostSource>(const RunRecord&, std::string& why)>;
    static inline Maker maker;
    static inline WorldRef<GhostRunner> instance;

    std::vector<Ref<SceneObject>> characters;  // the race's characters (or figures), by character number
    Ref<TextLabel> lineGap;                    // over the race, at the line
    Ref<TextLabel> panelGap;                   // on the complete panel
    Ref<SceneObject> newBest;                  // on the complete panel
    float opacity = 0.45f;
    Color tint{0.25f, 0.7f, 1.f, 1.f};
    float tintShare = 0.85f;  // of the tint in the ghost's colours, 0..1
    float lineGapSeconds = 3.f;
    // Across the track from the recorded runner's own line, in its own frame (+ to its right,
    // where the AI racer runs): the ghost races beside the player rather than inside them.
    float sideOffset = -1.5f;
    bool hiddenBeforeStart = false;

    static constexpr const char* kRunFlag = "canRun";

    static void describe(Schema<GhostRunner>& s);
    void validate(Validation& v) const;
    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;

    // Chooses the run of `mode` and `level` and builds its ghost; once a race, later calls are
    // ignored. The race's ghost calls it itself.
    void choose(RunRecord::Mode mode, int level);
    void raceStarted();
    // `live`: the race as its recorder kept it, whose time counts as the ghost's does (no frame
    // an ad held still); without one, the frames since the start tap.
    void raceWon(bool isNewBest, const RunRecord* live = nullptr);

    // "−0.42 s" (U+2212: faster than the ghost), "+0.42 s" or "0.00 s": the live race's frames
    // from its start tap to its result against the ghost's, at 60 a second, to the nearest
    // hundredth. Empty for a loss, which has no gap.
    static std::string gapText(bool won, std::uint32_t liveFrames, std::uint32_t ghostFrames);

    // The ghost's root object, null when this race has none.
    SceneObject* ghost() const { return ghost_.get(); }
    // The run the ghost plays, null when this race has none.
    const RunRecord* run() const { return source_ ? &run_ : nullptr; }

private:
    void build(const SceneObject& model);
    void copyModel(const SceneObject& from, SceneObject& to);
    void place();
    Sequence hideLineGap();

    RunRecord run_;
    std::unique_ptr<GhostSource> source_;
    Ref<SceneObject> ghost_;
    std::vector<Ref<Animator>> animators_;
    bool chosen_ = false;
    bool started_ = false;
    bool running_ = false;
    std::uint64_t startFrame_ = 0;
};

}  // namespace ts
