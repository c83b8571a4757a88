/*
 * Turns one recorded run into a translucent figure that replays beside the live race, then reports
 * the time between the two. choose() settles on a run, has `maker` turn it into a source_, builds
 * the figure from the matching character and places it. From then on onFrame() advances the source
 * and place() copies its pose to the figure. A null source_ is the shared sign that there is no
 * ghost, and stepping, placing and the gap labels all depend on it. raceStarted() has to come
 * before raceWon(), which otherwise shows no gap.
 */
#include "race/GhostRunner.hpp"

#include "core/BestRuns.hpp"
#include "core/GhostChoice.hpp"
#include "core/SavedKeys.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "engine/motion/Animator.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GamePlay.hpp"

#include <algorithm>
#include <cstdlib>

namespace ts {
namespace {

constexpr std::uint32_t kFramesPerSecond = 60;
constexpr const char* kMinus = "\xE2\x88\x92";  // U+2212, the typeset minus sign

float mix(float from, float to, float share) { return from + (to - from) * share; }

// Activates the label's object too, so a label left inactive in the scene appears along with its
// text.
void setLabel(const Ref<TextLabel>& label, const std::string& text) {
    if (!label) return;
    label->text = text;
    label->object().setActive(true);
}

}  // namespace

void GhostRunner::describe(Schema<GhostRunner>& s) {
    s.field("characters", &GhostRunner::characters)
        .field("lineGap", &GhostRunner::lineGap)
        .field("panelGap", &GhostRunner::panelGap)
        .field("newBest", &GhostRunner::newBest)
        .field("opacity", &GhostRunner::opacity)
        .field("tint", &GhostRunner::tint)
        .field("tintShare", &GhostRunner::tintShare)
        .field("lineGapSeconds", &GhostRunner::lineGapSeconds)
        .field("sideOffset", &GhostRunner::sideOffset)
        .field("hiddenBeforeStart", &GhostRunner::hiddenBeforeStart);
}

// Each range is written as a negated "inside" test, so a NaN, which fails every comparison, is
// reported as well.
void GhostRunner::validate(Validation& v) const {
    // Fully opaque it would hide the player's own runner; invisible it would be no ghost.
    if (!(opacity > 0.f && opacity < 1.f)) v.error("opacity", std::to_string(opacity) + " is outside (0, 1)");
    if (!(tintShare >= 0.f && tintShare <= 1.f)) v.error("tintShare", std::to_string(tintShare) + " is outside 0 to 1");
    if (!(lineGapSeconds >= 0.f && lineGapSeconds <= 60.f))
        v.error("lineGapSeconds", std::to_string(lineGapSeconds) + " is outside 0 to 60");
    if (!(sideOffset >= -3.f && sideOffset <= 3.f)) v.error("sideOffset", std::to_string(sideOffset) + " is outside -3 to 3");
}

void GhostRunner::onCreate() { instance = this; }

// Needs GamePlay::Init to have run, since that is where currentLevel is settled; read earlier, it
// could pick the run of another level.
void GhostRunner::onFirstFrame() {
    // The timed mode's controller chooses from its own first frame; the race's is read here.
    if (const GamePlay* game = GamePlay::instance.get()) choose(RunRecord::Mode::race, game->currentLevel);
}

void GhostRunner::choose(RunRecord::Mode mode, int level) {
    if (chosen_) return;
    // Set before any of the exits below, so a choice that ends without a ghost is not tried again.
    chosen_ = true;
    // The default of 1 means ghosts are on until the key has been saved as 0.
    if (world().store().readInt(SavedKeys::Ghosts, 1) == 0) return;
    const RunRecord* chosen = world().system<GhostChoice>().friendRun();
    if (!chosen || chosen->mode != mode || chosen->level != level) {
        chosen = BestRuns::read(world().store(), mode, level, run_) ? &run_ : nullptr;
    }
    if (!chosen) return;
    if (!maker) {
        static bool told = false;
        if (!told) Log::info("GhostRunner: this build plays no runs back: no ghost");
        told = true;
        return;
    }
    // The sign is tested before the cast, because a negative runner would become a huge index. An
    // empty entry in `characters` also ends as a null model.
    const SceneObject* model = chosen->runner >= 0 && std::size_t(chosen->runner) < characters.size()
                                   ? characters[std::size_t(chosen->runner)].get()
                                   : nullptr;
    if (!model) {
        Log::warningf("GhostRunner: the run's runner ", chosen->runner, " is no character of this race: no ghost");
        return;
    }
    std::string why;
    std::unique_ptr<GhostSource> source = maker(*chosen, why);
    if (!source) {
        Log::warningf("GhostRunner: the run of level ", level + 1, " cannot be played back (", why, "): no ghost");
        return;
    }
    // A friend's run is copied so that run() can hand out run_ for either origin; the level's best
    // run was already read into it.
    if (chosen != &run_) run_ = *chosen;
    source_ = std::move(source);
    build(*model);
    // Placed straight away, so the new figure takes its starting pose, or is hidden, without
    // waiting for the next onFrame().
    place();
}

// The figure is put together detached and attached last, so it joins the scene complete. The
// model's own position and rotation are not copied, because place() sets both on the root; only
// its scale is kept.
void GhostRunner::build(const SceneObject& model) {
    auto root = tree().makeDetached("Ghost");
    animators_.clear();
    if (model.getComponent<Animator>()) {
        // A figure that animates itself (the timed runner's): its copy goes below the root, so
        // its animation moves it from where place() sets the root.
        auto figure = tree().makeDetached(model.name());
        figure->transform().setLocalScale(model.transform().localScale());
        copyModel(model, *figure);
        root->adoptChild(std::move(figure));
    } else {
        root->transform().setLocalScale(model.transform().localScale());
        copyModel(model, *root);
    }
    ghost_ = &tree().attach(std::move(root));
}

// Calls itself for each child, keeping the child's local transform and active state, so parts
// hidden on the model stay hidden on the ghost.
void GhostRunner::copyModel(const SceneObject& from, SceneObject& to) {
    // Only what is seen: a mesh and its animation. Everything else (colliders, bodies, path
    // followers, the runner's own components) is left behind.
    for (const auto& c : from.components()) {
        if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
            auto& copy = addRegistered<MeshRenderer>(to);
            copy.mesh = r->mesh;
            // With a tintShare of 0.85 and a tint red of 0.25, a red of 1 becomes 1 - 0.75 * 0.85
            // = 0.3625. Alpha stays 1, as the translucency comes from `opacity`.
            copy.color = {mix(r->color.r, tint.r, tintShare), mix(r->color.g, tint.g, tintShare),
                          mix(r->color.b, tint.b, tintShare), 1.f};
            copy.castShadow = false;
            copy.opacity = opacity;
            copy.setEnabled(r->enabled());
        } else if (const auto* a = dynamic_cast<const Animator*>(c.get())) {
            auto& copy = addRegistered<Animator>(to);
            copy.controller = a->controller;
            copy.speed = a->speed;
            copy.slideOffset = a->slideOffset;
            // Kept so that place() can switch the run animation on every copied animator, at
            // whatever depth it sits.
            animators_.emplace_back(&copy);
        }
    }
    for (std::size_t i = 0; i < from.childCount(); ++i) {
        const SceneObject& child = *from.child(i);
        auto copy = tree().makeDetached(child.name());
        copy->setActive(child.activeSelf());
        copy->transform().setLocalPosition(child.transform().localPosition());
        copy->transform().setLocalRotation(child.transform().localRotation());
        copy->transform().setLocalScale(child.transform().localScale());
        copyModel(child, *copy);
        to.adoptChild(std::move(copy));
    }
}

void GhostRunner::onFrame() {
    if (!source_) return;
    // The live race's frames at full speed only: a pause (time scale 0.01) holds the ghost.
    if (started_ && world().timeScale() >= 1.f && !source_->finished()) source_->step();
    // Runs on frames without a step too, so visibility still follows started_ while the run is
    // held.
    place();
}

void GhostRunner::place() {
    SceneObject* g = ghost_.get();
    if (!g) return;
    GhostPose pose;
    if ((hiddenBeforeStart && !started_) || !source_->pose(pose)) {
        g->setActive(false);
        return;
    }
    g->setActive(true);
    // The offset is turned by the pose's rotation, so the ghost keeps to the same side of its line
    // through bends.
    g->transform().setPosition(pose.position + pose.rotation * glm::vec3(sideOffset, 0.f, 0.f));
    g->transform().setRotation(pose.rotation);
    // A finished run counts as standing even if its last pose still says running; otherwise the
    // ghost would run on the spot.
    const bool running = pose.running && !source_->finished();
    // The flag is written only when it changes. running_ begins false, so the animators keep their
    // initial value until the first running pose.
    if (running == running_) return;
    running_ = running;
    for (const auto& a : animators_)
        if (a) a->setBool(kRunFlag, running);
}

void GhostRunner::raceStarted() {
    // A repeated call must not move startFrame_, which would shorten the time measured from it.
    if (started_) return;
    started_ = true;
    startFrame_ = tree().clock().frameCount();
}

void GhostRunner::raceWon(bool isNewBest, const RunRecord* live) {
    if (newBest) newBest->setActive(isNewBest);
    if (!source_ || !started_) return;
    const std::uint64_t frames = live ? live->raceFrames : tree().clock().frameCount() - startFrame_;
    // Capped while still 64 bits wide, since narrowing a larger count first would wrap it to a
    // small one.
    const std::string gap = gapText(true, std::uint32_t(std::min<std::uint64_t>(frames, RunRecord::kMaxFrames)),
                                    source_->raceFrames());
    setLabel(lineGap, gap);
    setLabel(panelGap, gap);
    if (lineGap) startSequence(hideLineGap());
}

Sequence GhostRunner::hideLineGap() {
    co_await waitSeconds(lineGapSeconds);
    // Tested again after the wait, as the label may have gone in the meantime.
    if (lineGap) lineGap->object().setActive(false);
}

std::string GhostRunner::gapText(bool won, std::uint32_t liveFrames, std::uint32_t ghostFrames) {
    if (!won) return {};
    // Signed and widened first, because subtracting the unsigned counts would wrap whenever the
    // live race is faster. For 600 live frames against 625, diff is -25, and (2500 + 30) / 60
    // gives 42 hundredths, printed as "−0.42 s".
    const std::int64_t diff = std::int64_t(liveFrames) - std::int64_t(ghostFrames);
    // Hundredths of a second, to the nearest (a half up): whole numbers only, so the same frames
    // always print the same.
    const std::uint64_t hundredths = (std::uint64_t(std::llabs(diff)) * 100 + kFramesPerSecond / 2) / kFramesPerSecond;
    // The added zero keeps two decimals: 63 frames make 105 hundredths, so "1.05 s" and not "1.5
    // s".
    std::string digits = std::to_string(hundredths / 100) + "." + (hundredths % 100 < 10 ? "0" : "") +
                         std::to_string(hundredths % 100) + " s";
    // Reached only by equal counts, as a single frame already rounds to 2 hundredths; a tie
    // therefore carries no sign.
    if (hundredths == 0) return digits;
    return (diff < 0 ? kMinus : "+") + digits;
}

}  // namespace ts
