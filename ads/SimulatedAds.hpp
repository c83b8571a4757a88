// SimulatedAds: the ad SDK, the video ad service and the native-banner plugin as one faithful
// stand-in, for the desktop and headless builds where no ad network exists. Nothing touches a
// network.
//
// What it does, from AdSettings and a seed (the same settings and seed: the same ads):
//   - A load (interstitial, banner, a video placement, a native banner) ends loadDelay seconds
//     of real time later and fills with the chance of its kind; an SDK not initialised, or an
//     ad-unit id not in the network's form, never fills. The outcome reaches the listener then.
//   - The default and rewarded placements start loading when the service starts (an empty
//     game id: never), another one when first asked for; each loads again after a show. show() of a placement that is not ready reports failed.
//   - A shown interstitial or video is on screen (onScreen()) as full screen: until closed by
//     a viewer (close(), after closeAfter seconds), or, when no viewer is attached (headless),
//     by itself: an interstitial after interstitialLength, a video at its end with the result
//     of `videoEnd` (skipped: at half; failed: at once). A viewer's close before a video's end
//     is skipped; at its end the video finishes.
//   - The network's frequency cap (settings' frequencyCap, on the same real time): while a
//     full-screen ad the player did not ask for (an interstitial of either kind, a video of any
//     placement but the rewarded one) is on screen, and for frequencyCap seconds after it
//     closed, no other such ad fills: a load asked for then ends without a fill, a loaded
//     interstitial reports not loaded and a video placement not ready. Rewarded videos are
//     never held back and do not start the cap; a cap of 0 holds nothing back.
//   - Every request carries whether its ad may be personalised (setPersonalised; off until the
//     game says the player agreed), in its record and, for loads and shows, its log line.
//   - Banners show as a strip at their position while their view lives; native banners at
//     their box until removed by name (a removal also ends a show of that name still loading).
// Results and events are handed out by update() (step 8 of each frame, from AdServices), in
// the order they fell due. Every request is recorded with the time it was made. In the window
// the ads on screen are drawn by its AdOverlay (overlay()).
//
// registerSimulatedAds() makes every world's ad network a SimulatedAds on the world's unscaled
// clock; the game calls it at start-up, before the first world asks for its ads.
#pragma once

#include "ads/AdSettings.hpp"
#include "engine/services/AdNetwork.hpp"
#include "engine/services/AdSdk.hpp"
#include "engine/services/NativeBannerPlugin.hpp"
#include "engine/services/Random.hpp"
#include "engine/services/VideoAdService.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ts {

class AdOverlay;
class World;

class SimulatedAds : public AdSdk, public VideoAdService, public NativeBannerPlugin, public AdNetwork {
public:
    struct Request {
        double at;            // seconds of real time
        std::string what;     // "interstitial load", "video show", "native remove", ...
        std::string detail;   // the id, placement or name asked for
        bool personalised = false;  // the network's setting when it was made
    };
    enum class Kind { Interstitial, Video, Banner, NativeBanner, PluginInterstitial };
    struct OnScreen {
        int id = 0;
        Kind kind = Kind::Interstitial;
        double since = 0.0;      // when it came on screen
        double length = 0.0;     // a video's length
        BannerPosition position = BannerPosition::Bottom;  // a banner's
        int x = 0, y = 0, width = 0, height = 0;           // a native banner's box (points)
        std::string name;        // a native banner's instance name, else the ad-unit or placement
        bool fullScreen() const { return kind == Kind::Interstitial || kind == Kind::Video || kind == Kind::PluginInterstitial; }
    };

    // `now` tells the real time in seconds (the world's unscaled clock).
    explicit SimulatedAds(std::function<double()> now);
    ~SimulatedAds() override;

    // The world's ad network, which must be the simulation (registerSimulatedAds() ran before
    // the world first asked for its ads).
    static SimulatedAds& of(World& world);

    void setSettings(const AdSettings& settings) { settings_ = settings; }
    // The content's frequency cap (0 to 600 s, checked by its loader), when the settings ask
    // for it (a run without --ads cap=).
    void useContentCap(float seconds) {
        if (settings_.contentCap) settings_.frequencyCap = seconds;
    }
    const AdSettings& settings() const { return settings_; }
    void setSeed(std::uint64_t seed) { random_.setSeed(seed); }
    // A viewer (the window) closes full-screen ads; without one they close themselves.
    void setViewer(bool viewer) { viewer_ = viewer; }
    bool viewer() const { return viewer_; }

    // Hands out what fell due by now.
    void update() override;

    const std::vector<Request>& requests() const { return requests_; }
    int count(std::string_view what) const;
    void clearRequests() { requests_.clear(); }
    const std::vector<OnScreen>& onScreen() const { return onScreen_; }
    // The full-screen ad on top, or null.
    const OnScreen* fullScreen() const;
    // Its close control shows.
    bool closable() const;
    // Seconds since it came on screen.
    double shownFor(const OnScreen& shown) const { return now() - shown.since; }
    // A viewer closes the full-screen ad on top; false when there is none or it cannot be
    // closed yet.
    bool close();
    // The frequency cap holds back the full-screen ads nobody asked for, now.
    bool capped() const;

    // ---- AdNetwork ----
    AdSdk& sdk() override { return *this; }
    VideoAdService& video() override { return *this; }
    NativeBannerPlugin& native() override { return *this; }
    OverlaySource* overlay() override;
    void setPersonalised(bool personalised) override;
    bool personalised() const override { return personalised_; }

    // ---- AdSdk ----
    void initialize(const std::string& appId) override;
    std::shared_ptr<Interstitial> createInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<Banner> createBanner(const std::string& adUnitId, BannerPosition position) override;
    bool showingFullScreen() const override { return fullScreen() != nullptr; }

    // ---- VideoAdService ----
    void initialize(const std::string& gameId, bool testMode) override;
    bool isReady(const std::optional<std::string>& placement) const override;
    void show(const std::optional<std::string>& placement, ShowOptions options) override;
    bool isShowing() const override;

    // ---- NativeBannerPlugin ----
    void initialize(const Properties& properties) override;
    void showNativeBanner(const std::string& adUnitId, int width, int height, int x, int y,
                          const std::string& instanceName) override;
    void removeNativeBanner(const std::string& instanceName) override;
    void loadInterstitial() override;
    void showInterstitial() override;

    static constexpr std::size_t kMaxPlacements = 32;
    static constexpr std::size_t kMaxRequests = 10000;  // the oldest go first beyond this
    // The placements every game of the service has; others load when first asked for.
    static constexpr const char* kDefaultPlacement = "video";
    static constexpr const char* kRewardedPlacement = "rewardedVideo";

private:
    class SimInterstitial;
    class SimBanner;
    struct Placement {
        double readyAt = 0.0;
        bool filled = false;
    };
    struct Due {
        double at;
        std::uint64_t order;
        std::function<void()> run;
    };

    double now() const { return now_(); }
    void record(std::string what, std::string detail);
    void after(double seconds, std::function<void()> run);
    bool fills(float chance) { return random_.value() < chance; }
    int putOnScreen(OnScreen shown);
    void takeOffScreen(int id);
    const OnScreen* findShown(int id) const;
    void loadPlacement(const std::string& name);
    void endVideo(int id, ShowResult result);
    void closeInterstitial(int id);
    bool sdkReady(const std::string& adUnitId) const { return sdkStarted_ && validAdUnitId(adUnitId); }
    // An interstitial of either kind, or a video of any placement but the rewarded one.
    static bool unasked(const OnScreen& shown) {
        return shown.kind == Kind::Interstitial || shown.kind == Kind::PluginInterstitial ||
               (shown.kind == Kind::Video && shown.name != kRewardedPlacement);
    }
    // Called as a full-screen ad leaves the screen, before it is taken off.
    void leaving(const OnScreen& shown);

    std::function<double()> now_;
    AdSettings settings_;
    Random random_{1};
    bool viewer_ = false;
    bool personalised_ = false;
    std::vector<Request> requests_;
    std::vector<Due> due_;
    std::uint64_t order_ = 0;
    std::vector<OnScreen> onScreen_;
    int nextId_ = 1;
    // When the last full-screen ad nobody asked for closed; the cap counts from there.
    std::optional<double> lastUnaskedClosed_;
    bool sdkStarted_ = false;
    bool videoStarted_ = false;
    std::string gameId_;
    mutable std::map<std::string, Placement> placements_;
    struct ShownVideo {
        int id;
        std::function<void(ShowResult)> callback;
    };
    std::vector<ShownVideo> videos_;
    bool pluginStarted_ = false;
    // Per native banner name, the last show asked for; a removal moves it on, so a load still
    // under way when its banner is removed ends without showing.
    std::map<std::string, std::uint64_t> nativeAsks_;
    bool pluginInterstitialLoaded_ = false;
    // Lets a pending step see that this object is gone (tests make and drop simulations).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<AdOverlay> overlay_;
};

// Every world's ads from now on are a simulation (see AdServices::setNetworkMaker).
void registerSimulatedAds();

} // namespace ts
