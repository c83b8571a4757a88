/*
 * Requests and shows ads through the world's AdServices and stops game time while one fills the
 * screen. onCreate keeps one instance and settles the cap, consent, identifiers and links;
 * onFirstFrame then initialises the services and makes the first requests with those values. The
 * calls that show a full-screen ad go on to holdTimeForAd, which starts WaitForAd if an ad really
 * came up. Results arrive later through callbacks that hold a Ref to the manager and test it
 * first, since the manager may be gone by then.
 */
#include "ads/AdsManager.hpp"

#include "ads/SimulatedAds.hpp"
#include "core/SavedKeys.hpp"
#include "engine/core/Log.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/AdServices.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "engine/services/Links.hpp"

#include <algorithm>
#include <array>
#include <exception>

namespace ts {
namespace {

// The five publisher profiles: settings of the build.
struct Profile {
    const char* developer;  // the store's developer account name
    bool english;           // the developer page asks for English
    const char* privacy;
};
constexpr std::array<Profile, 5> kProfiles{{
    {"Tolvane Games", true, "https://tolvane.example.com/privacy-policy"},
    {"Quarrow Studio", false, "https://quarrow.example.com/privacy"},
    {"Meddick Apps", false, "https://docs.example.com/document/d/meddick-privacy-policy"},
    {"Ostrevan Play", false, "https://ostrevan.example.com/privacy.html"},
    {"Pallisyn Labs", false, "https://pallisyn.example.com/privacy-policy"},
}};
constexpr const char* kDeveloperPagePrefix = "https://play.google.com/store/apps/developer?id=";

} // namespace

void AdsManager::describe(Schema<AdsManager>& s) {
    s.field("Consent", &AdsManager::Consent)
        .field("MoreAppsLink", &AdsManager::MoreAppsLink)
        .field("RateusLink", &AdsManager::RateusLink)
        .field("PrivacyLink", &AdsManager::PrivacyLink)
        .field("appId", &AdsManager::appId)
        .field("AdMobIDInit", &AdsManager::AdMobIDInit)
        .field("AdmobBannerid", &AdsManager::AdmobBannerid)
        .field("nativeid", &AdsManager::nativeid)
        .field("plumoAdID", &AdsManager::plumoAdID)
        .field("leadboltKey", &AdsManager::leadboltKey)
        .field("myPlacementId", &AdsManager::myPlacementId)
        .field("NativeAdPosition", &AdsManager::NativeAdPosition)
        .field("adPosition", &AdsManager::adPosition)
        .field("NativeAdinteger", &AdsManager::NativeAdinteger)
        .field("EnableTestAds", &AdsManager::EnableTestAds)
        .field("AndroidLink", &AdsManager::AndroidLink)
        .field("frequencyCap", &AdsManager::frequencyCap)
        .op("RequestInterstitial", &AdsManager::RequestInterstitial)
        .op("InitializeNative", &AdsManager::InitializeNative)
        .op("RequestBannerad", &AdsManager::RequestBannerad)
        .op("ShowAdMob", &AdsManager::ShowAdMob)
        .op("ShowPlumoAd", &AdsManager::ShowPlumoAd)
        .op("ShowFaceBookAds", &AdsManager::ShowFaceBookAds)
        .op("ShowRewardedVideo", &AdsManager::ShowRewardedVideo)
        .op("ShowNativeAd", &AdsManager::ShowNativeAd)
        .op("DestroyNative", &AdsManager::DestroyNative)
        .op("ShowAdmobInterstitial", &AdsManager::ShowAdmobInterstitial)
        .op("OpenMoreAppsLink", &AdsManager::OpenMoreAppsLink)
        .op("rateUsApp", &AdsManager::rateUsApp)
        .op("ShowPrivacyLink", &AdsManager::ShowPrivacyLink);
}

void AdsManager::validate(Validation& v) const {
    // The main menu picks its consent picture with this index.
    if (Consent < 0 || Consent >= int(kProfiles.size())) v.error("Consent", "must be a profile index from 0 to 4");
    if (myPlacementId.empty()) v.error("myPlacementId", "a rewarded video needs a placement");
    // Written as a negated range so that NaN, for which both comparisons are false, is reported as
    // well.
    if (!(frequencyCap >= 0.f && frequencyCap <= 600.f)) v.error("frequencyCap", "must be seconds from 0 to 600");
}

void AdsManager::onCreate() {
    if (adsManager) {
        // A later copy leaves with its own object and changes nothing of the kept one.
        if (adsManager.get() != this) world().destroy(object());
        return;
    }
    adsManager = this;
    world().keepAcrossLoads(object());
    // Before the first frame's loads, so that none of them runs under another cap. A real
    // network keeps its own cap.
    if (auto* simulation = dynamic_cast<SimulatedAds*>(world().system<AdServices>().network()))
        simulation->useContentCap(frequencyCap);
    applyConsent();
    // The test identifiers must be in place before onFirstFrame, which passes these fields to the
    // services.
    if (EnableTestAds) {
        appId = AdSdk::kTestAppId;
        AdMobIDInit = AdSdk::kTestInterstitialId;
        nativeid = AdSdk::kTestNativeId;
        AdmobBannerid = AdSdk::kTestBannerId;
    }
    SelectProfile();
}

// An AndroidLink outside the table leaves MoreAppsLink, PrivacyLink and Consent as configured;
// RateusLink is rebuilt either way, because it depends on the app's identifier and not on the
// profile.
void AdsManager::SelectProfile() {
    const int profile = int(AndroidLink);
    if (profile >= 0 && profile < int(kProfiles.size())) {
        const Profile& p = kProfiles[std::size_t(profile)];
        MoreAppsLink = std::string(kDeveloperPagePrefix) + Links::queryValue(p.developer) + (p.english ? "&hl=en" : "");
        PrivacyLink = p.privacy;
        // This field is the index of the profile. The player's answer is a separate value, kept in
        // the store under SavedKeys::Consent.
        Consent = profile;
    }
    // The identifier may come from the command line: encoded, it stays one query value.
    RateusLink = std::string(kStorePagePrefix) + Links::queryValue(world().app().id());
}

void AdsManager::onFirstFrame() {
    AdServices& services = world().system<AdServices>();
    // Both services are initialised before RequestInterstitial asks for the first ad.
    services.video().initialize(plumoAdID, EnableTestAds);
    services.sdk().initialize(appId);
    RequestInterstitial();
    const int anchor = int(NativeAdPosition);
    // Any other anchor value leaves NativeAdinteger as configured.
    if (anchor >= 0 && anchor <= 9) NativeAdinteger = anchor;
    Log::infof("Native Ad position is: ", NativeAdinteger);
    InitializeNative();
}

// Replaces the current interstitial with a new one and starts its load. Called at the first frame,
// after each interstitial shown by ShowAdMob, and by the retry.
void AdsManager::RequestInterstitial() {
    interstitial = world().system<AdServices>().sdk().createInterstitial(AdMobIDInit);
    // Heard so that a failed load is asked for again (later and later); a replaced ad's
    // outcome no longer counts.
    interstitial->setLoadListener([self = Ref<AdsManager>(this), ad = interstitial.get()](bool loaded) {
        if (!self || self->interstitial.get() != ad) return;
        if (loaded) {
            self->failures_ = 0;
            return;
        }
        // The count goes up before the delay is worked out, so the first failure waits
        // retryDelay(1), which is 5 s.
        const double delay = retryDelay(++self->failures_);
        Log::infof("ads: the interstitial did not load; asking again in ", delay, " s");
        if (self->activeAndEnabled()) {
            // Ends a retry still waiting from an earlier failure, so that no two of them ask for
            // ads side by side.
            self->stopSequence(self->retry_);
            self->retry_ = self->startSequence(self->RetryInterstitial(delay));
        }
    });
    // Comes last, so the listener is already in place whenever the outcome arrives.
    interstitial->load();
}

// Doubles the first wait once for each failure after the first: 1 failure gives 5 s, 4 give 40 and
// 6 give 160. With 7 the loop reaches 320 and min brings it down to 300. The loop stops as soon as
// the limit is reached, so a long run of failures neither overflows nor costs time.
double AdsManager::retryDelay(int failures) {
    double delay = kRetryFirst;
    for (int i = 1; i < failures && delay < kRetryMost; ++i) delay *= 2.0;
    return std::min(delay, kRetryMost);
}

Sequence AdsManager::RetryInterstitial(double delay) {
    // Unscaled, so the wait also runs on while the game's time is held at 0.
    co_await waitUnscaledSeconds(delay);
    // Another request may have loaded during the wait; asking again would throw away an ad that is
    // ready to show.
    if (!interstitial || !interstitial->isLoaded()) RequestInterstitial();
}

void AdsManager::InitializeNative() {
    NativeBannerPlugin::Properties properties;
    // A borrowed pointer to the world's plugin. It is null until this has run, which is why the
    // native calls below test it.
    ad = &world().system<AdServices>().native();
    ad->setNativeBannerListener([self = Ref<AdsManager>(this)](const std::string& name, const std::string& msg) {
        if (self) self->onNativeBannerEvent(name, msg);
    });
    ad->initialize(properties);
    Log::info("NativeCalled");
}

void AdsManager::RequestBannerad() {
    bannerView = world().system<AdServices>().sdk().createBanner(AdmobBannerid, adPosition);
    bannerView->load();
}

// Shows the loaded interstitial and asks at once for the next, which can load while this one is
// being watched. holdTimeForAd has to follow show, because it checks whether an ad is on screen.
// With nothing loaded, a video is tried instead.
void AdsManager::ShowAdMob() {
    if (interstitial && interstitial->isLoaded()) {
        interstitial->show();
        holdTimeForAd();
        RequestInterstitial();
        return;
    }
    ShowPlumoAd();
}

void AdsManager::ShowPlumoAd() { ShowPlumo(""); }

void AdsManager::ShowPlumo(const std::string& zone) {
    VideoAdService& video = world().system<AdServices>().video();
    // An empty zone is passed on as no placement at all, not as a placement with an empty name.
    const std::optional<std::string> placement = zone.empty() ? std::nullopt : std::optional<std::string>(zone);
    VideoAdService::ShowOptions options;
    options.resultCallback = [self = Ref<AdsManager>(this)](ShowResult result) {
        if (self) self->AdCallbackhandler(result);
    };
    // With no video ready the call ends quietly: nothing is shown, time is not held and the
    // callback is dropped unused.
    if (!video.isReady(placement)) return;
    video.show(placement, std::move(options));
    holdTimeForAd();
}

// Logs the result and nothing more. onRewardedAdShown is raised in OnPlumoAdsDidFinish, so videos
// shown through ShowPlumo do not count as rewarded.
void AdsManager::AdCallbackhandler(ShowResult result) {
    switch (result) {
    case ShowResult::Failed: Log::info("I swear this has never happened to me before"); break;
    case ShowResult::Skipped: Log::info("Ad skipped. Son, I am dissapointed in you"); break;
    case ShowResult::Finished: Log::info("Ad Finished. Rewarding player..."); break;
    }
}

// Does nothing if no full-screen ad came up, if a wait is already running or if this component is
// not active. A second wait would be harmful: it would save the time scale of 0 set by the first
// as the one to give back, and the game would stay frozen.
void AdsManager::holdTimeForAd() {
    if (!world().system<AdServices>().showingFullScreen() || sequenceRunning(waiting_) || !activeAndEnabled()) return;
    waiting_ = startSequence(WaitForAd());
}

// Does the closing steps of WaitForAd in its place, as a stopped sequence does not reach them.
// Without the holding_ test, a disable outside an ad would overwrite the current time scale with
// an old heldScale_.
void AdsManager::onDisable() {
    if (!holding_) return;
    stopSequence(waiting_);
    holding_ = false;
    world().setTimeScale(heldScale_);
}

Sequence AdsManager::WaitForAd() {
    // Must be read before the scale is set to 0 below. Whatever scale was in force comes back, so
    // a game already at 0 stays at 0.
    heldScale_ = world().timeScale();
    holding_ = true;
    world().setTimeScale(0.f);
    co_await waitFrame();
    // Real time is needed here: game time stands still at scale 0, so a limit measured in it would
    // not be reached.
    const double giveUpAt = world().clock().unscaledTime() + kAdWaitLimit;
    AdServices& services = world().system<AdServices>();
    while (services.showingFullScreen()) {
        if (world().clock().unscaledTime() >= giveUpAt) {
            Log::warningf("ads: the ad on screen did not end within ", kAdWaitLimit, " s; the game goes on");
            break;
        }
        co_await waitFrame();
    }
    // From here on onDisable has nothing to give back, so the scale is not restored a second time.
    holding_ = false;
    world().setTimeScale(heldScale_);
}

void AdsManager::OnPlumoAdsDidFinish(ShowResult showResult) {
    switch (showResult) {
    case ShowResult::Failed: Log::info("Rewarded Ad Failed"); break;
    case ShowResult::Skipped: Log::info("Rewarded Ad Skipped"); break;
    case ShowResult::Finished:
        Log::info("Rewarded Ad Completed");
        // The reward depends on Finished alone; a skipped or failed video is logged and raises
        // nothing.
        onRewardedAdShown->raise();
        break;
    }
}

// Unlike ShowPlumo this does not ask isReady first; holdTimeForAd finds out afterwards whether a
// video is on screen.
void AdsManager::ShowRewardedVideo() {
    VideoAdService::ShowOptions options;
    options.resultCallback = [self = Ref<AdsManager>(this)](ShowResult result) {
        if (self) self->OnPlumoAdsDidFinish(result);
    };
    world().system<AdServices>().video().show(myPlacementId, std::move(options));
    holdTimeForAd();
}

void AdsManager::ShowNativeAd() {
    // Only a saved 1 lets a native ad show. A key that was never written reads as 0, the same as
    // no consent.
    if (world().store().readInt(SavedKeys::Consent, 0) != 1) return;
    try {
        if (ad) ad->showNativeBanner(nativeid, 150, 190, 30, 200, kNativeBannerName);
    } catch (const std::exception&) {
        // Not the player's concern: no native ad this time.
    }
}

void AdsManager::DestroyNative() {
    // Removes by the same name that ShowNativeAd shows under, so the two must keep using one
    // constant.
    if (ad) ad->removeNativeBanner(kNativeBannerName);
}

void AdsManager::ShowAdmobInterstitial() {
    if (!ad) return;
    ad->showInterstitial();
    holdTimeForAd();
}

void AdsManager::onInterstitialEvent(const std::string& eventName, const std::string& msg) {
    Log::infof("handler onAdmobEvent---", eventName, "   ", msg);
    if (eventName == NativeBannerPlugin::kAdLoaded) ShowAdmobInterstitial();
}

void AdsManager::onNativeBannerEvent(const std::string& eventName, const std::string& msg) {
    Log::infof("handler onAdmobNativeBannerEvent---", eventName, "   ", msg);
}

void AdsManager::OpenMoreAppsLink() { world().links().open(MoreAppsLink); }

void AdsManager::rateUsApp() { world().links().open(RateusLink); }

void AdsManager::ShowPrivacyLink() {
    // Consent counts only when the policy was really put in front of the user.
    if (world().links().open(PrivacyLink)) world().store().writeInt(SavedKeys::Consent, 1);
    applyConsent();
}

// Reads the store at each call and keeps no copy, so a caller has to write the key first and call
// this afterwards.
void AdsManager::applyConsent() {
    world().system<AdServices>().setPersonalised(world().store().readInt(SavedKeys::Consent, 0) == 1);
}

} // namespace ts
