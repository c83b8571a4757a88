// GameplayScript_Handler (gsh): the timed mode's race-scene controller. Copies the chosen level
// template into the scene at its own pose and runs the dialogs around it: loading → (cut scene,
// skip button after half of it) → objective → play; pause (Escape or its button) only during
// play; the end-of-level wait, then the complete dialog (unlock, reward, coin count-up) or the
// failed one. The first result of a level stands. Extra time comes from a completed rewarded
// video while the level's time-out offer stands.
//
// Play pauses on the same dialog when the game goes to the background (no click, no video ad:
// nobody is there to see it), and stays paused until the player resumes; whatever Escape
// cannot pause (loading, the cut scene, the offer, the end) is left as it is. Heard while
// enabled.
#pragma once

#include "core/RaceRules.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/WorldRef.hpp"
#include "engine/media/ui/Image.hpp"
#include "engine/media/ui/TextLabel.hpp"

#include <vector>

namespace ts {

class LevelModel_Handler;
class Validation;
template <class T> class Schema;

class GameplayScript_Handler : public Component {
public:
    Ref<SceneObject> objDialoug;
    Ref<TextLabel> objText;
    std::vector<Ref<SceneObject>> gpButtons;
    Ref<SceneObject> loadingScreen;
    float loadingScreenDisplayTime = 1.f;
    Ref<SceneObject> pauseScreen;
    Ref<SceneObject> failedScreen;
    Ref<SceneObject> completeScreen;
    std::vector<Ref<SceneObject>> Levels;
    bool displayAdOnce = false;
    bool primaryObjectives = false;
    bool levelCompleteTest = false;
    bool levelFailedTest = false;
    int selectedLevel = 0;
    int unlockedLevel = 0;
    Ref<SceneObject> skipCutScene;
    Ref<TextLabel> totalCoinsEarned;
    Ref<TextLabel> timerText;
    Ref<SceneObject> spawnedLevel;
    Ref<LevelModel_Handler> currentLevelModel;
    int totalCoins = 0;
    Ref<SceneObject> rewardedAd;
    Ref<Image> spinnerImage;
    float timeToBeAlotedAfterRewardedVideo = 30.f;
    static inline WorldRef<GameplayScript_Handler> gsh;
    Ref<Image> LoadingImage;
    bool Isloading = false;

    // The count-up's step grows with the total so it ends within this many steps.
    static constexpr int kMaxCountSteps = 200;

    static void describe(Schema<GameplayScript_Handler>& s);
    void validate(Validation& v) const;
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFirstFrame() override;
    void onPhysicsStep() override;
    void onAfterFrame() override;

    void hideButtons();
    void showButtons();
    void spawnLevel(int temp);
    Sequence loadingScreenHandler();
    void pauseGameDialoug();
    LevelModel_Handler* returnLevelModelHandler() const;
    void ObjectiveDialoug();
    void playButtonSound();
    void skipButtonPressed();
    void displayTimerScript();
    void ShowRewardedVideo();
    void HandleonRewardedVideoViewedSuccessfull();
    void showAds();
    void resumeGameplay();
    void restartGame();
    void home();
    void levelFail_CompleteStatusEvent(bool temp);
    void levelCompleteDialoug();
    void levelFailedDialoug();
    void next();

    // Play is under way: loaded, past the cut scene, not ended, no dialog over it.
    bool inPlay() const;
    bool levelEnded() const { return rules_.ended(); }

private:
    Sequence endOfLevel(bool temp);
    Sequence coinCountUp();
    void leaveTo(bool restart);
    void showPause();
    void appToBackground();

    bool loading_ = true;
    RaceRules rules_{{.nextOnlyToOpen = false, .pauseMutes = false}};  // the result and the win's pay
};

} // namespace ts
