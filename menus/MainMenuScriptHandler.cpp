/*
 * Runs the main menu: it moves between the menu's screens and turns button presses and the back
 * key into saved choices, ads and scene loads. Two flags, inSelectionScene_ and inLevelSelection_,
 * tell which screen is up, and both false means the main menu; backFromLevelSelection and BackKey
 * steer by them. onFirstFrame must run before the level methods are useful, since it fills Levels
 * from the buttons under levelsParent. Coin changes go through the wallet, and updateCoins then
 * carries the balance to the labels. The ads, sound and wallet managers are checked for null at
 * each use, so the menu runs without them.
 */
#include "menus/MainMenuScriptHandler.hpp"

#include "ads/AdsManager.hpp"
#include "audio/SoundManager.hpp"
#include "core/GameConstant.hpp"
#include "core/SavedKeys.hpp"
#include "core/StoreScriptHandler.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/media/ui/PictureLibrary.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/AppLifecycle.hpp"
#include "menus/DailyRewardCalendar.hpp"
#include "engine/services/Input.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "engine/services/Vibration.hpp"
#include "menus/DailyRewardPanel.hpp"
#include "menus/SelectionStoreHandler.hpp"

#include "menus/ChallengeOffer.hpp"

namespace ts {
namespace {

// An unset reference is skipped, so callers can pass optional panels without checking them first.
void setActive(const Ref<SceneObject>& o, bool active) {
    if (o) o->setActive(active);
}

// An unset object counts as inactive. This reads the object's own flag, so a panel can count as
// active while its parent is hidden.
bool isActive(const Ref<SceneObject>& o) { return o && o->activeSelf(); }

} // namespace

// Binds each quoted name to a member. The strings are separate from the C++ names, so renaming a
// member does not rename its entry here.
void MainMenuScriptHandler::describe(Schema<MainMenuScriptHandler>& s) {
    s.field("Consent", &MainMenuScriptHandler::Consent)
        .field("ConsentImage", &MainMenuScriptHandler::ConsentImage)
        .field("ConsentSprites", &MainMenuScriptHandler::ConsentSprites)
        .field("loadingImage", &MainMenuScriptHandler::loadingImage)
        .field("loadingDelayTime", &MainMenuScriptHandler::loadingDelayTime)
        .field("mainMenu", &MainMenuScriptHandler::mainMenu)
        .field("settingsDialoug", &MainMenuScriptHandler::settingsDialoug)
        .field("soundButton", &MainMenuScriptHandler::soundButton)
        .field("soundOn", &MainMenuScriptHandler::soundOn)
        .field("SoundOff", &MainMenuScriptHandler::SoundOff)
        .field("levelSelection", &MainMenuScriptHandler::levelSelection)
        .field("levelsParent", &MainMenuScriptHandler::levelsParent)
        .field("Levels", &MainMenuScriptHandler::Levels)
        .field("selectionScene", &MainMenuScriptHandler::selectionScene)
        .field("UserCoins", &MainMenuScriptHandler::UserCoins)
        .field("coinstoadd", &MainMenuScriptHandler::coinstoadd)
        .field("isLoading", &MainMenuScriptHandler::isLoading)
        .field("LoadingBar", &MainMenuScriptHandler::LoadingBar)
        .field("clearData", &MainMenuScriptHandler::clearData)
        .field("settingAnim", &MainMenuScriptHandler::settingAnim)
        .field("dailyReward", &MainMenuScriptHandler::dailyReward)
        .field("store", &MainMenuScriptHandler::store)
        .field("clearDataConfirm", &MainMenuScriptHandler::clearDataConfirm)
        .field("challengeOffer", &MainMenuScriptHandler::challengeOffer)
        .op("updateCoins", &MainMenuScriptHandler::updateCoins)
        .op("showSelectionScene", &MainMenuScriptHandler::showSelectionScene)
        .op("showLevelSelection", &MainMenuScriptHandler::showLevelSelection)
        .op("backFromLevelSelection", &MainMenuScriptHandler::backFromLevelSelection)
        .op("selectLevel", &MainMenuScriptHandler::selectLevel)
        .op("settingsDialougStatus", &MainMenuScriptHandler::settingsDialougStatus)
        .op("SoundToggle", &MainMenuScriptHandler::SoundToggle)
        .op("SettingToggle", &MainMenuScriptHandler::SettingToggle)
        .op("PlayButtonClickSound", &MainMenuScriptHandler::PlayButtonClickSound)
        .op("ShowConsent", &MainMenuScriptHandler::ShowConsent)
        .op("IAgree", &MainMenuScriptHandler::IAgree)
        .op("NotNow", &MainMenuScriptHandler::NotNow)
        .op("OpenPrivacyLink", &MainMenuScriptHandler::OpenPrivacyLink)
        .op("OpenMoreapps", &MainMenuScriptHandler::OpenMoreapps)
        .op("rateUsApp", &MainMenuScriptHandler::rateUsApp)
        .op("ShowNative", &MainMenuScriptHandler::ShowNative)
        .op("ShowRewardedVideo", &MainMenuScriptHandler::ShowRewardedVideo)
        .op("OnClaimPrizeDailyRewards", &MainMenuScriptHandler::OnClaimPrizeDailyRewards)
        .op("AskClearData", &MainMenuScriptHandler::AskClearData)
        .op("CancelClearData", &MainMenuScriptHandler::CancelClearData)
        .op("ClearData", &MainMenuScriptHandler::ClearData)
        .op("facebookLink", &MainMenuScriptHandler::facebookLink)
        .op("gPlusLink", &MainMenuScriptHandler::gPlusLink)
        .op("BackBtnAd", &MainMenuScriptHandler::BackBtnAd)
        .op("BackKey", &MainMenuScriptHandler::BackKey)
        .op("showTimedMode", &MainMenuScriptHandler::showTimedMode);
}

void MainMenuScriptHandler::validate(Validation& v) const {
    if (!mainMenu || !selectionScene || !levelSelection || !levelsParent || !loadingImage)
        v.error("mainMenu", "the screens (mainMenu, selectionScene, levelSelection, levelsParent, loadingImage) must be set");
    // HandleOnRewardedVideoCompleted passes this amount to the wallet as it stands, so its range
    // is checked here.
    if (coinstoadd < 0 || coinstoadd > StoreScriptHandler::kMaxAmount)
        v.error("coinstoadd",
                std::to_string(coinstoadd) + " coins for a video is outside 0 to " + std::to_string(StoreScriptHandler::kMaxAmount));
    // ShowConsent uses the ads manager's Consent number as an index into this list, so five
    // profiles need indexes 0 to 4.
    if (ConsentSprites.size() < 5) v.error("ConsentSprites", "needs a picture for each of the 5 publisher profiles");
    for (const std::string* picture : {&soundOn, &SoundOff})
        if (!picture->empty() && !PictureLibrary::global().has(*picture)) v.error("soundOn", "no picture named \"" + *picture + "\"");
    for (const auto& picture : ConsentSprites)
        if (!PictureLibrary::global().has(picture)) v.error("ConsentSprites", "no picture named \"" + picture + "\"");
    // initLevelSelection hides child 0 of a button to open its level, and selectLevel reads the
    // same child to see whether it is locked.
    if (levelsParent)
        for (std::size_t i = 0; i < levelsParent->childCount(); ++i)
            if (levelsParent->child(i)->childCount() == 0) v.error("levelsParent", "every level button needs its lock as first child");
}

// The order matters: Levels is rebuilt before a level can be picked, and the first-run grant comes
// before updateCoins so that the labels show the balance with the grant in it.
void MainMenuScriptHandler::onFirstFrame() {
    // The first handler to get here holds mmsh; a later one leaves it alone while it is set.
    if (!mmsh) mmsh = this;
    world().setTimeScale(1.f);
    Levels.clear();
    if (levelsParent)
        for (std::size_t i = 0; i < levelsParent->childCount(); ++i) Levels.emplace_back(levelsParent->child(i));
    if (SoundManager* sound = SoundManager::_SoundManager.get()) sound->playMainMenuSounds(1.f);
    // The player's own sound setting, as saved.
    soundState_ = world().store().readFloat(SavedKeys::Vol, 1.f) > 0.f;
    // The saved volume is used only as on or off: a stored 0.3 counts as on and plays at full
    // volume.
    world().system<AudioMixer>().setVolume(soundState_ ? 1.f : 0.f);
    showSound();
    ShowConsent();
    if (StoreScriptHandler* wallet = StoreScriptHandler::storeScript.get()) wallet->firstTimeComing(kFirstRunGrant);
    updateCoins();
}

void MainMenuScriptHandler::onEnable() {
    // onDisable must unsubscribe with this same object and method pair, or a finished video would
    // still call a disabled menu.
    AdsManager::onRewardedAdShown->subscribe(AdsManager::rewardedAdShown::of(*this, &MainMenuScriptHandler::HandleOnRewardedVideoCompleted));
}

void MainMenuScriptHandler::onDisable() {
    AdsManager::onRewardedAdShown->unsubscribe(AdsManager::rewardedAdShown::of(*this, &MainMenuScriptHandler::HandleOnRewardedVideoCompleted));
    // The native ad belongs to the main menu's panel: it never stays over another scene.
    hideNative();
}

// True only when the main menu's panel is up with nothing over it. The selection screens need no
// entry in the list, because opening either one deactivates mainMenu.
bool MainMenuScriptHandler::nativeAdRoom() const {
    if (!isActive(mainMenu)) return false;
    for (const Ref<SceneObject>* over : {&settingsDialoug, &Consent, &clearDataConfirm, &loadingImage})
        if (isActive(*over)) return false;
    if (challengeOffer && challengeOffer->isOpen()) return false;
    return !(dailyReward && dailyReward->isOpen());
}

// Runs after every frame and compares what is on screen with nativeShown_, so panels can open and
// close without telling the ad code. A panel opening removes the ad, and its closing asks for a
// new one.
void MainMenuScriptHandler::keepNativeAd() {
    if (!nativeAdRoom()) return hideNative();
    // Asked for once each time the panel shows bare, and only once consent is given (the ads
    // manager checks it too): before that there is nothing to ask.
    if (nativeShown_ || world().store().readInt(SavedKeys::Consent, 0) != 1) return;
    // Set before the request, so the following frames do not ask again whether or not an ad
    // arrives.
    nativeShown_ = true;
    ShowNative();
}

void MainMenuScriptHandler::hideNative() {
    // Called on every frame without room for the ad, so the flag limits DestroyNative to one call
    // per showing.
    if (!nativeShown_) return;
    nativeShown_ = false;
    if (AdsManager* ads = AdsManager::adsManager.get()) ads->DestroyNative();
}

void MainMenuScriptHandler::onFrame() {
    if (world().input().keyDown(Key::Escape)) BackKey();
}

// The ad check comes first because the early return below is taken on every frame with no loading
// bar to move.
void MainMenuScriptHandler::onAfterFrame() {
    keepNativeAd();
    if (!isLoading || !LoadingBar) return;
    // The bar advances by a fixed step per frame, independent of loadingDelayTime, which alone
    // decides when showLoadingImage hides the screen.
    LoadingBar->setFillAmount(LoadingBar->fillAmount() + kLoadingStep);
    if (LoadingBar->fillAmount() == 1.f) isLoading = false;
}

// Call this after anything that may change the balance. Without a wallet the labels keep their
// text.
void MainMenuScriptHandler::updateCoins() {
    StoreScriptHandler* wallet = StoreScriptHandler::storeScript.get();
    if (!wallet) return;
    for (const auto& label : UserCoins)
        if (label) label->text = std::to_string(wallet->getTotalEarnedCoins());
    // The store's Buy shows whether the new balance covers the runner on show.
    if (SelectionStoreHandler* runners = store.get()) runners->showAffordable();
}

void MainMenuScriptHandler::ShowConsent() {
    // A saved 0 means no answer yet, and any other value ends the asking. consentPutOff covers a
    // "not now", which is never written to the store.
    if (world().store().readInt(SavedKeys::Consent, 0) != 0 || consentPutOff) return;
    setActive(Consent, true);
    const AdsManager* ads = AdsManager::adsManager.get();
    const int k = ads ? ads->Consent : 0;
    // The sign is tested before the cast, since a negative k would become a huge index. A number
    // outside the list leaves the picture as it was.
    if (ConsentImage && k >= 0 && std::size_t(k) < ConsentSprites.size()) ConsentImage->picture = ConsentSprites[std::size_t(k)];
}

// The answer is saved before applyConsent, so the ads manager can find it in the store.
void MainMenuScriptHandler::IAgree() {
    setActive(Consent, false);
    SavedKeys::writeInt(world(), SavedKeys::Consent, 1);
    if (AdsManager* ads = AdsManager::adsManager.get()) ads->applyConsent();
}

// Only consentPutOff records this choice; the saved consent stays 0, so keepNativeAd still asks
// for no ad.
void MainMenuScriptHandler::NotNow() {
    setActive(Consent, false);
    consentPutOff = true;
    if (AdsManager* ads = AdsManager::adsManager.get()) ads->applyConsent();
}

// Reading the policy is not an answer: nothing is saved and consentPutOff is untouched, so the
// next ShowConsent can open the question again.
void MainMenuScriptHandler::OpenPrivacyLink() {
    setActive(Consent, false);
    if (AdsManager* ads = AdsManager::adsManager.get()) ads->ShowPrivacyLink();
}

// Hides the locks of the open levels and never puts one back. The saved value is the highest open
// index, not a count: with 2 saved and ten buttons, the locks at 0, 1 and 2 go and seven remain.
void MainMenuScriptHandler::initLevelSelection() {
    // A saved value beyond the buttons unlocks them all, and no more.
    totalLevelsUnlocked_ = SavedKeys::readUnlockedLevel(world(), Levels.size());
    for (std::size_t i = 0; i < Levels.size() && i <= std::size_t(totalLevelsUnlocked_); ++i)
        if (Levels[i] && Levels[i]->child(0)) Levels[i]->child(0)->setActive(false);
}

void MainMenuScriptHandler::selectLevel(int temp) {
    if (temp < 0 || std::size_t(temp) >= Levels.size() || !Levels[std::size_t(temp)]) return;
    SceneObject* lock = Levels[std::size_t(temp)]->child(0);
    // Either test refuses the level: a lock still showing, or an index above the saved progress.
    // With 2 unlocked, index 3 is refused and the notice says "Win level 3 to open it".
    if ((lock && lock->activeSelf()) || temp > highestOpenLevel()) {
        // The buttons count from 1, so the level before index `temp` reads as `temp`.
        world().notices().show(lockedNotice(temp));
        return;
    }
    setActive(loadingImage, true);
    // Saved before the load, so the next scene starts with the level and runner already in the
    // store.
    saveRaceChoice(temp);
    world().scenes().load(2);
}

// Reads the store afresh rather than totalLevelsUnlocked_, which is only set when level selection
// opens. With ten buttons, a saved -4 gives 0 and a saved 12 gives 9. With no buttons there is no
// upper limit.
int MainMenuScriptHandler::highestOpenLevel() const {
    const int unlocked = std::max(world().store().readInt(SavedKeys::TotalLevelsUnlocked, 0), 0);
    return Levels.empty() ? unlocked : std::min(unlocked, int(Levels.size()) - 1);
}

void MainMenuScriptHandler::saveRaceChoice(int level) {
    const int open = highestOpenLevel();
    // An index outside the open levels, negative ones included, falls back to the highest open
    // level: with 3 open, both -1 and 7 save 3, while 2 saves 2.
    SavedKeys::writeInt(world(), SavedKeys::SelectedLevel, level >= 0 && level <= open ? level : open);
    if (SelectionStoreHandler* runners = store.get()) {
        const int runner = runners->raceRunner();
        SavedKeys::writeInt(world(), SavedKeys::currentSelectedPlayer, runner);
        // The runner is kept in two places, the store and this static, and both must change
        // together.
        GameConstant::playerIndex = runner;
    }
}

void MainMenuScriptHandler::interstitial() {
    if (AdsManager* ads = AdsManager::adsManager.get()) ads->ShowAdMob();
}

// Sets both flags along with the panels; they must agree, since BackKey trusts the flags and not
// the panels.
void MainMenuScriptHandler::showSelectionScene() {
    inLevelSelection_ = false;
    inSelectionScene_ = true;
    world().vibration().vibrate(kVibrateMs);
    setActive(selectionScene, true);
    setActive(mainMenu, false);
    setActive(levelSelection, false);
    interstitial();
}

void MainMenuScriptHandler::showLevelSelection() {
    inLevelSelection_ = true;
    inSelectionScene_ = false;
    // Locks are refreshed before the panel shows, so a level won since the last visit appears
    // open.
    initLevelSelection();
    setActive(mainMenu, false);
    setActive(levelSelection, true);
    setActive(selectionScene, false);
    interstitial();
}

void MainMenuScriptHandler::backFromLevelSelection() {
    interstitial();
    // One call goes back one screen: levels to runners, or runners to the main menu. On the main
    // menu itself neither branch runs and no panel changes.
    if (inLevelSelection_) {
        inLevelSelection_ = false;
        showSelectionScene();
    } else if (inSelectionScene_) {
        inSelectionScene_ = false;
        setActive(selectionScene, false);
        setActive(mainMenu, true);
    }
}

void MainMenuScriptHandler::settingsDialougStatus(bool temp) {
    setActive(settingsDialoug, temp);
    // Only opening the settings asks for an ad; closing them does not.
    if (temp) interstitial();
}

void MainMenuScriptHandler::showSound() {
    if (soundButton) soundButton->picture = soundState_ ? soundOn : SoundOff;
}

void MainMenuScriptHandler::SoundToggle() {
    soundState_ = !soundState_;
    showSound();
    world().system<AudioMixer>().setVolume(soundState_ ? 1.f : 0.f);
    // Writes 1 or 0, which onFirstFrame reads back as on or off at the next start of the menu.
    world().store().writeFloat(SavedKeys::Vol, soundState_ ? 1.f : 0.f);
}

void MainMenuScriptHandler::SettingToggle() {
    // The animator receives the value from before the flip, so successive calls send alternating
    // values.
    if (settingAnim) settingAnim->setBool("isON", settingState_);
    settingState_ = !settingState_;
}

void MainMenuScriptHandler::PlayButtonClickSound() {
    if (SoundManager* sound = SoundManager::_SoundManager.get()) sound->playButtonClickSound();
}

void MainMenuScriptHandler::OpenMoreapps() {
    if (AdsManager* ads = AdsManager::adsManager.get()) ads->OpenMoreAppsLink();
}

void MainMenuScriptHandler::rateUsApp() {
    if (AdsManager* ads = AdsManager::adsManager.get()) ads->rateUsApp();
}

void MainMenuScriptHandler::ShowNative() {
    if (AdsManager* ads = AdsManager::adsManager.get()) ads->ShowNativeAd();
}

void MainMenuScriptHandler::ShowRewardedVideo() {
    if (AdsManager* ads = AdsManager::adsManager.get()) ads->ShowRewardedVideo();
}

void MainMenuScriptHandler::HandleOnRewardedVideoCompleted() {
    if (StoreScriptHandler* wallet = StoreScriptHandler::storeScript.get()) {
        const int before = wallet->getTotalEarnedCoins();
        // The notice uses the difference in balance, not coinstoadd: a video worth 50 with room
        // for only 20 shows "+20 coins".
        const int after = wallet->creditCoins(coinstoadd);
        // What really arrived: a full balance takes less, a store that cannot save nothing.
        if (after > before) world().notices().show(coinsNotice(after - before));
    }
    updateCoins();
}

std::string MainMenuScriptHandler::lockedNotice(int levelBefore) {
    std::string text = "Win level ";
    text += std::to_string(levelBefore);
    text += " to open it";
    return text;
}

std::string MainMenuScriptHandler::coinsNotice(int coins) {
    std::string text = "+";
    text += std::to_string(coins);
    text += " coins";
    return text;
}

void MainMenuScriptHandler::OnClaimPrizeDailyRewards(int day) {
    // Days count from 1 while the rewards list counts from 0, so day 7 reads entry 6. Day 0 or a
    // day past kDays pays nothing.
    if (!dailyReward || day < 1 || day > DailyRewardCalendar::kDays) return;
    const DailyReward& prize = dailyReward->calendar().rewards()[std::size_t(day - 1)];
    Log::info(prize.unit);
    Log::info(std::to_string(prize.amount));
    // The record and the coins land together or not at all; in the panel's claim this joins
    // the claim's transaction, and the flush waits for its commit.
    KeyValueStore& saved = world().store();
    const bool recorded = saved.transaction([&] {
        // MyReward adds up the amounts of all prizes whatever their unit; only "Coins" prizes also
        // reach the wallet. Returning false here gives up the claim before any coin is paid.
        if (!SavedKeys::writeInt(world(), SavedKeys::MyReward,
                                 StoreScriptHandler::saturatedSum(saved.readInt(SavedKeys::MyReward, 0), prize.amount)))
            return false;
        // A prize in coins is paid into the balance too; a write that fails in it takes the
        // whole claim back.
        if (StoreScriptHandler* wallet = StoreScriptHandler::storeScript.get(); wallet && prize.unit == "Coins")
            wallet->creditCoins(prize.amount);
        return true;
    });
    if (recorded) saved.flush();
    // Runs even after a failed claim, so the labels show the balance as it really stands.
    updateCoins();
}

void MainMenuScriptHandler::AskClearData() { setActive(clearDataConfirm, true); }

void MainMenuScriptHandler::CancelClearData() { setActive(clearDataConfirm, false); }

void MainMenuScriptHandler::ClearData() {
    // The store is emptied first, so applyConsent and the reloaded menu both start from missing
    // values and their defaults.
    world().store().clearAll();
    // A start from nothing: the consent is asked again, and no ad is personalised meanwhile.
    consentPutOff = false;
    if (AdsManager* ads = AdsManager::adsManager.get()) ads->applyConsent();
    setActive(clearDataConfirm, false);
    world().scenes().load(kMenuScene);
}

// Each press closes one thing, and the order of the tests decides which: panels that can lie over
// others come first, and changing screens comes last.
void MainMenuScriptHandler::BackKey() {
    if (challengeOffer && challengeOffer->isOpen()) return challengeOffer->NotNow();
    if (isActive(clearDataConfirm)) return CancelClearData();
    if (isActive(settingsDialoug)) return settingsDialougStatus(false);
    if (dailyReward && dailyReward->isOpen()) return dailyReward->Close();
    if (store && store->notEnoughCoinsShown()) return store->OkButton();
    if (isActive(Consent)) {
        setActive(Consent, false);  // not answered: asked again next time
        return;
    }
    // While the runner store is loading, the press is swallowed so that the screen does not change
    // under it.
    if (store && store->loading()) return;
    // Taken before going back, because backFromLevelSelection clears the flags. Read afterwards, a
    // press that only left runner selection would also count as the first press towards leaving
    // the game.
    const bool onMainMenu = !inLevelSelection_ && !inSelectionScene_;
    backFromLevelSelection();
    if (onMainMenu) backOnMainMenu();
}

void MainMenuScriptHandler::backOnMainMenu() {
    const std::int64_t now = world().clock().unscaledNow();
    // A negative lastBackUnits_ means no earlier press. A second press up to and including
    // kLeaveSeconds after the first leaves; a later one counts as a new first press and shows the
    // notice again. Unscaled time keeps the window the same length at any time scale.
    if (lastBackUnits_ >= 0 && now - lastBackUnits_ <= Clock::toUnits(kLeaveSeconds)) {
        world().lifecycle().requestLeave();
        return;
    }
    lastBackUnits_ = now;
    world().notices().show(kLeaveNotice);
}

void MainMenuScriptHandler::showTimedMode() {
    if (store && store->loading()) return;
    world().vibration().vibrate(kVibrateMs);
    world().scenes().load(kTimedModeMenu);
}

// A sequence that pauses at co_await while frames go on. Setting isLoading lets onAfterFrame fill
// the bar during the wait.
Sequence MainMenuScriptHandler::showLoadingImage() {
    setActive(loadingImage, true);
    isLoading = true;
    if (LoadingBar) LoadingBar->setFillAmount(0.f);
    co_await waitSeconds(loadingDelayTime);
    setActive(loadingImage, false);
    // inSelectionScene_ is read after the wait, so a screen change made meanwhile is respected.
    if (inSelectionScene_) setActive(selectionScene, true);
    // A one-time mark: it is reset to 0 once seen, and nothing is written when it was not set.
    if (world().store().readInt(SavedKeys::ComingFromGP, 0) == 1) SavedKeys::writeInt(world(), SavedKeys::ComingFromGP, 0);
    updateCoins();
}

} // namespace ts
