#include "ads/AdsTestPanel.hpp"

#include "ads/AdsManager.hpp"
#include "core/SavedKeys.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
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
    AdsManager::onRewardedAdShown.subscribe(AdsManager::rewardedAdShown::of(*this, &AdsTestPanel::OnRewarded));
    showRewards();
}

void AdsTestPanel::onDisable() {
    AdsManager::onRewardedAdShown.unsubscribe(AdsManager::rewardedAdShown::of(*this, &AdsTestPanel::OnRewarded));
}

AdsManager* AdsTestPanel::manager() const {
    AdsManager* m = AdsManager::adsManager.get();
    if (!m) Log::warning("ads panel: no ads manager in this run");
    return m;
}

void AdsTestPanel::ShowInterstitial() {
    if (AdsManager* m = manager()) m->ShowAdMob();
}
void AdsTestPanel::ShowVideo() {
    if (AdsManager* m = manager()) m->ShowPlumoAd();
}
void AdsTestPanel::ShowRewarded() {
    if (AdsManager* m = manager()) m->ShowRewardedVideo();
}
void AdsTestPanel::ShowNative() {
    if (AdsManager* m = manager()) m->ShowNativeAd();
}
void AdsTestPanel::RemoveNative() {
    if (AdsManager* m = manager()) m->DestroyNative();
}
void AdsTestPanel::ShowPluginInterstitial() {
    if (AdsManager* m = manager()) m->ShowAdmobInterstitial();
}
void AdsTestPanel::ShowBanner() {
    if (AdsManager* m = manager()) m->RequestBannerad();
}
void AdsTestPanel::OpenMoreApps() {
    if (AdsManager* m = manager()) m->OpenMoreAppsLink();
}
void AdsTestPanel::RateUs() {
    if (AdsManager* m = manager()) m->rateUsApp();
}
void AdsTestPanel::OpenPrivacy() {
    if (AdsManager* m = manager()) m->ShowPrivacyLink();
}

void AdsTestPanel::AgreeConsent() {
    world().store().writeInt(SavedKeys::Consent, 1);
    Log::info("ads panel: consent given");
}

void AdsTestPanel::OnRewarded() {
    ++rewards;
    showRewards();
}

void AdsTestPanel::showRewards() {
    if (rewardText) rewardText->text = "Rewards: " + std::to_string(rewards);
}

} // namespace ts
