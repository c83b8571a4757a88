// MainMenuScriptHandler: drives scene 1. Owns the menu's screens (main menu, character
// selection, level selection, settings, consent, loading), decides which levels are unlocked,
// starts the race on a chosen level, shows the coin balance, makes the first-run grant, pays
// for finished rewarded videos, records claimed daily rewards, toggles sound and asks the ads
// manager for an interstitial on every screen change. The store inside the character
// selection (SelectionStoreHandler) reaches it through mmsh.
//
// Nothing a player taps is a dead end: a locked level's button says which win opens it, and a
// rewarded video's coins arrive with a notice ("+250 coins") as the balance label changes.
//
// Screens: main menu -> character selection -> level selection; backFromLevelSelection walks
// that order back, and so does the phone's back key (Escape), after closing whatever dialog is
// on top. The wallet, the sound manager and the ads manager are used only when they exist.
// On the main menu itself back asks for its interstitial as ever, and a second back within
// kLeaveSeconds (real time) of the first leaves the game (AppLifecycle::requestLeave); the
// first shows the notice kLeaveNotice.
//
// Ads: a banner at the bottom of every menu screen (a BannerAd of the scene, gone with it), and
// the native ad in the main panel's slot while that panel shows bare (keepNativeAd).
//
// The sound toggle's state is the saved "Vol" (1 on, 0 off), so the mute holds across scenes
// and runs and the sound manager's changeVolume gives the same volume back.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/WorldLocal.hpp"
#include "engine/core/WorldRef.hpp"
#include "engine/media/ui/Image.hpp"
#include "engine/media/ui/TextLabel.hpp"
#include "engine/motion/Animator.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace ts {

class ChallengeOffer;
class DailyRewardPanel;
class SelectionStoreHandler;
class Validation;
template <class T> class Schema;

class MainMenuScriptHandler : public Component {
public:
    Ref<SceneObject> Consent;
    Ref<Image> ConsentImage;
    std::vector<std::string> ConsentSprites;  // one picture per publisher profile, 0..4
    Ref<SceneObject> loadingImage;
    float loadingDelayTime = 1.f;
    Ref<SceneObject> mainMenu;
    Ref<SceneObject> settingsDialoug;
    Ref<Image> soundButton;
    std::string soundOn;
    std::string SoundOff;
    Ref<SceneObject> levelSelection;
    Ref<SceneObject> levelsParent;
    std::vector<Ref<SceneObject>> Levels;  // rebuilt from levelsParent's children on the first frame
    Ref<SceneObject> selectionScene;
    std::vector<Ref<TextLabel>> UserCoins;
    static inline WorldRef<MainMenuScriptHandler> mmsh;
    // "Not now" was answered in this run (the world's whole life, across the menu's visits).
    static inline WorldLocal<bool> consentPutOff{false};
    int coinstoadd = 100;
    bool isLoading = false;
    Ref<Image> LoadingBar;
    bool clearData = false;  // nothing reads it
    Ref<Animator> settingAnim;
    // The scene's ways in to the daily reward, the store (for the back key) and the question
    // before everything saved is cleared.
    Ref<DailyRewardPanel> dailyReward;
    Ref<SelectionStoreHandler> store;
    Ref<SceneObject> clearDataConfirm;
    // A friend's challenge, offered over the menu (ChallengeOffer); the back key closes it first.
    Ref<ChallengeOffer> challengeOffer;

    static constexpr int kFirstRunGrant = 5000;
    static constexpr float kLoadingStep = 0.006f;
    static constexpr int kVibrateMs = 90;
    static constexpr const char* kTimedModeMenu = "AltMenu";
    static constexpr const char* kMenuScene = "MenuScene";  // this menu's own scene, loaded again after clearing
    static constexpr double kLeaveSeconds = 2.0;
    static constexpr const char* kLeaveNotice = "Press back again to leave";

    static void describe(Schema<MainMenuScriptHandler>& s);
    void validate(Validation& v) const;
    void onFirstFrame() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    void onAfterFrame() override;

    void updateCoins();
    void showSelectionScene();
    void showLevelSelection();
    void backFromLevelSelection();
    void selectLevel(int temp);
    void settingsDialougStatus(bool temp);
    void SoundToggle();
    void SettingToggle();
    void PlayButtonClickSound();
    void ShowConsent();
    void IAgree();
    // The consent panel's "Not now": records no answer ("Consent" stays 0, so the ads stay
    // non-personalised) and puts the question off until the next run; the menu's later visits
    // in this run do not ask again.
    void NotNow();
    void OpenPrivacyLink();
    void OpenMoreapps();
    void rateUsApp();
    void ShowNative();
    void ShowRewardedVideo();
    void OnClaimPrizeDailyRewards(int day);
    // Asks first (clearDataConfirm); its yes calls ClearData, its no CancelClearData.
    void AskClearData();
    void CancelClearData();
    // Clears every saved key, then loads the menu again so it shows the cleared state.
    void ClearData();
    void facebookLink() {}
    void gPlusLink() {}
    void BackBtnAd() {}
    // The phone's back key: closes the dialog on top, else backFromLevelSelection.
    void BackKey();
    // The timed mode's own menu, a scene of its own ("AltMenu").
    void showTimedMode();

    // Saved just before each race of this menu loads (a level button, the store's "Race now"):
    // "SelectedLevel" = `level` when it is open, else the highest open level, and
    // "currentSelectedPlayer" = the store's runner. The timed menu writes both for its own
    // race, so they are written again here every time.
    void saveRaceChoice(int level);
    // "TotalLevelsUnlocked", kept within the level buttons.
    int highestOpenLevel() const;
    // The notice of a tap on a locked level: "Win level N to open it", N the level shown before
    // it (levels count from 1 on the buttons).
    static std::string lockedNotice(int levelBefore);
    // The notice of coins a rewarded video paid: "+250 coins".
    static std::string coinsNotice(int coins);

    bool inLevelSelection() const { return inLevelSelection_; }
    bool inSelectionScene() const { return inSelectionScene_; }
    bool soundState() const { return soundState_; }
    int totalLevelsUnlocked() const { return totalLevelsUnlocked_; }

private:
    void initLevelSelection();
    void HandleOnRewardedVideoCompleted();
    Sequence showLoadingImage();
    void interstitial();
    void showSound();
    // The native ad sits in the main panel's slot beside its buttons (the ads manager's fixed
    // box): shown after each frame while the panel shows with no dialog or loading screen over
    // it, removed as soon as one comes, the panel goes or the menu does.
    bool nativeAdRoom() const;
    void keepNativeAd();
    void hideNative();
    void backOnMainMenu();

    bool soundState_ = true;
    bool inLevelSelection_ = false;
    int totalLevelsUnlocked_ = 0;
    bool inSelectionScene_ = false;
    bool settingState_ = true;
    bool nativeShown_ = false;
    std::int64_t lastBackUnits_ = -1;  // unscaled clock, the last back that did not leave
};

} // namespace ts
