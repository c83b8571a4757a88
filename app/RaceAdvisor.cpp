/*
 * Turns the live race into a small report once per frame and passes it on when it differs from the
 * last one. endOfFrame() looks up the current GamePlay, keeps one careful RaceDriver for as long
 * as that race stays, and polls it into a throwaway Input whose touch becomes the hint. The
 * ghost's labels and objects go into the same report.
 */
#include "app/RaceAdvisor.hpp"

#include "engine/runtime/World.hpp"
#include "engine/services/Input.hpp"
#include "race/GamePlay.hpp"
#include "race/GhostRunner.hpp"

namespace ts {

// Systems are made by the scene tree; the game's trees are worlds.
RaceAdvisor::RaceAdvisor(SceneTree& tree) : world_(static_cast<World&>(tree)) {}

RaceAdvisor::~RaceAdvisor() = default;

void RaceAdvisor::endOfFrame() {
    GamePlay* game = GamePlay::instance.get();
    // A driver remembers its start tap and the hurdles it gathered, so it cannot carry over to
    // another race.
    if (game != race_.get()) {
        race_ = game;
        driver_ = game ? std::make_unique<RaceDriver>(world_, RaceDriver::Style::Careful) : nullptr;
    }
    Report now;
    if (game && driver_) {
        // The driver decides into an input of its own, which nothing reads but this.
        Input scratch;
        scratch.beginFrame();
        // The default manner has no reaction time, so the touch follows the decision at once and
        // the frame number 0 is never looked at.
        driver_->poll(scratch, 0);
        const auto& numbers = game->countDownNumbers;
        if (!game->isGameStarted)
            now.hint = numbers.size() >= 5 && numbers[4] && numbers[4]->activeInHierarchy() ? Hint::Start : Hint::None;
        else if (!game->isGameFinished)
            now.hint = scratch.touching() ? Hint::Hold : Hint::Wait;
    }
    if (GhostRunner* ghost = GhostRunner::instance.get()) {
        auto shown = [](const Ref<TextLabel>& label) {
            return label && label->object().activeInHierarchy() ? label->text : std::string();
        };
        now.ghost = ghost->ghost() && ghost->ghost()->activeInHierarchy();
        now.lineGap = shown(ghost->lineGap);
        now.panelGap = shown(ghost->panelGap);
        now.newBest = ghost->newBest && ghost->newBest->activeInHierarchy();
    }
    if (now == report_) return;
    // Stored before the call, so a listener that asks report() sees the new one.
    report_ = now;
    if (heard_) heard_(report_);
}

const char* hintName(RaceAdvisor::Hint hint) {
    switch (hint) {
    case RaceAdvisor::Hint::None: return "none";
    case RaceAdvisor::Hint::Start: return "start";
    case RaceAdvisor::Hint::Wait: return "wait";
    case RaceAdvisor::Hint::Hold: return "hold";
    }
    return "none";
}

}  // namespace ts
