/*
 * Makes the ad enumerations and components known to the scene schema by name, then installs the
 * simulated network for the worlds made afterwards. It has to run before a scene that uses these
 * types is loaded.
 */
#include "ads/AdsTypes.hpp"

#include "ads/AdsManager.hpp"
#include "ads/AdsTestPanel.hpp"
#include "ads/BannerAd.hpp"
#include "ads/SimulatedAds.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

void registerAdsTypes() {
    registerEnum<AdsManager::Accountlinks>("AdsManager.Accountlinks",
                                           {{"Tolvane", 0}, {"Quarrow", 1}, {"Meddick", 2}, {"Ostrevan", 3}, {"Pallisyn", 4}});
    registerEnum<NativeBannerPlugin::Anchor>("NativeBannerPlugin.Anchor",
                                             {{"Absolute", 0}, {"TopLeft", 1}, {"TopCenter", 2}, {"TopRight", 3}, {"MiddleLeft", 4},
                                              {"MiddleCenter", 5}, {"MiddleRight", 6}, {"BottomLeft", 7}, {"BottomCenter", 8},
                                              {"BottomRight", 9}});
    // Numbered differently from the plugin's Anchor above: TopLeft is 2 here and 1 there, so a
    // number cannot be carried from one enumeration to the other.
    registerEnum<AdSdk::BannerPosition>("AdSdk.BannerPosition", {{"Top", 0}, {"Bottom", 1}, {"TopLeft", 2}, {"TopRight", 3},
                                                                 {"BottomLeft", 4}, {"BottomRight", 5}, {"Center", 6}});
    registerComponent<AdsManager>("AdsManager");
    registerComponent<BannerAd>("BannerAd");
    registerComponent<AdsTestPanel>("AdsTestPanel");
    // The ads these talk to: the simulated network, in every world made from now on.
    registerSimulatedAds();
}

} // namespace ts
