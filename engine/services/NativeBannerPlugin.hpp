// NativeBannerPlugin: the plugin that draws a native ad over the game at a box of the screen,
// and has an interstitial of its own. The game's simulated network implements it here.
//
// Its events carry a name and a message and reach the listeners on the main thread, between
// frames. showNativeBanner may raise an error (std::runtime_error) when it cannot show at all;
// a request that does not fill is told by the event kAdFailedToLoad. Boxes are in
// density-independent points of a screen 360 points wide, from the top-left corner.
#pragma once

#include <functional>
#include <string>

namespace ts {

class NativeBannerPlugin {
public:
    // Where a native ad is anchored on screen.
    enum class Anchor {
        Absolute = 0, TopLeft = 1, TopCenter = 2, TopRight = 3, MiddleLeft = 4, MiddleCenter = 5,
        MiddleRight = 6, BottomLeft = 7, BottomCenter = 8, BottomRight = 9
    };
    // The plugin's properties; nothing needs setting.
    struct Properties {
        bool testMode = false;
    };
    using Listener = std::function<void(const std::string& eventName, const std::string& message)>;

    static constexpr const char* kAdLoaded = "onAdLoaded";
    static constexpr const char* kAdFailedToLoad = "onAdFailedToLoad";
    static constexpr const char* kAdOpened = "onAdOpened";
    static constexpr const char* kAdClosed = "onAdClosed";
    static constexpr std::size_t kMaxNameLength = 64;
    static constexpr int kMaxPoints = 4096;

    virtual ~NativeBannerPlugin() = default;
    virtual void initialize(const Properties& properties) = 0;
    void setNativeBannerListener(Listener listener) { nativeListener_ = std::move(listener); }
    void setInterstitialListener(Listener listener) { interstitialListener_ = std::move(listener); }

    virtual void showNativeBanner(const std::string& adUnitId, int width, int height, int x, int y,
                                  const std::string& instanceName) = 0;
    virtual void removeNativeBanner(const std::string& instanceName) = 0;
    virtual void loadInterstitial() = 0;
    virtual void showInterstitial() = 0;
    virtual bool showingFullScreen() const = 0;

protected:
    Listener nativeListener_;
    Listener interstitialListener_;
};

} // namespace ts
