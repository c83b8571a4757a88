// BannerAd: asks the ad SDK for a banner view on the first frame of the object that carries it.
// The banner stays while this component lives (disabling it changes nothing).
#pragma once

#include "engine/core/Component.hpp"
#include "engine/services/AdSdk.hpp"

#include <memory>
#include <string>

namespace ts {

template <class T> class Schema;

class BannerAd : public Component {
public:
    std::shared_ptr<AdSdk::Banner> bannerView;
    AdSdk::BannerPosition adPosition = AdSdk::BannerPosition::Bottom;
    std::string appId;
    std::string adUnitId;
    bool TestMode = false;

    static void describe(Schema<BannerAd>& s);
    void onFirstFrame() override;

    void RequestBanner();
};

} // namespace ts
