/*
 * Runs a timed race scene from the loading screen to the end dialogs. onFirstFrame picks the saved
 * level, spawns it and starts loadingScreenHandler, which leads either straight to the objective
 * dialog or through the level model's cut scene, whose end calls back into showButtons and
 * ObjectiveDialoug. displayTimerScript then switches on the level's timer, and
 * levelFail_CompleteStatusEvent takes the result and leads to the complete or failed dialog. The
 * state of play is spread over loading_, rules_, the pause screen and the level model; inPlay
 * combines them and decides whether a pause may open. The result, the win's pay and pausing go
 * through rules_.
 */
#include "dialogs/GameplayScript_Handler.hpp"

#include "ads/AdsManager.hpp"
#include "audio/SoundManager.hpp"
#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "dialogs/LevelModel_Handler.hpp"
#include "dialogs/TimerScript.hpp"
#include "engine/core/Log.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/AppLifecycle.hpp"
#include "engine/services/Input.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GhostRunner.hpp"
#include "race/RunRecorder.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

namespace ts {

// The quoted names are the scene's side of the binding, so renaming a C++ member need not touch
// them, while changing a string changes what the scene data must say. Fields such as
// primaryObjectives can therefore start with a value set by the scene instead of the default in
// the class.
void GameplayScript_Handler::describe(Schema<GameplayScript_Handler>& s) {
    s.field("objDialoug", &GameplayScript_Handler::objDialoug)
        .field("objText", &GameplayScript_Handler::objText)
        .field("gpButtons", &GameplayScript_Handler::gpButtons)
        .field("loadingScreen", &GameplayScript_Handler::loadingScreen)
        .field("loadingScreenDisplayTime", &GameplayScript_Handler::loadingScreenDisplayTime)
        .field("pauseScreen", &GameplayScript_Handler::pauseScreen)
        .field("failedScreen", &GameplayScript_Handler::failedScreen)
        .field("completeScreen", &GameplayScript_Handler::completeScreen)
        .field("Levels", &GameplayScript_Handler::Levels)
        .field("displayAdOnce", &GameplayScript_Handler::displayAdOnce)
        .field("primaryObjectives", &GameplayScript_Handler::primaryObjectives)
        .field("levelCompleteTest", &GameplayScript_Handler::levelCompleteTest)
        .field("levelFailedTest", &GameplayScript_Handler::levelFailedTest)
        .field("selectedLevel", &GameplayScript_Handler::selectedLevel)
        .field("unlockedLevel", &GameplayScript_Handler::unlockedLevel)
        .field("skipCutScene", &GameplayScript_Handler::skipCutScene)
        .field("totalCoinsEarned", &GameplayScript_Handler::totalCoinsEarned)
        .field("timerText", &GameplayScript_Handler::timerText)
        .field("spawnedLevel", &GameplayScript_Handler::spawnedLevel)
        .field("currentLevelModel", &GameplayScript_Handler::currentLevelModel)
        .field("totalCoins", &GameplayScript_Handler::totalCoins)
        .field("rewardedAd", &GameplayScript_Handler::rewardedAd)
        .field("spinnerImage", &GameplayScript_Handler::spinnerImage)
        .field("timeToBeAlotedAfterRewardedVideo", &GameplayScript_Handler::timeToBeAlotedAfterRewardedVideo)
        .field("LoadingImage", &GameplayScript_Handler::LoadingImage)
        .field("Isloading", &GameplayScript_Handler::Isloading)
        .op("hideButtons", &GameplayScript_Handler::hideButtons)
        .op("showButtons", &GameplayScript_Handler::showButtons)
        .op("spawnLevel", &GameplayScript_Handler::spawnLevel)
        .op("pauseGameDialoug", &GameplayScript_Handler::pauseGameDialoug)
        .op("ObjectiveDialoug", &GameplayScript_Handler::ObjectiveDialoug)
        .op("playButtonSound", &GameplayScript_Handler::playButtonSound)
        .op("skipButtonPressed", &GameplayScript_Handler::skipButtonPressed)
        .op("displayTimerScript", &GameplayScript_Handler::displayTimerScript)
        .op("ShowRewardedVideo", &GameplayScript_Handler::ShowRewardedVideo)
        .op("HandleonRewardedVideoViewedSuccessfull", &GameplayScript_Handler::HandleonRewardedVideoViewedSuccessfull)
        .op("showAds", &GameplayScript_Handler::showAds)
        .op("resumeGameplay", &GameplayScript_Handler::resumeGameplay)
        .op("restartGame", &GameplayScript_Handler::restartGame)
        .op("home", &GameplayScript_Handler::home)
        .op("levelFail_CompleteStatusEvent", &GameplayScript_Handler::levelFail_CompleteStatusEvent)
        .op("levelCompleteDialoug", &GameplayScript_Handler::levelCompleteDialoug)
        .op("levelFailedDialoug", &GameplayScript_Handler::levelFailedDialoug)
        .op("next", &GameplayScript_Handler::next);
}

// The ranges are written as a negated "inside" test so that a NaN, for which each comparison is
// false, is reported too; "x < 0 || x > 60" would let it through.
void GameplayScript_Handler::validate(Validation& v) const {
    if (Levels.empty()) v.error("Levels", "must hold at least one level template");
    if (!(loadingScreenDisplayTime >= 0.f && loadingScreenDisplayTime <= 60.f)) v.error("loadingScreenDisplayTime", "must be 0 to 60 seconds");
    if (!(timeToBeAlotedAfterRewardedVideo > 0.f && timeToBeAlotedAfterRewardedVideo <= 600.f))
        v.error("timeToBeAlotedAfterRewardedVideo", "must be more than 0 and at most 600 seconds");
    // Each template must be a level: a level model with its timer on its root.
    for (std::size_t i = 0; i < Levels.size(); ++i) {
        const std::string at = "Levels[" + std::to_string(i) + "]";
        const LevelModel_Handler* model = Levels[i] ? Levels[i]->getComponent<LevelModel_Handler>() : nullptr;
        // The three cases exclude one another, so an empty slot gives one error and not also a
        // missing model or timer. With the third entry empty the error is filed under "Levels[2]".
        if (!Levels[i]) v.error(at, "must be set");
        else if (!model) v.error(at, "the template " + Levels[i]->name() + " has no LevelModel_Handler on its root");
        else if (!model->timerScript) v.error(at, "the level model of " + Levels[i]->name() + " has no timer");
    }
}

// The time scale belongs to the world, so it is put back to 1 whatever it was before this scene.
// The buttons stay hidden from here until loadingScreenHandler or the end of the cut scene shows
// them.
void GameplayScript_Handler::onCreate() {
    world().setTimeScale(1.f);
    if (!gsh) gsh = Ref<GameplayScript_Handler>(this);
    hideButtons();
}

// The rewarded-video event is subscribed to only when an ads manager exists; the background event
// is heard in either case.
void GameplayScript_Handler::onEnable() {
    world().lifecycle().wentToBackground.subscribe(Event::Handler::of(*this, &GameplayScript_Handler::appToBackground));
    if (AdsManager::adsManager)
        AdsManager::onRewardedAdShown->subscribe(
            AdsManager::rewardedAdShown::of(*this, &GameplayScript_Handler::HandleonRewardedVideoViewedSuccessfull));
}

void GameplayScript_Handler::onDisable() {
    // Handlers are matched by object and method, so these pairs must stay the same as those given
    // in onEnable.
    world().lifecycle().wentToBackground.unsubscribe(Event::Handler::of(*this, &GameplayScript_Handler::appToBackground));
    AdsManager::onRewardedAdShown->unsubscribe(
        AdsManager::rewardedAdShown::of(*this, &GameplayScript_Handler::HandleonRewardedVideoViewedSuccessfull));
}

// The order matters: the saved level is read and checked before spawnLevel uses it as an index,
// and the level is spawned before the loading sequence, which reads currentLevelModel when its
// wait is over.
void GameplayScript_Handler::onFirstFrame() {
    KeyValueStore& store = world().store();
    selectedLevel = store.readInt(SavedKeys::SelectedLevel, 0);
    unlockedLevel = SavedKeys::readUnlockedLevel(world(), Levels.size());
    if (SoundManager::_SoundManager) SoundManager::_SoundManager->playGameplaySounds(0.65f);
    // Written only while it still reads 0, so later visits to this scene cause no further write.
    if (store.readInt(SavedKeys::ComingFromGP, 0) == 0) SavedKeys::writeInt(world(), SavedKeys::ComingFromGP, 1);
    // With 10 levels, a saved 12 or -1 plays level 0. Only the field changes here, not the saved
    // value; the ghost, the run record and the payout all use the field, so they agree with the
    // level that was spawned.
    if (selectedLevel < 0 || selectedLevel >= int(Levels.size())) {
        Log::warning("saved \"SelectedLevel\" " + std::to_string(selectedLevel) + " is not a timed level; playing level 0");
        selectedLevel = 0;
    }
    spawnLevel(selectedLevel);
    // The level is settled: the ghost takes its run of this level now.
    if (GhostRunner* ghost = GhostRunner::instance.get()) ghost->choose(RunRecord::Mode::timed, selectedLevel);
    startSequence(loadingScreenHandler());
}

void GameplayScript_Handler::hideButtons() {
    for (const Ref<SceneObject>& b : gpButtons)
        if (b) b->setActive(false);
}

void GameplayScript_Handler::showButtons() {
    for (const Ref<SceneObject>& b : gpButtons)
        if (b) b->setActive(true);
}

// Leaves spawnedLevel and currentLevelModel as they were when the index is out of range or the
// slot is empty, which is why the other methods test currentLevelModel before using it.
void GameplayScript_Handler::spawnLevel(int temp) {
    if (temp < 0 || temp >= int(Levels.size()) || !Levels[std::size_t(temp)]) return;
    SceneObject& copy = world().instantiate(*Levels[std::size_t(temp)]);
    // The copy takes this controller's pose, not the template's, so moving the controller in the
    // scene moves the level that is played.
    copy.transform().setPosition(transform().position());
    copy.transform().setRotation(transform().rotation());
    spawnedLevel = Ref<SceneObject>(&copy);
    currentLevelModel = Ref<LevelModel_Handler>(copy.getComponent<LevelModel_Handler>());
}

Sequence GameplayScript_Handler::loadingScreenHandler() {
    if (loadingScreen) loadingScreen->setActive(true);
    co_await waitSeconds(loadingScreenDisplayTime);
    if (AdsManager::adsManager) AdsManager::adsManager->DestroyNative();
    if (loadingScreen) loadingScreen->setActive(false);
    if (AdsManager::adsManager) AdsManager::adsManager->ShowAdMob();
    // From here inPlay no longer refuses because of loading. A level with a cut scene is still
    // held back by cutSceneEnded, so a pause cannot open in between.
    loading_ = false;
    LevelModel_Handler* model = currentLevelModel.get();
    if (model && model->containsCutScene) {
        hideButtons();
        // The cut scene runs as a sequence of the level model, side by side with this one. For a
        // cut scene of 8 seconds, this sequence wakes after 4 and offers the skip button, unless
        // the scene has ended by then.
        model->startSequence(model->cutSceneCalled());
        co_await waitSeconds(model->cutSceneDuration * 0.5);
        if (skipCutScene && !model->cutSceneEnded()) skipCutScene->setActive(true);
        // The buttons and the objective dialog are left to LevelModel_Handler::endCutScene; going
        // on to the lines below would show them over the running cut scene.
        co_return;
    }
    showButtons();
    ObjectiveDialoug();
}

// Fills the bar by 0.003 a physics step, about 334 steps from empty, so its pace follows the
// physics rate and not the frame rate.
void GameplayScript_Handler::onPhysicsStep() {
    if (!Isloading || !LoadingImage) return;
    LoadingImage->setFillAmount(LoadingImage->fillAmount() + 0.003f);
    if (LoadingImage->fillAmount() == 1.f) Isloading = false;
}

// The common gate for pausing, for going to the background and for TimedRunner's clock test. The
// objective dialog is not tested here, so play counts as under way while it is open; TimedRunner
// checks that dialog itself. A level without a model counts as in play once loading is over.
bool GameplayScript_Handler::inPlay() const {
    if (loading_ || rules_.ended()) return false;
    if (pauseScreen && pauseScreen->activeSelf()) return false;
    const LevelModel_Handler* model = currentLevelModel.get();
    // The time-out offer is no play: its spinner runs in real time, under a pause too.
    if (model && model->timerScript && model->timerScript->stopTimer) return false;
    return !model || !model->containsCutScene || model->cutSceneEnded();
}

void GameplayScript_Handler::onAfterFrame() {
    if (world().input().keyDown(Key::Escape)) pauseGameDialoug();
}

// Escape does not toggle: once the pause screen is up, inPlay is false and a second press does
// nothing. Play goes on through resumeGameplay.
void GameplayScript_Handler::pauseGameDialoug() {
    if (!inPlay()) return;
    playButtonSound();
    showPause();
    showAds();
}

void GameplayScript_Handler::showPause() {
    RunRecorder::noteAction(RunRecord::Action::pause);
    if (pauseScreen) pauseScreen->setActive(true);
    rules_.pause(world());
}

void GameplayScript_Handler::appToBackground() {
    if (inPlay()) showPause();
}

LevelModel_Handler* GameplayScript_Handler::returnLevelModelHandler() const { return currentLevelModel.get(); }

// primaryObjectives is a latch: the first call opens the dialog, later ones return at once. Both
// the plain start and the end of a cut scene arrive here, and a closed dialog must not open again.
void GameplayScript_Handler::ObjectiveDialoug() {
    if (primaryObjectives) return;
    primaryObjectives = true;
    if (objDialoug) objDialoug->setActive(true);
    if (objText && currentLevelModel) objText->text = currentLevelModel->primaryObjective;
}

void GameplayScript_Handler::playButtonSound() {
    if (SoundManager::_SoundManager) SoundManager::_SoundManager->playButtonClickSound();
}

// The model does the real work: its endCutScene shows the gameplay buttons and the objective. The
// action is noted first, so the run record has the skip ahead of what follows from it.
void GameplayScript_Handler::skipButtonPressed() {
    playButtonSound();
    RunRecorder::noteAction(RunRecord::Action::skip);
    if (skipCutScene) skipCutScene->setActive(false);
    if (currentLevelModel) currentLevelModel->skipCutSceneHandler();
}

void GameplayScript_Handler::displayTimerScript() {
    // The objective's Go: the clock starts.
    RunRecorder::noteAction(RunRecord::Action::start);
    // The timer's object being active is also what TimedRunner::clockRuns looks for, so the runner
    // stays still until this has run.
    if (currentLevelModel && currentLevelModel->timerScript) currentLevelModel->timerScript->object().setActive(true);
    if (GhostRunner* ghost = GhostRunner::instance.get()) ghost->raceStarted();
}

void GameplayScript_Handler::ShowRewardedVideo() {
    if (AdsManager::adsManager) AdsManager::adsManager->ShowRewardedVideo();
}

// A video may finish after the level has ended or when no offer stands. Both cases return before
// anything is recorded or hidden; the timer decides through the result of grantExtraTime, and only
// a granted extension enters the run record.
void GameplayScript_Handler::HandleonRewardedVideoViewedSuccessfull() {
    if (rules_.ended() || !currentLevelModel || !currentLevelModel->timerScript) return;
    if (!currentLevelModel->timerScript->grantExtraTime(timeToBeAlotedAfterRewardedVideo)) return;
    RunRecorder::noteAction(RunRecord::Action::extraTime);
    if (rewardedAd) rewardedAd->setActive(false);
    if (spinnerImage) spinnerImage->setFillAmount(0.f);
}

void GameplayScript_Handler::showAds() {
    if (AdsManager::adsManager) AdsManager::adsManager->ShowPlumoAd();
}

void GameplayScript_Handler::resumeGameplay() {
    playButtonSound();
    RunRecorder::noteAction(RunRecord::Action::resume);
    if (pauseScreen) pauseScreen->setActive(false);
    rules_.resume(world());
}

// The loading screen goes up before the load is requested, so it covers the change of scene. A
// restart loads the active scene by name, which runs onFirstFrame afresh; otherwise scene 1 is
// loaded.
void GameplayScript_Handler::leaveTo(bool restart) {
    playButtonSound();
    if (loadingScreen) loadingScreen->setActive(true);
    rules_.leave(world());
    if (restart) world().scenes().load(world().scenes().activeName());
    else world().scenes().load(1);
}

void GameplayScript_Handler::restartGame() { leaveTo(true); }

void GameplayScript_Handler::home() { leaveTo(false); }

// Takes the level's result, true for a win. takeResult must come first: finishing and running out
// of time can both report, and a second report has to stop before it records the race again or
// starts another end sequence.
void GameplayScript_Handler::levelFail_CompleteStatusEvent(bool temp) {
    if (!rules_.takeResult(temp)) return;  // the first result stands
    // Recorded now and not with the dialog, because levelCompleteDialoug asks RunRecorder for the
    // kept run two seconds later.
    RunRecorder::finishRace(RunRecord::Mode::timed, temp, selectedLevel, GameConstant::playerIndex);
    if (currentLevelModel && currentLevelModel->timerScript) currentLevelModel->timerScript->endLevel();
    // The offer and the skip button are taken down at once, so neither can be pressed during the
    // wait before the dialog.
    if (rewardedAd) rewardedAd->setActive(false);
    if (skipCutScene) skipCutScene->setActive(false);
    startSequence(endOfLevel(temp));
}

Sequence GameplayScript_Handler::endOfLevel(bool temp) {
    hideButtons();
    co_await waitSeconds(2.0);
    if (temp) levelCompleteDialoug();
    else levelFailedDialoug();
}

void GameplayScript_Handler::levelCompleteDialoug() {
    if (completeScreen) completeScreen->setActive(true);
    const RunRecord* run = RunRecorder::kept();
    const RaceRules::Payout won = rules_.payWin(world(), Levels.size(), selectedLevel, run);
    // A negative value means that no level was opened, and the field keeps what it had.
    if (won.unlocked >= 0) unlockedLevel = won.unlocked;
    if (GhostRunner* ghost = GhostRunner::instance.get()) ghost->raceWon(won.newBest, run);
    if (won.paid) {
        // The count-up runs to the whole balance after the payout, not to the reward alone.
        // Without a payout the label is left untouched.
        totalCoins = won.balance;
        startSequence(coinCountUp());
    }
    showAds();
}

Sequence GameplayScript_Handler::coinCountUp() {
    // Steps of 25, larger for a big balance so the count ends within kMaxCountSteps waits.
    const int step = std::max(25, totalCoins / kMaxCountSteps + 1);
    // 64 bits: the last step may pass the largest int (and a web build's long is 32 bits).
    for (std::int64_t counter = 0; counter < totalCoins; counter += step) {
        co_await waitSeconds(0.01);
        if (totalCoinsEarned) totalCoinsEarned->text = std::to_string(counter);
    }
    // The loop stops below the total (at 9996 for 10000 in steps of 51), so the exact figure is
    // written here. It also covers a balance of 0, for which the loop does not run.
    if (totalCoinsEarned) totalCoinsEarned->text = std::to_string(totalCoins);
}

void GameplayScript_Handler::levelFailedDialoug() {
    if (failedScreen) failedScreen->setActive(true);
    rules_.pause(world());
    showAds();
}

void GameplayScript_Handler::next() {
    playButtonSound();
    rules_.leave(world());
    // When there is a next level the same scene is loaded again, and its onFirstFrame reads the
    // selected level from the store. Otherwise the player goes back through home.
    if (rules_.toNextLevel(world(), Levels.size())) {
        world().scenes().load(world().scenes().activeName());
        return;
    }
    home();
    if (AdsManager::adsManager) AdsManager::adsManager->ShowAdMob();
}

} // namespace ts
