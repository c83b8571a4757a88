// AdsManager: requests and shows the game's interstitial, video, rewarded and native ads, with
// one rule of fallback (a loaded interstitial, else a ready video, else nothing), raises
// onRewardedAdShown after a rewarded video watched to the end, and carries the publisher
// profile and the outbound links.
//
// The first instance of the run registers in adsManager and survives scene loads; a later
// copy destroys its own object in onCreate and does nothing more. The three ad back-ends are
// the world's AdServices. While a full-screen ad is on screen, WaitForAd holds the game's time
// (at most kAdWaitLimit seconds of real time, so a lost result cannot freeze the game).
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/WorldLocal.hpp"
#include "engine/core/WorldRef.hpp"
#include "engine/services/AdSdk.hpp"
#include "engine/services/NativeBannerPlugin.hpp"
#include "engine/services/VideoAdService.hpp"

#include <memory>
#include <string>

namespace ts {

class Validation;
template <class T> class Schema;

class AdsManager : public Component {
public:
    enum class Accountlinks { Tolvane = 0, Quarrow = 1, Meddick = 2, Ostrevan = 3, Pallisyn = 4 };
    using rewardedAdShown = Event::Handler;
    using ShowResult = VideoAdService::ShowResult;

    int Consent = 0;
    std::string MoreAppsLink;
    std::string RateusLink;
    std::string PrivacyLink;
    std::string appId;
    std::string AdMobIDInit;
    std::string AdmobBannerid;
    std::string nativeid;
    std::shared_ptr<AdSdk::Interstitial> interstitial;
    std::shared_ptr<AdSdk::Banner> bannerView;
    std::string plumoAdID;
    std::string leadboltKey;
    static inline WorldRef<AdsManager> adsManager;
    static inline WorldLocal<Event> onRewardedAdShown;
    std::string myPlacementId = "rewardedVideo";
    NativeBannerPlugin::Anchor NativeAdPosition = NativeBannerPlugin::Anchor::Absolute;
    AdSdk::BannerPosition adPosition = AdSdk::BannerPosition::Bottom;
    NativeBannerPlugin* ad = nullptr;
    int NativeAdinteger = 0;
    bool EnableTestAds = false;
    Accountlinks AndroidLink = Accountlinks::Tolvane;
    // The network's frequency cap for this build: seconds after a full-screen ad the player
    // did not ask for in which no other fills, 0 to 600 (0: none). Handed to the ad services
    // on creation; --ads cap=S overrides it.
    float frequencyCap = 30.f;

    // The build's link settings.
    static constexpr const char* kStorePagePrefix = "https://play.google.com/store/apps/details?id=";
    static constexpr const char* kNativeBannerName = "defaultNativeBanner";
    static constexpr double kAdWaitLimit = 120.0;
    // A failed interstitial is asked for again after 5 s, then 10, 20, ... up to 5 minutes.
    static constexpr double kRetryFirst = 5.0;
    static constexpr double kRetryMost = 300.0;

    static void describe(Schema<AdsManager>& s);
    void validate(Validation& v) const;
    void onCreate() override;
    void onFirstFrame() override;
    // Gives the game its time back if it was holding it for an ad.
    void onDisable() override;

    void RequestInterstitial();
    void InitializeNative();
    void RequestBannerad();
    void ShowAdMob();
    void ShowPlumoAd();
    void ShowPlumo(const std::string& zone);
    void AdCallbackhandler(ShowResult result);
    Sequence WaitForAd();
    void ShowFaceBookAds() {}
    void OnPlumoAdsDidFinish(ShowResult showResult);
    void ShowRewardedVideo();
    void ShowNativeAd();
    void DestroyNative();
    void ShowAdmobInterstitial();
    void onInterstitialEvent(const std::string& eventName, const std::string& msg);
    void onNativeBannerEvent(const std::string& eventName, const std::string& msg);
    void OpenMoreAppsLink();
    void rateUsApp();
    void ShowPrivacyLink();

    // Hands the saved consent to the ad services: their ads are personalised only once the
    // player has agreed ("Consent" 1), never after "Not now" or before any answer. Runs on
    // creation, before the first request; whoever changes the key calls it again (the consent
    // panel, the privacy link, clearing everything saved).
    void applyConsent();

    // The publisher profile's links and consent picture, and the rate-us link (on creation).
    void SelectProfile();
    // The failed loads in a row of the interstitial, and the wait before the next request.
    int interstitialFailures() const { return failures_; }
    static double retryDelay(int failures);

private:
    Sequence RetryInterstitial(double delay);
    // Holds the game's time while a full-screen ad shows (unless that is already being done).
    void holdTimeForAd();

    int failures_ = 0;
    bool holding_ = false;     // WaitForAd set the time scale to 0
    float heldScale_ = 1.f;    // what it gives back
    SequenceId waiting_{};
    SequenceId retry_{};
};

} // namespace ts
