/*
 * Connects the buttons of a test scene to the kept ads manager and displays a count of rewards. A
 * press goes through forward, which looks the manager up and calls one of its methods. Rewards
 * come back another way: the manager raises onRewardedAdShown and OnRewarded, subscribed while the
 * panel is enabled, counts it.
 */
#include "ads/AdsTestPanel.hpp"

#include "ads/AdsManager.hpp"
#include "core/SavedKeys.hpp"
#include "engine/core/Log.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"

namespace ts {

void AdsTestPanel::describe(Schema<AdsTestPanel>& s) {
    s.field("rewardText", &AdsTestPanel::rewardText)
        .op("ShowInterstitial", &AdsTestPanel::ShowInterstitial)
        .op("ShowVideo", &AdsTestPanel::ShowVideo)
        .op("ShowRewarded", &AdsTestPanel::ShowRewarded)
        .op("ShowNative", &AdsTestPanel::ShowNative)
        .op("RemoveNative", &AdsTestPanel::RemoveNative)
        .op("ShowPluginInterstitial", &AdsTestPanel::ShowPluginInterstitial)
        .op("ShowBanner", &AdsTestPanel::ShowBanner)
        .op("OpenMoreApps", &AdsTestPanel::OpenMoreApps)
        .op("RateUs", &AdsTestPanel::RateUs)
        .op("OpenPrivacy", &AdsTestPanel::OpenPrivacy)
        .op("AgreeConsent", &AdsTestPanel::AgreeConsent)
        .op("OnRewarded", &AdsTestPanel::OnRewarded);
}

void AdsTestPanel::onEnable() {
    // onDisable builds its handler from the same object and method to take this one off again, so
    // the two lines must change together.
    AdsManager::onRewardedAdShown->subscribe(AdsManager::rewardedAdShown::of(*this, &AdsTestPanel::OnRewarded));
    showRewards();
}

void AdsTestPanel::onDisable() {
    AdsManager::onRewardedAdShown->unsubscribe(AdsManager::rewardedAdShown::of(*this, &AdsTestPanel::OnRewarded));
}

// Looks the manager up at each press and holds no pointer to it, so a run without one gives a
// warning and not a crash.
void AdsTestPanel::forward(void (AdsManager::*operation)()) {
    if (AdsManager* m = AdsManager::adsManager.get())
        (m->*operation)();
    else
        Log::warning("ads panel: no ads manager in this run");
}

// May bring up a video: ShowAdMob falls back to one when no interstitial is loaded.
void AdsTestPanel::ShowInterstitial() { forward(&AdsManager::ShowAdMob); }
void AdsTestPanel::ShowVideo() { forward(&AdsManager::ShowPlumoAd); }
void AdsTestPanel::ShowRewarded() { forward(&AdsManager::ShowRewardedVideo); }
void AdsTestPanel::ShowNative() { forward(&AdsManager::ShowNativeAd); }
void AdsTestPanel::RemoveNative() { forward(&AdsManager::DestroyNative); }
void AdsTestPanel::ShowPluginInterstitial() { forward(&AdsManager::ShowAdmobInterstitial); }
void AdsTestPanel::ShowBanner() { forward(&AdsManager::RequestBannerad); }
void AdsTestPanel::OpenMoreApps() { forward(&AdsManager::OpenMoreAppsLink); }
void AdsTestPanel::RateUs() { forward(&AdsManager::rateUsApp); }
void AdsTestPanel::OpenPrivacy() { forward(&AdsManager::ShowPrivacyLink); }

void AdsTestPanel::AgreeConsent() {
    // Saved before the forward, because applyConsent reads the key back from the store. Writing it
    // here also keeps the answer when there is no manager to tell.
    world().store().writeInt(SavedKeys::Consent, 1);
    forward(&AdsManager::applyConsent);  // the next requests may be personalised
    Log::info("ads panel: consent given");
}

// The count belongs to this panel: it starts at 0 with each new one and misses rewards raised
// while the panel is disabled.
void AdsTestPanel::OnRewarded() {
    ++rewards;
    showRewards();
}

void AdsTestPanel::showRewards() {
    // The label is optional; without one the count still goes up.
    if (rewardText) rewardText->text = "Rewards: " + std::to_string(rewards);
}

} // namespace ts
