/*
 * Carries a timed level's settings and brings its opening cut scene to an end. The controller
 * starts cutSceneCalled after loading; either that wait running out or skipCutSceneHandler reaches
 * endCutScene, which hands the scene back to the controller found through gsh. cutSceneEnded_ is
 * what the controller's inPlay and TimedRunner's camera read to know that the opening is over.
 */
#include "dialogs/LevelModel_Handler.hpp"

#include "dialogs/GameplayScript_Handler.hpp"
#include "engine/media/ui/TextField.hpp"
#include "engine/scene/Schema.hpp"

#include <string>

namespace ts {

void LevelModel_Handler::describe(Schema<LevelModel_Handler>& s) {
    s.field("primaryObjective", &LevelModel_Handler::primaryObjective)
        .field("secondaryObjectives", &LevelModel_Handler::secondaryObjectives)
        .field("containsCutScene", &LevelModel_Handler::containsCutScene)
        .field("skipCutScene", &LevelModel_Handler::skipCutScene)
        .field("cutSceneDuration", &LevelModel_Handler::cutSceneDuration)
        .field("onCutSceneEndEvent", &LevelModel_Handler::onCutSceneEndEvent)
        .field("timeAloted", &LevelModel_Handler::timeAloted)
        .field("timerScript", &LevelModel_Handler::timerScript)
        .op("skipCutSceneHandler", &LevelModel_Handler::skipCutSceneHandler);
}

void LevelModel_Handler::validate(Validation& v) const {
    if (!timerScript) v.error("timerScript", "must be set");
    if (!(cutSceneDuration >= 0.f && cutSceneDuration <= 600.f)) v.error("cutSceneDuration", "must be 0 to 600 seconds");
    if (!(timeAloted > 0.f && timeAloted <= 360000.f)) v.error("timeAloted", "must be more than 0 and at most 360000 seconds");
    // A length of 0 passes the range check above, being right for a level without a cut scene, and
    // is refused here only when there is one.
    if (containsCutScene && !(cutSceneDuration > 0.f)) v.error("cutSceneDuration", "a level with a cut scene needs its length above 0");
    // The objective dialog shows the text on one label: a bounded line, not a file. Counted in
    // characters, so a line in any language has the same room.
    if (primaryObjective.empty() || TextField::characterCount(primaryObjective) > kMaxObjective)
        v.error("primaryObjective", "must be a text of 1 to " + std::to_string(kMaxObjective) + " characters");
    if (secondaryObjectives.size() > kMaxSecondary) v.error("secondaryObjectives", "must hold at most " + std::to_string(kMaxSecondary) + " texts");
    for (const std::string& text : secondaryObjectives)
        if (TextField::characterCount(text) > kMaxObjective) v.error("secondaryObjectives", "each text must be at most " + std::to_string(kMaxObjective) + " characters");
}

// The template cannot refer to the controller's label, which lives in the race scene, so the copy
// fetches it at run time. The limit replaces whatever time the timer was given in the scene.
void LevelModel_Handler::onFirstFrame() {
    if (!timerScript) return;
    timerScript->time = timeAloted;
    if (GameplayScript_Handler* gsh = GameplayScript_Handler::gsh.get()) timerScript->timerText = gsh->timerText;
}

Sequence LevelModel_Handler::cutSceneCalled() {
    co_await waitSeconds(cutSceneDuration);
    // A skip does not cancel this wait. If an 8-second scene is skipped after 5, the sequence
    // still wakes at 8, sees the flag and leaves the ending alone.
    if (!skipCutScene) endCutScene();
}

void LevelModel_Handler::skipCutSceneHandler() {
    skipCutScene = true;
    endCutScene();
}

void LevelModel_Handler::endCutScene() {
    if (cutSceneEnded_) return;
    // Set before the calls below, so a bound call that leads back here returns at once, and so
    // code run by them already sees the cut scene as over.
    cutSceneEnded_ = true;
    if (GameplayScript_Handler* gsh = GameplayScript_Handler::gsh.get()) {
        // The skip button goes with the cut scene, however it ended.
        if (gsh->skipCutScene) gsh->skipCutScene->setActive(false);
        gsh->showButtons();
        gsh->ObjectiveDialoug();
    }
    invokeAll(onCutSceneEndEvent);
}

} // namespace ts
