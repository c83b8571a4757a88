// AdsTestPanel: the buttons of the ads scene, which shows each kind of ad and opens each link
// through the kept ads manager (whichever scene made it), and counts the rewards it heard.
// Subscribes to the rewarded-ad event while enabled, as the menus do.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/media/ui/TextLabel.hpp"

namespace ts {

class AdsManager;
template <class T> class Schema;

class AdsTestPanel : public Component {
public:
    Ref<TextLabel> rewardText;  // "Rewards: N"
    int rewards = 0;

    static void describe(Schema<AdsTestPanel>& s);
    void onEnable() override;
    void onDisable() override;

    void ShowInterstitial();
    void ShowVideo();
    void ShowRewarded();
    void ShowNative();
    void RemoveNative();
    void ShowPluginInterstitial();
    void ShowBanner();
    void OpenMoreApps();
    void RateUs();
    void OpenPrivacy();
    void AgreeConsent();
    // The handler of the rewarded-ad event.
    void OnRewarded();

private:
    // The kept ads manager's operation, when there is one.
    void forward(void (AdsManager::*operation)());
    void showRewards();
};

} // namespace ts
