/*
 * Plays a recorded run in a World of its own and stops at the first point where the two disagree.
 * A record must pass prepare() and checkIn() before make() sets up the store and the random state
 * and loads the scene. From then on step() drives everything: the world's frame polls Feed, which
 * calls applyAtStart(), and applyAtEnd() adds the late events and compares the world's recorder
 * with the record. Both walk the same event list, each with its own cursor, against one frame
 * counter.
 */
#include "app/RunReplay.hpp"

#include "ads/AdSettings.hpp"
#include "ads/SimulatedAds.hpp"
#include "app/Game.hpp"
#include "app/RaceContent.hpp"
#include "core/GameConstant.hpp"
#include "core/RaceChoice.hpp"
#include "core/SavedKeys.hpp"
#include "dialogs/GameplayScript_Handler.hpp"
#include "dialogs/TimedRunner.hpp"
#include "engine/media/ui/Button.hpp"
#include "engine/motion/Animator.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/ContentFingerprint.hpp"
#include "race/GamePlay.hpp"
#include "race/RunRecorder.hpp"

#include <algorithm>
#include <sstream>

namespace ts {
namespace {

using Action = RunRecord::Action;

constexpr const char* kTimedSceneName = "Demo";

const char* sceneOf(RunRecord::Mode mode) { return mode == RunRecord::Mode::timed ? kTimedSceneName : RaceContent::kSceneName; }

// The replay's world is the thread's current one for a scope, and whichever was before after it.
// A world made on the thread is its current one from then on: `previous` is the one before it.
class Current {
public:
    // For a world made earlier: current() is evaluated as an argument, before the other
    // constructor's body makes `world` current, so it still gives the caller's tree.
    explicit Current(World& world) : Current(world, SceneTree::current()) {}
    Current(World& world, SceneTree* previous) : previous_(previous) { world.makeCurrent(); }
    ~Current() {
        if (previous_) previous_->makeCurrent();
    }
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;

private:
    SceneTree* previous_;
};

// Applied after the frame, by the controller's own operation.
bool atEnd(Action a) { return a == Action::pauseAtEnd || a == Action::extraTime; }

const char* nameOf(Action a) {
    switch (a) {
    case Action::press: return "press";
    case Action::release: return "release";
    case Action::start: return "start";
    case Action::pause: return "pause";
    case Action::resume: return "resume";
    case Action::skip: return "skip";
    case Action::extraTime: return "extra time";
    case Action::pauseAtEnd: return "pause";
    case Action::count: break;
    }
    return "?";
}

// The operation a tap of `action` makes in `mode`, as the scene's controls bind it.
bool tapOf(RunRecord::Mode mode, Action action, const char*& component, const char*& op) {
    const bool timed = mode == RunRecord::Mode::timed;
    component = timed ? "GameplayScript_Handler" : "GamePlay";
    switch (action) {
    case Action::start: op = timed ? "displayTimerScript" : "PlayButton"; return true;
    case Action::pause: op = timed ? "pauseGameDialoug" : "PauseButton"; return true;
    case Action::resume: op = timed ? "resumeGameplay" : "ResumeButton"; return true;
    // Only the timed mode has a skip. In a race the answer is false, and applyAtStart() parts the
    // replay as it does when no button is found.
    case Action::skip: op = "skipButtonPressed"; return timed;
    default: return false;
    }
}

// The running button whose click makes component.op, or null.
Button* controlFor(World& world, const char* component, const char* op) {
    for (const auto& root : world.roots()) {
        std::vector<Button*> buttons;
        root->getComponentsInChildren<Button>(buttons, false);
        for (Button* b : buttons) {
            // A button the player could not have tapped is passed over even when its calls match.
            if (!b->activeAndEnabled() || !b->interactable) continue;
            for (const BoundCall& call : b->clickCalls)
                if (call.component == component && call.op == op) return b;
        }
    }
    return nullptr;
}

struct Counts {
    int levels = 0;
    int characters = 0;
};

bool countsOf(const SceneManager& scenes, RunRecord::Mode mode, Counts& out, std::string& why) {
    if (!RaceContent::count(scenes, out.levels, out.characters, why)) return false;
    if (mode == RunRecord::Mode::race) return true;
    const std::string file = scenes.fileOf(scenes.indexOf(kTimedSceneName));
    RaceContent::Scene timed;
    if (file.empty() || !RaceContent::read(scenes.contentPath(file), timed, why) || timed.plays != RaceContent::Plays::Timed) {
        if (why.empty()) why = std::string("the content has no timed scene (\"") + kTimedSceneName + "\")";
        return false;
    }
    out.levels = timed.levels;
    return true;
}

bool checkIn(World& world, const RunRecord& record, std::string& why) {
    Counts counts;
    if (!countsOf(world.scenes(), record.mode, counts, why)) return false;
    const char* mode = record.mode == RunRecord::Mode::timed ? "timed level " : "level ";
    // The record counts levels from 0, the message from 1: with 5 levels, index 5 is refused as
    // level 6 and the range given is 1 to 5.
    if (record.level < 0 || record.level >= counts.levels) {
        why = "the run is of " + std::string(mode) + std::to_string(record.level + 1) + ", and this game has " + mode + "1 to " +
              std::to_string(counts.levels);
        return false;
    }
    if (record.runner < 0 || record.runner >= counts.characters) {
        why = "the run's runner " + std::to_string(record.runner) + " is none of this game's (0 to " + std::to_string(counts.characters - 1) + ")";
        return false;
    }
    std::uint32_t content = 0;
    if (!ContentFingerprint::ofScene(world.scenes(), sceneOf(record.mode), content, why)) return false;
    // The level and runner can exist and still not be the run's. On other content the same taps
    // could play out differently, so a mismatch is refused here instead of parting midway.
    if (content != record.content) {
        std::ostringstream text;
        text << std::hex << "the run was made with other content (fingerprint " << record.content << ", this game's " << content
             << "): a changed level or another build";
        why = text.str();
        return false;
    }
    return true;
}

bool prepare(World& world, const RunReplay::Settings& settings, std::string& why) {
    Game::registerTypes();
    if (!settings.contentDir.empty()) world.scenes().setContentRoot(settings.contentDir);
    std::ostringstream err;
    if (!Game::registerScenes(world, err)) {
        why = err.str();
        while (!why.empty() && why.back() == '\n') why.pop_back();
        return false;
    }
    return true;
}

} // namespace

struct RunReplay::Feed : InputSource {
    explicit Feed(RunReplay& replay) : replay(replay) {}
    void poll(Input& input, std::uint64_t) override { replay.applyAtStart(input); }
    RunReplay& replay;
};

RunReplay::RunReplay(const RunRecord& record) : record_(record) {}

RunReplay::~RunReplay() {
    if (!world_) return;
    SceneTree* previous = SceneTree::current();
    if (previous == world_.get()) previous = nullptr;  // no other world to give back
    // Outlives the reset below: the world is torn down and destroyed while current, and only then
    // does the caller's tree come back. feed_, which the world points to, is a member and so is
    // still there for both steps.
    Current current(*world_, previous);
    world_->tearDown();
    world_.reset();
}

bool RunReplay::check(const RunRecord& record, std::string& why, const Settings& settings) {
    SceneTree* previous = SceneTree::current();
    auto world = std::make_unique<World>();
    bool ok = false;
    {
        Current current(*world, previous);
        ok = prepare(*world, settings, why) && checkIn(*world, record, why);
        // Destroyed inside the scope, while it is still current.
        world.reset();
    }
    return ok;
}

std::unique_ptr<RunReplay> RunReplay::make(const RunRecord& record, std::string& why, const Settings& settings) {
    std::unique_ptr<RunReplay> replay(new RunReplay(record));
    SceneTree* previous = SceneTree::current();
    replay->world_ = std::make_unique<World>();
    World& world = *replay->world_;
    // Declared after `replay`, so on a refusal it goes first: the caller's tree is current again
    // when ~RunReplay() takes the half-made world down.
    Current current(world, previous);
    if (!prepare(world, settings, why) || !checkIn(world, record, why)) return nullptr;
    AdSettings ads;
    AdSettings::parse("no-fill", ads, why);
    SimulatedAds::of(world).setSettings(ads);
    KeyValueStore& store = world.store();
    store.writeInt(SavedKeys::SelectedLevel, record.level);
    store.writeInt(SavedKeys::currentSelectedPlayer, record.runner);
    if (record.mode == RunRecord::Mode::race) world.system<RaceChoice>().ask(record.level);
    // Set before the load, like the choices above, so the scene starts from them. A number drawn
    // between here and the load would shift the later ones away from the run's.
    world.random().setState(record.random);
    // Feed keeps a reference to the replay, and the world a bare pointer to the feed. Both stay
    // good when the unique_ptr is handed on, because the replay itself does not move.
    replay->feed_ = std::make_unique<Feed>(*replay);
    world.setInputSource(replay->feed_.get());
    std::vector<std::string> errors;
    if (!world.scenes().loadNow(sceneOf(record.mode), &errors)) {
        why = std::string("the scene \"") + sceneOf(record.mode) + "\" did not load" + (errors.empty() ? "" : ": " + errors.front());
        return nullptr;
    }
    why.clear();
    return replay;
}

void RunReplay::part(long frame, std::string why) {
    // The first reason stands. A tap without a control parts here, and the same event is then
    // missed by the comparison in applyAtEnd(), which must not replace it.
    if (partedAt_ >= 0) return;
    partedAt_ = frame;
    partedWhy_ = std::move(why);
}

void RunReplay::applyAtStart(Input& input) {
    const std::vector<RunRecord::Event>& events = record_.events;
    // Takes each event once, and relies on the list being in frame order: with frame_ at 12 and
    // events at 12, 12 and 15, it handles two and leaves the cursor on the third.
    for (; nextAtStart_ < events.size() && events[nextAtStart_].frame <= frame_; ++nextAtStart_) {
        const RunRecord::Event& e = events[nextAtStart_];
        if (atEnd(e.action)) continue;
        if (e.action == Action::press || e.action == Action::release) {
            touching_ = e.action == Action::press;
            continue;
        }
        const char* component = nullptr;
        const char* op = nullptr;
        Button* control = tapOf(record_.mode, e.action, component, op) ? controlFor(*world_, component, op) : nullptr;
        if (!control) {
            part(e.frame, std::string("the ") + nameOf(e.action) + " tap found no control to tap");
            continue;
        }
        input.click(control->object());
    }
    // The touch is a state, given on each poll and not only when it changes: a press at 10 and a
    // release at 14 read as touching in frames 10 to 13.
    input.setTouching(touching_);
}

void RunReplay::applyAtEnd() {
    const std::vector<RunRecord::Event>& events = record_.events;
    for (; nextAtEnd_ < events.size() && events[nextAtEnd_].frame <= frame_; ++nextAtEnd_) {
        const RunRecord::Event& e = events[nextAtEnd_];
        if (!atEnd(e.action)) continue;
        if (record_.mode == RunRecord::Mode::timed) {
            GameplayScript_Handler* gsh = GameplayScript_Handler::gsh.get();
            // No ad fills in a replay, so no video can earn the extra time; the reward's handler
            // is called directly.
            if (gsh && e.action == Action::extraTime) gsh->HandleonRewardedVideoViewedSuccessfull();
            else if (gsh) gsh->pauseGameDialoug();
        } else if (GamePlay* game = GamePlay::instance.get(); game && e.action == Action::pauseAtEnd) {
            game->PauseButton();
        }
    }
    // The replay's own recorder has heard what landed: it must be the record, event for event.
    const RunRecorder* recorder = RunRecorder::instance.get();
    if (!recorder) return part(frame_, "the scene has no recorder");
    const RunRecord& mine = recorder->run();
    // checked_ indexes both lists. Everything below it has matched, so a frame compares only what
    // the recorder has added since.
    for (; checked_ < mine.events.size(); ++checked_) {
        const RunRecord::Event& got = mine.events[checked_];
        if (checked_ >= events.size())
            return part(got.frame, std::string("the replay made a ") + nameOf(got.action) + " the run does not have");
        const RunRecord::Event& want = events[checked_];
        // The earlier frame is where they part: a tap recorded at 40 parts at 40 if it lands at
        // 41, and at 38 if it lands at 38.
        if (got != want)
            return part(std::min(got.frame, want.frame), std::string("the run's ") + nameOf(want.action) + " at frame " +
                                                             std::to_string(want.frame) + " did not land as recorded");
    }
    // An event has until the end of the frame after its own: one of frame 40 is still awaited
    // after frame 40 and given up after 41.
    if (checked_ < events.size() && events[checked_].frame < frame_)
        return part(events[checked_].frame, std::string("the run's ") + nameOf(events[checked_].action) + " did not land");
    if (recorder->finished()) {
        // Kept even when it differs from the record, so result() gives the replay's own outcome.
        result_ = {mine.won, mine.resultFrame, mine.raceFrames};
        hasResult_ = true;
        // With the race over, an event left unmatched parts the replay at once, without the extra
        // frame allowed above.
        if (checked_ < events.size())
            return part(events[checked_].frame, std::string("the run's ") + nameOf(events[checked_].action) + " did not land");
        if (mine.won != record_.won || mine.resultFrame != record_.resultFrame || mine.raceFrames != record_.raceFrames)
            return part(std::min(mine.resultFrame, record_.resultFrame), "the result differs");
        return;
    }
    // The result is due by this frame. This also bounds the replay: no step runs past resultFrame,
    // so a loop on step() ends.
    if (frame_ >= record_.resultFrame) part(record_.resultFrame, "the replay has no result where the run had its own");
}

bool RunReplay::step() {
    if (finished()) return false;
    Current current(*world_);
    world_->runFrame();
    applyAtEnd();
    // Moves on only after applyAtEnd(), so both halves of a frame judge events by the same number.
    ++frame_;
    return true;
}

void RunReplay::fastForwardToStart() {
    const auto start = std::find_if(record_.events.begin(), record_.events.end(), [](const RunRecord::Event& e) {
        return e.action == Action::start;
    });
    if (start == record_.events.end()) return;
    // With the tap at 30 this runs frames 0 to 29 and leaves frame_ at 30. It stops sooner if the
    // replay parts on the way.
    while (frame_ < start->frame && step()) {
    }
}

bool RunReplay::finished() const { return hasResult_ || partedAt_ >= 0; }

SceneObject* RunReplay::runner() const {
    if (SceneObject* kept = runner_.get()) return kept;
    SceneObject* found = nullptr;
    if (GamePlay* game = GamePlay::instance.get()) {
        const int i = GameConstant::playerIndex;
        // An index outside the list counts as no runner; it does not fall through to the timed
        // search.
        if (i >= 0 && std::size_t(i) < game->player.size()) found = game->player[std::size_t(i)].get();
    } else if (TimedRunner* timed = world_->findComponent<TimedRunner>()) {
        found = &timed->object();
    }
    // A hidden runner is not kept, so the next call searches again.
    if (!found || !found->activeInHierarchy()) return nullptr;
    runner_ = found;
    std::vector<Animator*> animators;
    found->getComponentsInChildren<Animator>(animators, true);  // each looked at while it shows
    runnerAnimators_.assign(animators.begin(), animators.end());
    return found;
}

RunReplay::Pose RunReplay::runnerPose() const {
    Pose pose;
    Current current(*world_);
    const SceneObject* runner = this->runner();
    // A kept runner can be hidden later, so this is tested on each call.
    if (!runner || !runner->activeInHierarchy()) return pose;
    pose.shown = true;
    pose.position = runner->transform().position();
    pose.rotation = runner->transform().rotation();
    for (const Ref<Animator>& a : runnerAnimators_)
        if (a && a->object().activeInHierarchy() && a->getBool("canRun")) pose.running = true;
    return pose;
}

} // namespace ts
