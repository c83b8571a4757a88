#include "app/ReplayGhost.hpp"

#include "engine/core/SceneTree.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "race/GhostRunner.hpp"

namespace ts {

std::unique_ptr<ReplayGhost> ReplayGhost::make(const RunRecord& run, const std::string& contentDir, std::string& why) {
    RunReplay::Settings settings;
    settings.contentDir = contentDir;
    std::unique_ptr<RunReplay> replay = RunReplay::make(run, why, settings);
    if (!replay) return nullptr;
    replay->fastForwardToStart();
    if (replay->finished()) {
        why = replay->parted() ? "it parts from its record at frame " + std::to_string(replay->divergedAt())
                               : "it ends before its start";
        return nullptr;
    }
    return std::unique_ptr<ReplayGhost>(new ReplayGhost(std::move(replay)));
}

void ReplayGhost::install() {
    // A maker set before the game's types were first registered (a benchmark's stand-in) stays.
    if (GhostRunner::maker) return;
    GhostRunner::maker = [](const RunRecord& run, std::string& why) -> std::unique_ptr<GhostSource> {
        // Made from the race's first frame: the live world is the current one, and its content
        // folder is the one the ghost's race must be built from.
        // Every tree the game makes is a world's (as SceneObject::world() takes it too).
        auto* live = static_cast<World*>(SceneTree::current());
        const std::string contentDir = live ? live->scenes().contentRoot() : std::string();
        return make(run, contentDir, why);
    };
}

void ReplayGhost::step() {
    if (!replay_->finished()) replay_->step();
}

bool ReplayGhost::pose(GhostPose& out) const {
    const RunReplay::Pose p = replay_->runnerPose();
    if (!p.shown) return false;
    out.position = p.position;
    out.rotation = p.rotation;
    out.running = p.running;
    return true;
}

bool ReplayGhost::finished() const { return replay_->finished(); }

std::uint32_t ReplayGhost::raceFrames() const { return replay_->record().raceFrames; }

} // namespace ts
