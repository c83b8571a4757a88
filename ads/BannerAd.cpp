/*
 * Starts the ad SDK and requests one banner on the component's first frame, once the ids are
 * settled.
 */
#include "ads/BannerAd.hpp"

#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/AdServices.hpp"

namespace ts {

void BannerAd::describe(Schema<BannerAd>& s) {
    s.field("adPosition", &BannerAd::adPosition)
        .field("appId", &BannerAd::appId)
        .field("adUnitId", &BannerAd::adUnitId)
        .field("TestMode", &BannerAd::TestMode)
        .op("RequestBanner", &BannerAd::RequestBanner);
}

void BannerAd::onFirstFrame() {
    if (TestMode) {
        appId = AdSdk::kTestAppId;
        adUnitId = AdSdk::kTestBannerId;
    }
    world().system<AdServices>().sdk().initialize(appId);
    RequestBanner();
}

void BannerAd::RequestBanner() {
    // The view must be kept in bannerView: a simulated banner leaves the screen when its last
    // holder lets go.
    bannerView = world().system<AdServices>().sdk().createBanner(adUnitId, adPosition);
    bannerView->load();
}

} // namespace ts
