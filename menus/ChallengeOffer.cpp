/*
 * Offers a friend's run held by GhostChoice in a menu dialog and acts on the answer. The first
 * frame sets waiting_ if there is a run to offer, and onFrame then retries until no panel in
 * `after` is active. Race and NotNow act only while the dialog is open and both go through
 * close(); Race leaves the run in GhostChoice, NotNow clears it.
 */
#include "menus/ChallengeOffer.hpp"

#include "core/GhostChoice.hpp"
#include "core/RaceChoice.hpp"
#include "core/SavedKeys.hpp"
#include "engine/core/Log.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

void ChallengeOffer::describe(Schema<ChallengeOffer>& s) {
    s.field("dialog", &ChallengeOffer::dialog)
        .field("message", &ChallengeOffer::message)
        .field("loadingImage", &ChallengeOffer::loadingImage)
        .field("after", &ChallengeOffer::after)
        .op("Race", &ChallengeOffer::Race)
        .op("NotNow", &ChallengeOffer::NotNow);
}

std::string ChallengeOffer::messageFor(bool timed, int level) {
    // Levels count from 0 and are shown from 1: (true, 4) gives "timed level 5".
    return std::string("A friend challenges you to ") + (timed ? "timed level " : "level ") + std::to_string(level + 1);
}

void ChallengeOffer::onFirstFrame() {
    const GhostChoice* ghosts = world().findSystem<GhostChoice>();
    // dialog is tested here; showWhenClear uses it without testing again.
    waiting_ = ghosts && ghosts->friendRun() && !answered && dialog;
}

// From the menu's first frame on, once every first-frame hook has run (the consent panel shows
// in its handler's): a panel out in front is answered first.
void ChallengeOffer::onFrame() { showWhenClear(); }

void ChallengeOffer::showWhenClear() {
    if (!waiting_) return;
    for (const auto& panel : after)
        if (panel && panel->activeInHierarchy()) return;
    // Lowered before the run is looked up again, so a run cleared meanwhile ends the wait instead
    // of being looked for every frame.
    waiting_ = false;
    const GhostChoice* ghosts = world().findSystem<GhostChoice>();
    const RunRecord* run = ghosts ? ghosts->friendRun() : nullptr;
    if (!run) return;
    const std::string line = messageFor(run->mode == RunRecord::Mode::timed, run->level);
    Log::infof("ChallengeOffer: ", line);
    if (message) message->text = line;
    dialog->setActive(true);
}

bool ChallengeOffer::isOpen() const { return dialog && dialog->activeSelf(); }

void ChallengeOffer::close() {
    answered = true;
    if (dialog) dialog->setActive(false);
}

void ChallengeOffer::Race() {
    // A second press finds the dialog already closed and does nothing.
    if (!isOpen()) return;
    close();
    const GhostChoice* ghosts = world().findSystem<GhostChoice>();
    const RunRecord* run = ghosts ? ghosts->friendRun() : nullptr;
    if (!run) return;
    if (loadingImage) loadingImage->setActive(true);
    // Saved before the mode is looked at, since both scenes are loaded with it set.
    SavedKeys::writeInt(world(), SavedKeys::SelectedLevel, run->level);
    if (run->mode == RunRecord::Mode::timed) {
        Log::infof("ChallengeOffer: a friend's run of timed level ", run->level + 1);
        world().scenes().load(kTimedScene);
        return;
    }
    Log::infof("ChallengeOffer: a friend's run of level ", run->level + 1);
    world().system<RaceChoice>().ask(run->level);
    world().scenes().load(kRaceScene);
}

void ChallengeOffer::NotNow() {
    if (!isOpen()) return;
    close();
    world().system<GhostChoice>().clear();
}

} // namespace ts
