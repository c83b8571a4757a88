// GamePlay: the race level controller. Owns one race from set-up to the end panels: shows the
// chosen character, picks one AI racer at random, activates the chosen level, runs the
// countdown, starts the race from PlayButton, and when the player runner reports the end,
// records the result, unlocks the next level, pays the level's coins and shows the complete
// or failed panel. Its buttons pause, resume, restart, go on to the next level or home.
//
// Hooks: onCreate (instance, the AI racer's roll, the character index), onFirstFrame
// (characters, Init), onFrame (the back key: Escape pauses a race under way, and on the pause
// panel resumes it, as a phone's back button does). The race ends only through LevelComplete or LevelFail; the first result
// stands (a later report, such as a hurdle hit after a win, changes nothing). A saved level
// still locked is never raced: Init races the highest open one (saved, with a warning), and
// next goes on only to an open level. Only a level asked for through the world's RaceChoice
// (the command line) is raced locked, as a practice that pays and unlocks nothing.
//
// A race under way pauses when the game goes to the background (a phone call, another app, a
// hidden tab), as PauseButton does but without its click, and stays paused on the pause panel
// until the player resumes. The count-down (its tap waits anyway), a race already still and
// the end of the race are left as they are. Heard while enabled.
#pragma once

#include "core/RaceRules.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/WorldRef.hpp"
#include "engine/media/ui/TextLabel.hpp"
#include "race/GameplayType.hpp"

#include <vector>

namespace ts {

class Validation;
template <class T> class Schema;

class GamePlay : public Component {
public:
    static inline WorldRef<GamePlay> instance;
    Ref<SceneObject> mainPanel;
    Ref<SceneObject> countDownPanel;
    Ref<SceneObject> levelCompletePanel;
    Ref<SceneObject> levelFailPanel;
    Ref<SceneObject> pausePanel;
    Ref<SceneObject> loadingScreen;
    Ref<SceneObject> mainCam;
    Ref<SceneObject> startCutScene;
    Ref<SceneObject> finalCutScene;
    Ref<TextLabel> levelNoTextLeft;
    Ref<TextLabel> levelNoTextRight;
    std::vector<Ref<SceneObject>> player;
    std::vector<Ref<SceneObject>> aiPlayer;
    bool playWithAiplayer = true;
    Ref<TextLabel> totalCoinsEarned;
    int totalCoins = 0;
    std::vector<Ref<SceneObject>> levels;
    std::vector<Ref<SceneObject>> cutSceneCam;
    std::vector<Ref<SceneObject>> countDownNumbers;
    GameplayType gamePlayType = GameplayType::normal;
    bool isGameFinished = false;
    bool isGameStarted = false;
    int currentLevel = 0;
    int unlockedLevel = 0;
    int aiPlayerObj = 0;

    static void describe(Schema<GamePlay>& s);
    void validate(Validation& v) const;
    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onEnable() override;
    void onDisable() override;

    void LevelComplete();
    void LevelFail();
    void PlayButton();
    void StopCutScene();
    void progressbar();
    void PauseButton();
    void ResumeButton();
    void Restart();
    void next();
    void home();
    void Menu();

private:
    RaceRules rules_{{.nextOnlyToOpen = true, .pauseMutes = true}};  // the result, the win's pay, a practice
    void Init();
    void HideNumbers();
    void clickSound();
    void pauseRace();
    void appToBackground();
    Sequence CountDown();
    Sequence WaitForCompletePanel();
    Sequence WaitForFailPanel();
};

} // namespace ts
