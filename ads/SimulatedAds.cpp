/*
 * Plays three ad services against one clock, one random source and one list of ads on screen. A
 * request is recorded, and an outcome that takes time is queued with after(); update() later runs
 * the steps that are due, and these change the screen list and call listeners. Full-screen ads
 * leave through closeInterstitial() or endVideo(), which both call leaving() first so that the
 * frequency cap counts from that moment. Interstitial and banner objects belong to their callers
 * and may outlive the simulation, so they check alive_ before following their pointer to it.
 */
#include "ads/SimulatedAds.hpp"

#include "ads/AdOverlay.hpp"
#include "engine/core/Log.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/AdServices.hpp"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace ts {

// ---- The ad SDK's ads ----

class SimulatedAds::SimInterstitial : public AdSdk::Interstitial {
public:
    SimInterstitial(SimulatedAds& ads, std::string unit) : ads_(&ads), alive_(ads.alive_), unit_(std::move(unit)) {}

    void load() override {
        // One object serves one ad: while it is loading, loaded or used up, another call does
        // nothing. A load that ended without a fill leaves all three flags false, so it may be
        // tried again.
        if (alive_.expired() || loading_ || loaded_ || used_) return;
        SimulatedAds& ads = *ads_;
        ads.record("interstitial load", unit_);
        loading_ = true;
        // A request within the frequency cap is declined, whatever its chance said.
        const bool capped = ads.capped();
        if (capped) Log::info("ads (simulated): an interstitial asked for within the frequency cap gets no fill");
        // The order matters for a seeded run: fills() draws a random number only when the SDK is
        // ready, and the cap is tested after it, so a capped request still uses up its draw.
        // Reordering would change which later ads fill.
        const bool filled = ads.sdkReady(unit_) && ads.fills(ads.settings_.interstitialFill) && !capped;
        // The ad may be let go before its load ends: the step holds it only weakly.
        ads.after(ads.settings_.loadDelay, [self = self_, filled] {
            auto ad = self.lock();
            if (!ad) return;
            ad->loading_ = false;
            ad->loaded_ = filled;
            Log::infof("ads (simulated): interstitial ", filled ? "loaded" : "did not fill");
            if (ad->loadListener_) ad->loadListener_(filled);
        });
    }
    // One loaded before the cap began waits until it has run out.
    bool isLoaded() const override { return loaded_ && !used_ && !alive_.expired() && !ads_->capped(); }
    void show() override {
        if (alive_.expired()) return;
        ads_->record("interstitial show", unit_);
        if (!isLoaded()) return;
        used_ = true;
        OnScreen s;
        s.kind = Kind::Interstitial;
        s.name = unit_;
        const int id = ads_->putOnScreen(s);
        // Without a viewer the ad closes itself. The step carries the on-screen id and not this
        // object, so it still works when the caller has let the interstitial go.
        if (!ads_->viewer_) ads_->after(ads_->settings_.interstitialLength, [ads = ads_, id] { ads->closeInterstitial(id); });
    }
    // Set by createInterstitial() straight after construction; without it the load step would find
    // nothing to lock and the outcome would be lost.
    std::weak_ptr<SimInterstitial> self_;

private:
    SimulatedAds* ads_;
    std::weak_ptr<bool> alive_;
    std::string unit_;
    bool loading_ = false, loaded_ = false, used_ = false;
};

class SimulatedAds::SimBanner : public AdSdk::Banner {
public:
    SimBanner(SimulatedAds& ads, std::string unit, BannerPosition position)
        : ads_(&ads), alive_(ads.alive_), unit_(std::move(unit)), position_(position) {}
    ~SimBanner() override {
        // The strip goes when the last holder drops the view. If the simulation went first, there
        // is no list left to change.
        if (!alive_.expired() && shown_) ads_->takeOffScreen(shown_);
    }
    void load() override {
        if (alive_.expired() || loading_ || shown_) return;
        ads_->record("banner load", unit_);
        loading_ = true;
        const bool filled = ads_->sdkReady(unit_) && ads_->fills(ads_->settings_.bannerFill);
        ads_->after(ads_->settings_.loadDelay, [self = self_, filled] {
            auto banner = self.lock();
            if (!banner) return;
            banner->loading_ = false;
            if (!filled) return;
            OnScreen s;
            s.kind = Kind::Banner;
            s.position = banner->position_;
            s.name = banner->unit_;
            banner->shown_ = banner->ads_->putOnScreen(s);
        });
    }
    bool isLoaded() const override { return shown_ != 0; }
    BannerPosition position() const override { return position_; }
    std::weak_ptr<SimBanner> self_;

private:
    SimulatedAds* ads_;
    std::weak_ptr<bool> alive_;
    std::string unit_;
    BannerPosition position_;
    bool loading_ = false;
    // The id from putOnScreen(), or 0 while nothing is shown; ids start at 1.
    int shown_ = 0;
};

// ---- The simulation ----

SimulatedAds::SimulatedAds(std::function<double()> now)
    : now_(std::move(now)), overlay_(std::make_unique<AdOverlay>(*this)) {}

// Ends alive_ before any member is destroyed, so ad objects still held elsewhere know not to
// follow their pointer.
SimulatedAds::~SimulatedAds() { alive_.reset(); }

SimulatedAds& SimulatedAds::of(World& world) {
    auto* simulation = dynamic_cast<SimulatedAds*>(world.system<AdServices>().network());
    if (!simulation) {
        Log::error("SimulatedAds: this world's ads are not the simulation (registerSimulatedAds() comes first)");
        std::abort();
    }
    return *simulation;
}

OverlaySource* SimulatedAds::overlay() { return overlay_.get(); }

void registerSimulatedAds() {
    AdServices::setNetworkMaker([](SceneTree& world) -> std::unique_ptr<AdNetwork> {
        // The clock function keeps a reference to the world, so the world must outlive the
        // simulation made for it.
        return std::make_unique<SimulatedAds>([&world] { return world.clock().unscaledTime(); });
    });
}

void SimulatedAds::record(std::string what, std::string detail) {
    // At 10000 entries the oldest 1000 go in one step, so the costly shift happens once per 1000
    // records and not at each one.
    if (requests_.size() >= kMaxRequests) requests_.erase(requests_.begin(), requests_.begin() + kMaxRequests / 10);
    // Loads and shows are the requests a network serves an ad for.
    const bool asksForAd = what.ends_with(" load") || what.ends_with(" show");
    // Logged before the push below, which moves both strings away.
    Log::infof("ads (simulated): ", what, detail.empty() ? "" : " ", detail,
               asksForAd ? (personalised_ ? " (personalised)" : " (not personalised)") : "");
    requests_.push_back({now(), std::move(what), std::move(detail), personalised_});
}

void SimulatedAds::setPersonalised(bool personalised) {
    if (personalised == personalised_) return;
    personalised_ = personalised;
    Log::info(personalised ? "ads (simulated): ads may be personalised from now on"
                           : "ads (simulated): ads are not personalised from now on");
}

int SimulatedAds::count(std::string_view what) const {
    return int(std::count_if(requests_.begin(), requests_.end(), [&](const Request& r) { return r.what == what; }));
}

// Queues a step for update(). A negative delay counts as 0, and even a delay of 0 waits for the
// next update() to begin, which keeps callbacks out of the call that caused them. The order number
// settles ties in the order of asking.
void SimulatedAds::after(double seconds, std::function<void()> run) {
    due_.push_back({now() + std::max(0.0, seconds), order_++, std::move(run)});
}

void SimulatedAds::update() {
    const double t = now();
    // What falls due while handing out (a reload after a show) waits for the next update.
    std::vector<Due> ready;
    // Due steps are moved out before any of them runs: a step may call after(), and growing due_
    // during this walk would invalidate the iterator.
    for (auto it = due_.begin(); it != due_.end();) {
        if (it->at <= t) {
            ready.push_back(std::move(*it));
            it = due_.erase(it);
        } else {
            ++it;
        }
    }
    // Steps due at 1.0 (order 5), 0.5 (order 7) and 1.0 (order 2) run as 7, 2, 5: earliest first,
    // then by order.
    std::sort(ready.begin(), ready.end(), [](const Due& a, const Due& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; });
    for (Due& d : ready) d.run();
}

int SimulatedAds::putOnScreen(OnScreen shown) {
    shown.id = nextId_++;
    shown.since = now();
    onScreen_.push_back(shown);
    return shown.id;
}

void SimulatedAds::takeOffScreen(int id) {
    std::erase_if(onScreen_, [id](const OnScreen& s) { return s.id == id; });
}

// The pointer leads into onScreen_ and is good only until that list next changes.
const SimulatedAds::OnScreen* SimulatedAds::findShown(int id) const {
    for (const OnScreen& s : onScreen_)
        if (s.id == id) return &s;
    return nullptr;
}

// Searches from the newest entry, so of two full-screen ads the one opened last is on top and is
// closed first.
const SimulatedAds::OnScreen* SimulatedAds::fullScreen() const {
    for (auto it = onScreen_.rbegin(); it != onScreen_.rend(); ++it)
        if (it->fullScreen()) return &*it;
    return nullptr;
}

bool SimulatedAds::closable() const {
    const OnScreen* s = fullScreen();
    return s && now() - s->since >= settings_.closeAfter;
}

bool SimulatedAds::capped() const {
    if (settings_.frequencyCap <= 0.f) return false;
    // One still on screen holds the next back too; its cap starts when it closes.
    if (std::any_of(onScreen_.begin(), onScreen_.end(), [](const OnScreen& s) { return unasked(s); })) return true;
    // With a cap of 30, an ad closed at 100 holds others back at 129 and no longer at 130. Before
    // the first such close the optional is empty and nothing is held back.
    return lastUnaskedClosed_ && now() - *lastUnaskedClosed_ < settings_.frequencyCap;
}

void SimulatedAds::leaving(const OnScreen& shown) {
    // A rewarded video leaves the stored time as it was, so it neither starts nor extends the cap.
    if (unasked(shown)) lastUnaskedClosed_ = now();
}

bool SimulatedAds::close() {
    const OnScreen* s = fullScreen();
    if (!s || !closable()) return false;
    const int id = s->id;
    if (s->kind == Kind::Video) {
        record("video close", s->name);
        // The time on screen decides the result: a video of length 30 closed after 29 s is
        // Skipped, and after 30 s Finished, even if the step queued by show() has not run yet.
        endVideo(id, now() - s->since >= s->length ? ShowResult::Finished : ShowResult::Skipped);
    } else {
        record(s->kind == Kind::Interstitial ? "interstitial close" : "native interstitial close", s->name);
        closeInterstitial(id);
    }
    return true;
}

void SimulatedAds::closeInterstitial(int id) {
    const OnScreen* s = findShown(id);
    // An ad that has already left the screen is not found, so a second close of the same id has no
    // effect.
    if (!s) return;
    const bool plugin = s->kind == Kind::PluginInterstitial;
    Log::info(plugin ? "ads (simulated): native interstitial closed" : "ads (simulated): interstitial closed");
    leaving(*s);
    takeOffScreen(id);
    if (plugin && interstitialListener_) {
        // The step holds a copy, so the event goes to the listener set at the time of closing,
        // even if it is replaced before the next update().
        Listener listener = interstitialListener_;
        after(0.0, [listener] { listener(kAdClosed, "closed"); });
    }
}

// ---- AdSdk ----

void SimulatedAds::initialize(const std::string& appId) {
    record("sdk initialize", appId);
    if (validAppId(appId)) {
        sdkStarted_ = true;
    } else {
        Log::warningf("ads: the ad SDK's application id \"", appId.substr(0, 128), "\" is not in the network's form; no ads will fill");
    }
}

std::shared_ptr<AdSdk::Interstitial> SimulatedAds::createInterstitial(const std::string& adUnitId) {
    // The shortened id is what gets recorded, shown as the name and checked by sdkReady().
    auto ad = std::make_shared<SimInterstitial>(*this, adUnitId.substr(0, 128));
    ad->self_ = ad;
    return ad;
}

std::shared_ptr<AdSdk::Banner> SimulatedAds::createBanner(const std::string& adUnitId, BannerPosition position) {
    record("banner create", adUnitId.substr(0, 128));
    auto banner = std::make_shared<SimBanner>(*this, adUnitId.substr(0, 128), position);
    banner->self_ = banner;
    return banner;
}

// ---- VideoAdService ----

void SimulatedAds::initialize(const std::string& gameId, bool testMode) {
    record("video initialize", gameId.substr(0, 128) + (testMode ? " (test)" : ""));
    gameId_ = gameId.substr(0, 128);
    videoStarted_ = true;
    // Starting again forgets what was loaded, and the two standard placements begin a new load.
    placements_.clear();
    if (gameId_.empty()) return;
    loadPlacement(kDefaultPlacement);
    loadPlacement(kRewardedPlacement);
}

void SimulatedAds::loadPlacement(const std::string& name) {
    // A full map refuses new names but still lets known placements reload.
    if (placements_.size() >= kMaxPlacements && !placements_.count(name)) return;
    // The fill is drawn now but counts only from readyAt. No step is queued: isReady() compares
    // the clock, so a placement becomes ready without an update().
    placements_[name] = Placement{now() + settings_.loadDelay, fills(settings_.videoFill)};
}

bool SimulatedAds::isReady(const std::optional<std::string>& placement) const {
    if (!videoStarted_ || gameId_.empty() || isShowing()) return false;
    const std::string name = placement.value_or(kDefaultPlacement);
    auto it = placements_.find(name);
    if (it == placements_.end()) {
        // A placement first asked for starts loading now.
        const_cast<SimulatedAds*>(this)->loadPlacement(name);
        return false;
    }
    // Within the frequency cap the network has no video for the placements it caps.
    if (name != kRewardedPlacement && capped()) return false;
    return it->second.filled && now() >= it->second.readyAt;
}

void SimulatedAds::show(const std::optional<std::string>& placement, ShowOptions options) {
    const std::string name = placement.value_or(kDefaultPlacement).substr(0, 128);
    record("video show", placement ? name : std::string());
    // A refusal goes through after() as well, so the caller's callback does not run before show()
    // has returned.
    auto report = [this](std::function<void(ShowResult)> cb, ShowResult r) {
        if (cb) after(0.0, [cb, r] { cb(r); });
    };
    if (!isReady(placement) || settings_.videoEnd == AdSettings::VideoEnd::Failed) {
        report(std::move(options.resultCallback), ShowResult::Failed);
        // One that loaded without a fill tries again; one still loading goes on.
        auto it = placements_.find(name);
        if (it != placements_.end() && !it->second.filled && now() >= it->second.readyAt) loadPlacement(name);
        return;
    }
    OnScreen s;
    s.kind = Kind::Video;
    s.length = settings_.videoLength;
    s.name = name;
    const int id = putOnScreen(s);
    // The callback waits under the on-screen id until endVideo() collects it.
    videos_.push_back({id, std::move(options.resultCallback)});
    placements_[name].filled = false;  // used; loads again when this one ends
    if (!viewer_ || settings_.videoEnd == AdSettings::VideoEnd::Skipped) {
        const bool skip = settings_.videoEnd == AdSettings::VideoEnd::Skipped;
        // A configured skip applies with or without a viewer: a video of length 30 ends as Skipped
        // after 15 s.
        after(skip ? s.length * 0.5 : s.length, [this, id, skip] { endVideo(id, skip ? ShowResult::Skipped : ShowResult::Finished); });
    } else {
        // A viewer watches it to its end or closes it; at its end it finishes by itself.
        after(s.length, [this, id] { endVideo(id, ShowResult::Finished); });
    }
}

void SimulatedAds::endVideo(int id, ShowResult result) {
    const OnScreen* s = findShown(id);
    if (!s) return;  // already ended
    // Copied because takeOffScreen() destroys the entry that s points to, and the reload below
    // still needs the name.
    const std::string placement = s->name;
    // Indexed by the numeric value of ShowResult, so the order must follow that enumeration.
    static constexpr const char* kNames[] = {"failed", "skipped", "finished"};
    Log::infof("ads (simulated): video ", placement, " ended ", kNames[int(result)]);
    leaving(*s);
    takeOffScreen(id);
    loadPlacement(placement);
    auto it = std::find_if(videos_.begin(), videos_.end(), [id](const ShownVideo& v) { return v.id == id; });
    if (it == videos_.end()) return;
    auto cb = std::move(it->callback);
    videos_.erase(it);
    if (cb) after(0.0, [cb, result] { cb(result); });
}

bool SimulatedAds::isShowing() const {
    return std::any_of(onScreen_.begin(), onScreen_.end(), [](const OnScreen& s) { return s.kind == Kind::Video; });
}

// ---- NativeBannerPlugin ----

void SimulatedAds::initialize(const Properties& properties) {
    record("native initialize", properties.testMode ? "test" : "");
    pluginStarted_ = true;
}

void SimulatedAds::showNativeBanner(const std::string& adUnitId, int width, int height, int x, int y,
                                    const std::string& instanceName) {
    record("native show", instanceName.substr(0, kMaxNameLength));
    // Refusals throw at once, after the request was recorded; a missing fill is reported later,
    // through the listener.
    if (!pluginStarted_) throw std::runtime_error("the native-banner plugin was not initialised");
    if (settings_.nativeFails) throw std::runtime_error("the native banner could not be shown");
    if (instanceName.empty() || instanceName.size() > kMaxNameLength) throw std::runtime_error("a native banner needs a name of 1 to 64 characters");
    if (width <= 0 || height <= 0 || width > kMaxPoints || height > kMaxPoints || x < -kMaxPoints || x > kMaxPoints ||
        y < -kMaxPoints || y > kMaxPoints)
        throw std::runtime_error("the native banner's box is out of range");
    const bool filled = validAdUnitId(adUnitId) && fills(settings_.nativeFill);
    // Each request takes a new number for its name, and the step acts only if that number is still
    // the latest. Two requests for one new name take 1 and 2: the first step finds 2 and stops,
    // the second shows its banner.
    const std::uint64_t asked = ++nativeAsks_[instanceName];
    after(settings_.loadDelay, [this, filled, width, height, x, y, instanceName, asked] {
        // Removed (or asked for again) before it loaded: this one never shows.
        if (nativeAsks_[instanceName] != asked) return;
        if (!filled) {
            if (nativeListener_) nativeListener_(kAdFailedToLoad, "no fill");
            return;
        }
        removeNativeBanner(instanceName);  // one banner per name
        OnScreen s;
        s.kind = Kind::NativeBanner;
        s.x = x, s.y = y, s.width = width, s.height = height;
        s.name = instanceName;
        putOnScreen(s);
        if (nativeListener_) nativeListener_(kAdLoaded, instanceName);
    });
}

void SimulatedAds::removeNativeBanner(const std::string& instanceName) {
    // A removal turns a pending 3 into 4, so the step holding 3 stops. A name not asked for before
    // gets no entry.
    if (auto pending = nativeAsks_.find(instanceName); pending != nativeAsks_.end()) ++pending->second;
    std::erase_if(onScreen_, [&](const OnScreen& s) { return s.kind == Kind::NativeBanner && s.name == instanceName; });
}

void SimulatedAds::loadInterstitial() {
    record("native interstitial load", "");
    if (!pluginStarted_) return;
    const bool filled = fills(settings_.interstitialFill) && !capped();
    after(settings_.loadDelay, [this, filled] {
        // The latest load decides: one that ends without a fill also clears an ad loaded earlier.
        pluginInterstitialLoaded_ = filled;
        if (interstitialListener_) interstitialListener_(filled ? kAdLoaded : kAdFailedToLoad, filled ? "" : "no fill");
    });
}

void SimulatedAds::showInterstitial() {
    record("native interstitial show", "");
    if (!pluginInterstitialLoaded_ || capped()) {
        // Shown only once loaded: the loaded event asks again (within the cap, the load is
        // declined and its failed event comes instead).
        loadInterstitial();
        return;
    }
    pluginInterstitialLoaded_ = false;
    OnScreen s;
    s.kind = Kind::PluginInterstitial;
    const int id = putOnScreen(s);
    if (interstitialListener_) {
        // Queued ahead of the timed close below, so the opened event comes before the closed one
        // even when the ad's length is 0.
        Listener listener = interstitialListener_;
        after(0.0, [listener] { listener(kAdOpened, ""); });
    }
    if (!viewer_) after(settings_.interstitialLength, [this, id] { closeInterstitial(id); });
}

} // namespace ts
