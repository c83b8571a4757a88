#include "race/GamePlay.hpp"

#include "audio/SoundManager.hpp"
#include "core/GameConstant.hpp"
#include "core/RaceChoice.hpp"
#include "core/SavedKeys.hpp"
#include "engine/core/Log.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/AppLifecycle.hpp"
#include "engine/services/Input.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "race/GhostRunner.hpp"
#include "race/RunRecorder.hpp"

#include <string>

namespace ts {
namespace {

void setActive(const Ref<SceneObject>& o, bool active) {
    if (o) o->setActive(active);
}

// An index past one of the scene's arrays is a fault of the scene: logged, and nothing happens.
SceneObject* entry(const std::vector<Ref<SceneObject>>& list, int index, const char* field) {
    if (index >= 0 && std::size_t(index) < list.size() && list[std::size_t(index)]) return list[std::size_t(index)].get();
    Log::errorf("GamePlay.", field, " has no entry ", index);
    return nullptr;
}

// A saved index from an older build or edited by hand may name no entry of this race: it falls
// back to the first, which is saved so every later reader of the key agrees.
int savedIndex(World& world, const char* key, std::size_t count, const char* what) {
    const int saved = world.store().readInt(key, 0);
    if (saved >= 0 && std::size_t(saved) < count) return saved;
    Log::warningf("saved \"", key, "\" ", saved, " is not a ", what, " of this race (0 to ", int(count) - 1,
                  "): using 0");
    SavedKeys::writeInt(world, key, 0);
    return 0;
}

// A level still locked is not raced, whichever way in saved it (the timed menu, --level, a
// hand edit): the highest open one is, saved, so the win's unlock, its reward and Next all
// follow the race that was run.
int openLevel(World& world, int level, std::size_t count) {
    const int open = RaceRules::highestOpen(world, count);
    if (level <= open) return level;
    Log::warningf("saved \"SelectedLevel\" ", level, " is a locked level: racing level ", open, ", the highest open one");
    SavedKeys::writeInt(world, SavedKeys::SelectedLevel, open);
    return open;
}

} // namespace

void GamePlay::describe(Schema<GamePlay>& s) {
    s.field("mainPanel", &GamePlay::mainPanel)
        .field("countDownPanel", &GamePlay::countDownPanel)
        .field("levelCompletePanel", &GamePlay::levelCompletePanel)
        .field("levelFailPanel", &GamePlay::levelFailPanel)
        .field("pausePanel", &GamePlay::pausePanel)
        .field("loadingScreen", &GamePlay::loadingScreen)
        .field("mainCam", &GamePlay::mainCam)
        .field("startCutScene", &GamePlay::startCutScene)
        .field("finalCutScene", &GamePlay::finalCutScene)
        .field("levelNoTextLeft", &GamePlay::levelNoTextLeft)
        .field("levelNoTextRight", &GamePlay::levelNoTextRight)
        .field("player", &GamePlay::player)
        .field("aiPlayer", &GamePlay::aiPlayer)
        .field("playWithAiplayer", &GamePlay::playWithAiplayer)
        .field("totalCoinsEarned", &GamePlay::totalCoinsEarned)
        .field("totalCoins", &GamePlay::totalCoins)
        .field("levels", &GamePlay::levels)
        .field("cutSceneCam", &GamePlay::cutSceneCam)
        .field("countDownNumbers", &GamePlay::countDownNumbers)
        .field("gamePlayType", &GamePlay::gamePlayType)
        .field("isGameFinished", &GamePlay::isGameFinished)
        .field("isGameStarted", &GamePlay::isGameStarted)
        .field("currentLevel", &GamePlay::currentLevel)
        .field("unlockedLevel", &GamePlay::unlockedLevel)
        .field("aiPlayerObj", &GamePlay::aiPlayerObj)
        .op("LevelComplete", &GamePlay::LevelComplete)
        .op("LevelFail", &GamePlay::LevelFail)
        .op("PlayButton", &GamePlay::PlayButton)
        .op("StopCutScene", &GamePlay::StopCutScene)
        .op("progressbar", &GamePlay::progressbar)
        .op("PauseButton", &GamePlay::PauseButton)
        .op("ResumeButton", &GamePlay::ResumeButton)
        .op("Restart", &GamePlay::Restart)
        .op("next", &GamePlay::next)
        .op("home", &GamePlay::home)
        .op("Menu", &GamePlay::Menu);
}

void GamePlay::validate(Validation& v) const {
    if (aiPlayer.empty()) v.error("aiPlayer", "needs at least one candidate AI racer");
    if (countDownNumbers.size() < 5) v.error("countDownNumbers", "needs at least five pictures");
    if (levels.empty()) v.error("levels", "needs at least one level");
    if (player.empty()) v.error("player", "needs a character for every index");
}

void GamePlay::onCreate() {
    instance = this;
    isGameStarted = false;
    aiPlayerObj = world().random().range(0, int(aiPlayer.size()));
    GameConstant::playerIndex = savedIndex(world(), SavedKeys::currentSelectedPlayer, player.size(), "character");
}

void GamePlay::onFirstFrame() {
    if (SceneObject* p = entry(player, GameConstant::playerIndex, "player")) p->setActive(true);
    if (playWithAiplayer)
        if (SceneObject* ai = entry(aiPlayer, aiPlayerObj, "aiPlayer")) ai->setActive(true);
    Init();
}

void GamePlay::onFrame() {
    if (!world().input().keyDown(Key::Escape) || !isGameStarted || isGameFinished) return;
    if (pausePanel && pausePanel->activeSelf())
        ResumeButton();
    else
        PauseButton();
}

void GamePlay::onEnable() { world().lifecycle().wentToBackground.subscribe(Event::Handler::of(*this, &GamePlay::appToBackground)); }

void GamePlay::onDisable() {
    world().lifecycle().wentToBackground.unsubscribe(Event::Handler::of(*this, &GamePlay::appToBackground));
}

void GamePlay::appToBackground() {
    // Time at 1: not paused already, nor held still while a restart loads.
    if (!isGameStarted || isGameFinished || world().timeScale() < 1.f) return;
    if (pausePanel && pausePanel->activeSelf()) return;
    pauseRace();
}

void GamePlay::Init() {
    setActive(mainCam, true);
    setActive(countDownPanel, true);
    startSequence(CountDown());
    GameConstant::aiCheckPoint = 0;
    GameConstant::playerCheckPoint = 0;
    currentLevel = savedIndex(world(), SavedKeys::SelectedLevel, levels.size(), "level");
    const int asked = world().system<RaceChoice>().asked();
    rules_.begin(currentLevel == asked && asked > RaceRules::highestOpen(world(), levels.size()));
    if (rules_.practice())
        Log::infof("GamePlay: level ", asked + 1, " is locked: a practice race, which pays nothing and unlocks nothing");
    else
        currentLevel = openLevel(world(), currentLevel, levels.size());
    if (SceneObject* level = entry(levels, currentLevel, "levels")) level->setActive(true);
    progressbar();
    isGameFinished = false;
}

void GamePlay::progressbar() {
    if (levelNoTextLeft) levelNoTextLeft->text = std::to_string(currentLevel + 1);
    // The right label counts to 40, whatever the number of levels.
    if (levelNoTextRight) levelNoTextRight->text = std::to_string(currentLevel + 2 <= 40 ? currentLevel + 2 : 0);
}

void GamePlay::HideNumbers() {
    for (const auto& n : countDownNumbers) setActive(n, false);
}

Sequence GamePlay::CountDown() {
    // Each step one second after the last was due, whatever the frames: the count keeps time.
    RepeatingWait second(1.0);
    co_await second;
    for (int i = 0; i < 5; ++i) {
        HideNumbers();
        if (std::size_t(i) < countDownNumbers.size()) setActive(countDownNumbers[std::size_t(i)], true);
        if (i < 4) co_await second;
    }
}

void GamePlay::PlayButton() {
    RunRecorder::noteAction(RunRecord::Action::start);
    isGameStarted = true;
    setActive(countDownPanel, false);
    setActive(mainPanel, true);
    if (GhostRunner* ghost = GhostRunner::instance.get()) ghost->raceStarted();
}

void GamePlay::LevelComplete() {
    if (!rules_.takeResult(true)) {
        // The first result stands: a second end report (a flight landing past the line after a
        // win) must not pay the reward again.
        Log::info("GamePlay: the race has already ended; LevelComplete ignored");
        return;
    }
    GameConstant::playerWinValue = 1;
    isGameFinished = true;
    const RunRecord* run = RunRecorder::finishRace(RunRecord::Mode::race, true, currentLevel, GameConstant::playerIndex);
    const RaceRules::Payout won = rules_.payWin(world(), levels.size(), currentLevel, run);
    if (won.unlocked >= 0) unlockedLevel = won.unlocked;
    if (won.wallet) {
        totalCoins = won.balance;
        if (totalCoinsEarned) totalCoinsEarned->text = std::to_string(totalCoins);
    }
    if (GhostRunner* ghost = GhostRunner::instance.get()) ghost->raceWon(won.newBest, run);
    startSequence(WaitForCompletePanel());
}

void GamePlay::LevelFail() {
    if (!rules_.takeResult(false)) {
        // The first result stands: a hurdle hit after a win must not turn it into a loss.
        Log::info("GamePlay: the race has already ended; LevelFail ignored");
        return;
    }
    GameConstant::playerWinValue = 2;
    isGameFinished = true;
    RunRecorder::finishRace(RunRecord::Mode::race, false, currentLevel, GameConstant::playerIndex);
    startSequence(WaitForFailPanel());
}

Sequence GamePlay::WaitForCompletePanel() {
    co_await waitSeconds(2.0);
    setActive(levelCompletePanel, true);
}

Sequence GamePlay::WaitForFailPanel() {
    co_await waitSeconds(2.5);
    setActive(levelFailPanel, true);
}

void GamePlay::clickSound() {
    if (SoundManager* sound = SoundManager::_SoundManager.get()) sound->playButtonClickSound();
}

void GamePlay::PauseButton() {
    clickSound();
    pauseRace();
}

void GamePlay::pauseRace() {
    RunRecorder::noteAction(RunRecord::Action::pause);
    setActive(pausePanel, true);
    rules_.pause(world());
}

void GamePlay::ResumeButton() {
    clickSound();
    RunRecorder::noteAction(RunRecord::Action::resume);
    setActive(pausePanel, false);
    rules_.resume(world());
}

void GamePlay::Restart() {
    // The old race stays still behind the panel (no game time, no input) until the new one
    // replaces it, which starts at time scale 1: nothing moves, fails or plays meanwhile.
    rules_.unmute(world());
    if (!world().scenes().loadInBackgroundHeld(world().scenes().activeName(), 1.f)) rules_.leave(world());
}

void GamePlay::next() {
    clickSound();
    rules_.leave(world());
    // Only on to an open level: past the highest, home as after the last level.
    if (rules_.toNextLevel(world(), levels.size())) {
        world().scenes().load(world().scenes().activeName());
        return;
    }
    home();
}

void GamePlay::home() {
    clickSound();
    rules_.leave(world());
    world().scenes().load(1);
}

void GamePlay::Menu() { world().scenes().loadInBackground("MenuScene"); }

void GamePlay::StopCutScene() { setActive(startCutScene, false); }

} // namespace ts
