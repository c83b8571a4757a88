// AdSdk: the ad network's SDK for full-screen interstitials and banner views, as the game uses
// it. The game's simulated network implements it here; a phone build would implement it over
// the network's own SDK (see the README). Ids come in the network's published forms: an
// application id is the publisher part, '~' and a number; an ad-unit id the publisher part, '/'
// and a number.
//
// Loads end later (never inside load()); their outcome reaches the ad's listener on the main
// thread, between frames. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ts {

class AdSdk {
public:
    // The network's published test ids: requests with them fill with test ads only.
    static constexpr const char* kTestAppId = "ts-app-pub-0000000000000000~0000000001";
    static constexpr const char* kTestInterstitialId = "ts-app-pub-0000000000000000/1000000001";
    static constexpr const char* kTestBannerId = "ts-app-pub-0000000000000000/2000000002";
    static constexpr const char* kTestNativeId = "ts-app-pub-0000000000000000/3000000003";

    enum class BannerPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

    // One full-screen ad: load once, show once.
    class Interstitial {
    public:
        virtual ~Interstitial() = default;
        // An empty ad request.
        virtual void load() = 0;
        virtual bool isLoaded() const = 0;
        // Shows it when loaded (then it is used up); otherwise nothing.
        virtual void show() = 0;
        // Called once per load with its outcome.
        void setLoadListener(std::function<void(bool loaded)> listener) { loadListener_ = std::move(listener); }

    protected:
        std::function<void(bool)> loadListener_;
    };

    // A strip at one position; on screen from its load until the view is let go.
    class Banner {
    public:
        virtual ~Banner() = default;
        virtual void load() = 0;
        virtual bool isLoaded() const = 0;
        virtual BannerPosition position() const = 0;
    };

    virtual ~AdSdk() = default;
    virtual void initialize(const std::string& appId) = 0;
    virtual std::shared_ptr<Interstitial> createInterstitial(const std::string& adUnitId) = 0;
    // A view of the standard banner size.
    virtual std::shared_ptr<Banner> createBanner(const std::string& adUnitId, BannerPosition position) = 0;
    // A full-screen ad of this SDK is on screen.
    virtual bool showingFullScreen() const = 0;

    // The published forms above: letters, digits, '-' and '_' before the separator, digits after.
    static bool validAppId(std::string_view id) { return validId(id, '~'); }
    static bool validAdUnitId(std::string_view id) { return validId(id, '/'); }

private:
    static bool validId(std::string_view id, char separator) {
        const std::size_t at = id.find(separator);
        if (at == 0 || at == std::string_view::npos || at + 1 >= id.size() || id.size() > 128) return false;
        for (std::size_t i = 0; i < id.size(); ++i) {
            const char c = id[i];
            const bool digit = c >= '0' && c <= '9';
            const bool word = digit || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
            if (i < at ? !word : i > at && !digit) return false;
        }
        return true;
    }
};

} // namespace ts
