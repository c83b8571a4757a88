// The ads manager on the simulated ad services: the fallback rule, the rewarded-ad event,
// native ads and consent, the kept instance, profiles and links, test ids, the interstitial
// asked for again after a failed load, and the game's time held under a full-screen ad.
#include "ads/AdsManager.hpp"
#include "ads/AdsTypes.hpp"
#include "core/SavedKeys.hpp"
#include "engine/core/Log.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "ads/SimulatedAds.hpp"
#include "engine/services/KeyValueStore.hpp"

#include <climits>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ts;

namespace {

constexpr const char* kManagerUnit = "ts-app-pub-1234567890123456/1111111111";

// The manager's calls one by one: the network's frequency cap is off.
AdSettings uncapped() {
    AdSettings s;
    s.frequencyCap = 0.f;
    return s;
}

struct AdsFixture {
    explicit AdsFixture(AdSettings settings = uncapped(), const std::function<void(AdsManager&)>& setup = {}) {
        registerAdsTypes();
        ads().setSettings(settings);
        manager = &addManager(setup);
    }
    AdsManager& addManager(const std::function<void(AdsManager&)>& setup = {}) {
        SceneObject& o = world.createObject("AdsManager");
        o.setActive(false);  // the fields are set before its onCreate, as a scene file does
        AdsManager& m = addRegistered<AdsManager>(o);
        m.appId = "ts-app-pub-1234567890123456~1111111111";
        m.AdMobIDInit = kManagerUnit;
        m.AdmobBannerid = kManagerUnit;
        m.nativeid = kManagerUnit;
        m.plumoAdID = "3904117";
        if (setup) setup(m);
        o.setActive(true);
        return m;
    }
    SimulatedAds& ads() { return SimulatedAds::of(world); }
    void seconds(double s) { world.runFrames(int(std::lround(s * 60.0))); }
    // The first frame ran and every load of the start ended.
    void started() { seconds(ads().settings().loadDelay + 0.1); }

    World world;
    AdsManager* manager = nullptr;
};

// Counts the rewarded-ad events it hears while enabled, as the menus do.
struct RewardListener : Component {
    int heard = 0;
    void onEnable() override { AdsManager::onRewardedAdShown->subscribe(handler()); }
    void onDisable() override { AdsManager::onRewardedAdShown->unsubscribe(handler()); }
    void Rewarded() { ++heard; }
    AdsManager::rewardedAdShown handler() { return AdsManager::rewardedAdShown::of(*this, &RewardListener::Rewarded); }
};

// Subscribes and never unsubscribes.
struct Forgetful : Component {
    static inline int heard = 0;
    void onEnable() override { AdsManager::onRewardedAdShown->subscribe(Event::Handler::of(*this, &Forgetful::Rewarded)); }
    void Rewarded() { ++heard; }
};

AdSettings fills(float interstitial, float video) {
    AdSettings s = uncapped();
    s.interstitialFill = interstitial;
    s.videoFill = video;
    return s;
}

} // namespace

TEST(AdsManager, ShowAdMobShowsALoadedInterstitialElseAReadyVideoElseNothing) {
    struct Case {
        const char* what;
        float interstitialFill, videoFill;
        int interstitialShows, videoShows;
    };
    for (const Case& c : {Case{"loaded interstitial", 1.f, 1.f, 1, 0}, Case{"no interstitial: the video", 0.f, 1.f, 0, 1},
                          Case{"neither: nothing", 0.f, 0.f, 0, 0}}) {
        SCOPED_TRACE(c.what);
        AdsFixture f(fills(c.interstitialFill, c.videoFill));
        f.started();
        // Only compared later, to see whether ShowAdMob put another interstitial in its place.
        const auto* before = f.manager->interstitial.get();
        f.manager->ShowAdMob();
        EXPECT_EQ(f.ads().count("interstitial show"), c.interstitialShows);
        EXPECT_EQ(f.ads().count("video show"), c.videoShows);
        // The two counts add up to 1 or 0, so an ad must cover the screen exactly in the cases
        // that showed one.
        EXPECT_EQ(f.ads().fullScreen() != nullptr, c.interstitialShows + c.videoShows > 0);
        if (c.interstitialShows) {
            // The next one is asked for at once and is not loaded yet.
            EXPECT_NE(f.manager->interstitial.get(), before);
            EXPECT_FALSE(f.manager->interstitial->isLoaded());
            // One load from the start and one asked for by the show.
            EXPECT_EQ(f.ads().count("interstitial load"), 2);
        } else {
            EXPECT_EQ(f.manager->interstitial.get(), before);  // a failed one is left as it is here
        }
    }
}

TEST(AdsManager, AShownInterstitialLeavesTheNextShowAdMobToTheVideo) {
    AdsFixture f;
    f.started();
    f.manager->ShowAdMob();
    f.seconds(5.0);  // the interstitial closed itself (no viewer)
    ASSERT_EQ(f.ads().fullScreen(), nullptr);
    f.manager->interstitial = f.ads().createInterstitial(kManagerUnit);  // one that never loaded
    LogCapture log;
    f.manager->ShowAdMob();
    EXPECT_EQ(f.ads().count("video show"), 1);
    f.seconds(f.ads().settings().videoLength + 0.1);
    EXPECT_TRUE(log.contains("Ad Finished. Rewarding player..."));
    EXPECT_FALSE(log.contains("Rewarded Ad Completed"));  // the fallback never rewards
}

// The network's frequency cap, through the manager's own calls: after a full-screen ad the
// player did not ask for closes, the next such ad (an interstitial, the video in its place, the
// video before a pause panel) gets no fill until the cap has run out, on real time, also while
// the game's time stands still. A rewarded video is never held back and starts no cap.
TEST(AdsManager, TheFrequencyCapHoldsBackTheAdsNobodyAskedFor) {
    using Call = void (AdsManager::*)();
    const Call interstitial = &AdsManager::ShowAdMob, pause = &AdsManager::ShowPlumoAd, rewarded = &AdsManager::ShowRewardedVideo;
    struct Case {
        const char* what;
        Call first, then;
        float cap;
        double wait;        // seconds after the first one closed
        bool shown;         // the second one comes on screen
        float scale = 1.f;  // the game's time scale meanwhile
    };
    const Case cases[] = {
        {"an interstitial within the cap: none, nor the video in its place", interstitial, interstitial, 30.f, 10.0, false},
        {"an interstitial after the cap", interstitial, interstitial, 30.f, 31.0, true},
        {"a pause video within the cap of an interstitial", interstitial, pause, 30.f, 29.0, false},
        {"a loaded interstitial within the cap of a pause video", pause, interstitial, 30.f, 10.0, false},
        {"a pause video after the cap of another", pause, pause, 30.f, 31.0, true},
        {"the cap runs while the game's time stands still", pause, pause, 30.f, 31.0, true, 0.f},
        {"a rewarded video within the cap", interstitial, rewarded, 30.f, 0.0, true},
        {"a rewarded video starts no cap", rewarded, interstitial, 30.f, 0.0, true},
        {"no cap: the interstitial's fallback video", interstitial, interstitial, 0.f, 0.0, true},
        {"no cap: a pause video", interstitial, pause, 0.f, 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdSettings s = uncapped();
        s.frequencyCap = c.cap;
        AdsFixture f(s);
        f.started();
        f.world.setTimeScale(c.scale);
        (f.manager->*c.first)();
        ASSERT_NE(f.ads().fullScreen(), nullptr);
        for (int i = 0; i < 60 * 20 && f.ads().fullScreen(); ++i) f.world.runFrame();
        ASSERT_EQ(f.ads().fullScreen(), nullptr);
        f.seconds(c.wait);
        (f.manager->*c.then)();
        EXPECT_EQ(f.ads().fullScreen() != nullptr, c.shown);
        f.world.runFrame();
        EXPECT_EQ(f.world.timeScale(), c.shown ? 0.f : c.scale);  // held only for an ad on screen
    }
}

TEST(AdsManager, AVideoThatIsNotReadyIsNotShown) {
    struct Case {
        const char* what;
        std::string gameId;
        float videoFill;
        double wait;
    };
    // The rows stop the video at different stages: no game id to start with, a load that ended
    // without an ad, and a load still under way.
    for (const Case& c : {Case{"empty game id", "", 1.f, 2.0}, Case{"no fill", "3904117", 0.f, 2.0},
                          Case{"still loading", "3904117", 1.f, 0.0}}) {
        SCOPED_TRACE(c.what);
        AdsFixture f(fills(0.f, c.videoFill), [&](AdsManager& m) { m.plumoAdID = c.gameId; });
        // The first frame starts the loads. With a wait of 0 no other frame runs, so the video is
        // asked for in the middle of its load.
        f.world.runFrame();
        f.seconds(c.wait);
        f.manager->ShowPlumoAd();
        EXPECT_EQ(f.ads().count("video show"), 0);
        EXPECT_EQ(f.ads().fullScreen(), nullptr);
    }
}

TEST(AdsManager, ARewardedVideoWatchedToTheEndCallsEveryLiveSubscriberOnce) {
    struct Case {
        AdSettings::VideoEnd end;
        const char* line;
        int rewards;
    };
    for (const Case& c : {Case{AdSettings::VideoEnd::Finished, "Rewarded Ad Completed", 1},
                          Case{AdSettings::VideoEnd::Skipped, "Rewarded Ad Skipped", 0},
                          Case{AdSettings::VideoEnd::Failed, "Rewarded Ad Failed", 0}}) {
        SCOPED_TRACE(c.line);
        AdSettings s;
        s.videoEnd = c.end;
        AdsFixture f(s);
        auto& a = f.world.createObject("A").addComponent<RewardListener>();
        auto& b = f.world.createObject("B").addComponent<RewardListener>();
        auto& gone = f.world.createObject("Gone").addComponent<RewardListener>();
        // Subscribing again pays nothing more.
        EXPECT_FALSE(AdsManager::onRewardedAdShown->subscribe(a.handler()));
        // One gone without ever unsubscribing, one destroyed in the scene.
        AdsManager::onRewardedAdShown->subscribe(RewardListener().handler());
        f.world.destroy(gone.object());
        f.started();
        LogCapture log;
        f.manager->ShowRewardedVideo();
        f.seconds(f.ads().settings().videoLength + 0.1);
        EXPECT_TRUE(log.contains(c.line));
        EXPECT_EQ(a.heard, c.rewards);
        EXPECT_EQ(b.heard, c.rewards);
    }
}

TEST(AdsManager, ADestroyedSubscriberIsNeverCalledEvenIfItNeverLeft) {
    AdsFixture f;
    Forgetful::heard = 0;
    auto& kept = f.world.createObject("Kept").addComponent<RewardListener>();
    SceneObject& doomed = f.world.createObject("Doomed");
    doomed.addComponent<Forgetful>();
    f.world.runFrame();
    f.manager->OnPlumoAdsDidFinish(AdsManager::ShowResult::Finished);
    EXPECT_EQ(Forgetful::heard, 1);
    f.world.destroy(doomed);
    f.world.runFrame();
    f.manager->OnPlumoAdsDidFinish(AdsManager::ShowResult::Finished);
    EXPECT_EQ(Forgetful::heard, 1);
    EXPECT_EQ(kept.heard, 2);
    EXPECT_EQ(AdsManager::onRewardedAdShown->count(), 1u);
}

TEST(AdsManager, TheNativeAdShowsOnlyAfterConsentAndIsRemovedByName) {
    struct Case {
        int consent;
        bool fails;
        bool shown;
    };
    for (const Case& c : {Case{0, false, false}, Case{1, false, true}, Case{1, true, false}}) {
        SCOPED_TRACE(c.consent);
        AdSettings s;
        s.nativeFails = c.fails;
        AdsFixture f(s);
        f.started();
        // Written after the start, so the row that shows the ad also proves that consent is read
        // when the ad is asked for, not remembered from the start.
        f.world.store().writeInt(SavedKeys::Consent, c.consent);
        LogCapture log;
        f.manager->ShowNativeAd();  // an error of the plugin is swallowed
        f.seconds(s.loadDelay + 0.1);
        const auto& on = f.ads().onScreen();
        // Kind, name, place and size must all match on the same entry.
        const bool native = std::any_of(on.begin(), on.end(), [](const SimulatedAds::OnScreen& a) {
            return a.kind == SimulatedAds::Kind::NativeBanner && a.name == "defaultNativeBanner" && a.x == 30 && a.y == 200 &&
                   a.width == 150 && a.height == 190;
        });
        EXPECT_EQ(native, c.shown);
        // Consent, 0 or 1, doubles as the expected number of calls: with consent and a failing
        // plugin the call is still made, though nothing appears.
        EXPECT_EQ(f.ads().count("native show"), c.consent);
        if (c.shown) {
            EXPECT_TRUE(log.contains("handler onAdmobNativeBannerEvent---onAdLoaded   defaultNativeBanner"));
        }
        // Runs in every row, so removing a native ad that never appeared must work as well.
        f.manager->DestroyNative();
        EXPECT_TRUE(f.ads().onScreen().empty());
    }
}

TEST(AdsManager, ALaterManagerDestroysItselfAndChangesNothing) {
    AdsFixture f;
    f.started();
    const std::string rateUs = f.manager->RateusLink;
    AdsManager& copy = f.addManager([](AdsManager& m) { m.AndroidLink = AdsManager::Accountlinks::Meddick; });
    // A Ref turns empty once its object is destroyed, so it can be tested after the frame, when
    // the plain reference to the copy can no longer be used.
    Ref<SceneObject> copyObject = &copy.object();
    const int initsBefore = f.ads().count("sdk initialize");
    // The frame completes the removal, and is also the one in which a manager would start its
    // services.
    f.world.runFrame();
    EXPECT_FALSE(copyObject);
    EXPECT_EQ(AdsManager::adsManager.get(), f.manager);
    EXPECT_EQ(f.manager->RateusLink, rateUs);
    EXPECT_EQ(f.ads().count("sdk initialize"), initsBefore);  // it never started anything
}

TEST(AdsManager, EachProfileGivesItsLinksAndConsentPicture) {
    struct Case {
        int profile;
        const char* moreApps;
        const char* privacy;
        int consent;
    };
    // Profiles 0 to 4 each bring a consent picture of the same number. The setup writes the
    // editor's links in every row, so the first five rows show them replaced and the last two show
    // them kept.
    const Case cases[] = {
        {0, "https://play.google.com/store/apps/developer?id=Tolvane+Games&hl=en", "https://tolvane.example.com/privacy-policy", 0},
        {1, "https://play.google.com/store/apps/developer?id=Quarrow+Studio", "https://quarrow.example.com/privacy", 1},
        {2, "https://play.google.com/store/apps/developer?id=Meddick+Apps", "https://docs.example.com/document/d/meddick-privacy-policy", 2},
        {3, "https://play.google.com/store/apps/developer?id=Ostrevan+Play", "https://ostrevan.example.com/privacy.html", 3},
        {4, "https://play.google.com/store/apps/developer?id=Pallisyn+Labs", "https://pallisyn.example.com/privacy-policy", 4},
        // Outside 0..4: the editor's values stand.
        {7, "https://editor.example.com/more", "https://editor.example.com/privacy", 2},
        {-1, "https://editor.example.com/more", "https://editor.example.com/privacy", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        AdsFixture f({}, [&](AdsManager& m) {
            m.AndroidLink = AdsManager::Accountlinks(c.profile);
            m.MoreAppsLink = "https://editor.example.com/more";
            m.PrivacyLink = "https://editor.example.com/privacy";
            m.Consent = 2;
        });
        // No frame has run yet: the links must be ready as soon as the manager is active.
        EXPECT_EQ(f.manager->MoreAppsLink, c.moreApps);
        EXPECT_EQ(f.manager->PrivacyLink, c.privacy);
        EXPECT_EQ(f.manager->Consent, c.consent);
        // The same for every row, as this link comes from the app's id and not from the profile.
        EXPECT_EQ(f.manager->RateusLink, std::string(AdsManager::kStorePagePrefix) + AppInfo::kBuildAppId);
    }
}

TEST(AdsManager, TheRateUsLinkKeepsAnOddIdentifierInsideItsQueryValue) {
    struct Case {
        const char* id;
        const char* link;
    };
    for (const Case& c : {Case{"com.tolvane.tapstride", "com.tolvane.tapstride"}, Case{"a&hl=de#x", "a%26hl%3Dde%23x"},
                          Case{"x y/../z?q", "x+y%2F..%2Fz%3Fq"}, Case{"\"; rm -rf ~", "%22%3B+rm+-rf+~"}}) {
        SCOPED_TRACE(c.id);
        World world;
        world.app().setId(c.id);
        registerAdsTypes();
        auto& m = addRegistered<AdsManager>(world.createObject("AdsManager"));
        EXPECT_EQ(m.RateusLink, std::string(AdsManager::kStorePagePrefix) + c.link);
        std::vector<std::string> opened;
        world.links().setOpener([&](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        m.rateUsApp();
        EXPECT_EQ(opened, std::vector<std::string>{m.RateusLink});
    }
}

TEST(AdsManager, ConsentIsWrittenOnlyWhenThePrivacyPageReallyOpened) {
    struct Case {
        const char* what;
        bool hasOpener, opens;
        const char* link;
        int consent;
    };
    for (const Case& c : {Case{"opened", true, true, nullptr, 1}, Case{"the opener failed", true, false, nullptr, 0},
                          Case{"no opener", false, false, nullptr, 0}, Case{"not a web link", true, true, "#", 0}}) {
        SCOPED_TRACE(c.what);
        AdsFixture f;
        // A null link keeps the one that the manager already has.
        if (c.link) f.manager->PrivacyLink = c.link;
        if (c.hasOpener) f.world.links().setOpener([&](const std::string&) { return c.opens; });
        f.manager->ShowPrivacyLink();
        // The 0 passed here is what an unwritten key reads as, so the three failing rows expect no
        // consent.
        EXPECT_EQ(f.world.store().readInt(SavedKeys::Consent, 0), c.consent);
    }
}

// The ads may use the player's data only once the saved "Consent" is 1: from the first request
// of a run that starts with it, and from the privacy page on, once it really opened.
TEST(AdsManager, RequestsArePersonalisedOnlyWithTheSavedConsent) {
    struct Case {
        const char* what;
        int saved;  // "Consent" before the run; INT_MIN: none saved
        bool personalised;
    };
    const Case cases[] = {{"none saved", INT_MIN, false}, {"0", 0, false}, {"1", 1, true}, {"2", 2, false}, {"-1", -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdsFixture f(uncapped(), [&](AdsManager& m) {
            if (c.saved != INT_MIN) m.world().store().writeInt(SavedKeys::Consent, c.saved);
        });
        f.started();
        f.manager->ShowRewardedVideo();
        ASSERT_GE(f.ads().requests().size(), 4u);
        for (const SimulatedAds::Request& r : f.ads().requests()) EXPECT_EQ(r.personalised, c.personalised) << r.what;
    }
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "the privacy page opened" : "the privacy page did not open");
        AdsFixture f;
        f.started();
        f.world.links().setOpener([&](const std::string&) { return opens; });
        f.manager->ShowPrivacyLink();
        f.ads().clearRequests();
        f.manager->ShowRewardedVideo();
        ASSERT_EQ(f.ads().requests().size(), 1u);
        EXPECT_EQ(f.ads().requests()[0].personalised, opens);
    }
}

TEST(AdsManager, TestModeReplacesEveryIdByTheNetworksTestIds) {
    for (bool test : {true, false}) {
        AdsFixture f({}, [&](AdsManager& m) { m.EnableTestAds = test; });
        EXPECT_EQ(f.manager->appId == AdSdk::kTestAppId, test);
        EXPECT_EQ(f.manager->AdMobIDInit == AdSdk::kTestInterstitialId, test);
        EXPECT_EQ(f.manager->AdmobBannerid == AdSdk::kTestBannerId, test);
        EXPECT_EQ(f.manager->nativeid == AdSdk::kTestNativeId, test);
        if (!test) {
            EXPECT_EQ(f.manager->AdMobIDInit, kManagerUnit);
        }
        f.world.runFrame();
        ASSERT_FALSE(f.ads().requests().empty());
        EXPECT_EQ(f.ads().requests().front().detail, test ? "3904117 (test)" : "3904117");  // the video service's test mode
    }
}

TEST(AdsManager, AFailedInterstitialIsAskedForAgainLaterAndLater) {
    AdsFixture f(fills(0.f, 0.f));
    f.started();  // the first load failed at 1 s
    EXPECT_EQ(f.manager->interstitialFailures(), 1);
    EXPECT_EQ(f.ads().count("interstitial load"), 1);
    // The first load failed at 1 s and the first wait is 5 s, so the retry comes at 6 s; this
    // stops at 6.1 s.
    f.seconds(AdsManager::kRetryFirst);
    EXPECT_EQ(f.ads().count("interstitial load"), 2);
    // The second load fails at 7 s and waits 10 s, until 17 s. This stops at 16.9 s, still short
    // of it, and the next 0.3 s go past it.
    f.seconds(1.0 + AdsManager::kRetryFirst * 2 - 0.2);  // the second waits twice as long
    EXPECT_EQ(f.ads().count("interstitial load"), 2);
    f.seconds(0.3);
    EXPECT_EQ(f.ads().count("interstitial load"), 3);
    // The network fills again: the next request (20 s after the third failure) loads, and
    // ShowAdMob shows an interstitial.
    AdSettings s = f.ads().settings();
    s.interstitialFill = 1.f;
    f.ads().setSettings(s);
    // The third load fails at 18 s, the fourth is asked for at 38 s and is ready at 39 s; this
    // stops at 39.7 s.
    f.seconds(2.0 + AdsManager::kRetryFirst * 4 + 0.5);
    EXPECT_TRUE(f.manager->interstitial->isLoaded());
    EXPECT_EQ(f.manager->interstitialFailures(), 0);
    f.manager->ShowAdMob();
    EXPECT_EQ(f.ads().count("interstitial show"), 1);
    // The doubling has a ceiling: without it, 5 s doubled about 30 times would be a wait of more
    // than 80 years.
    EXPECT_EQ(AdsManager::retryDelay(30), AdsManager::kRetryMost);
}

TEST(AdsManager, TheGameDoesNotRunOnUnderAFullScreenAdAndGoesOnAfterIt) {
    struct Case {
        const char* what;
        std::function<void(AdsManager&)> show;
        float scale;
    };
    const Case cases[] = {{"interstitial", [](AdsManager& m) { m.ShowAdMob(); }, 1.f},
                          {"rewarded video in a pause", [](AdsManager& m) { m.ShowRewardedVideo(); }, 0.01f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdsFixture f;
        f.started();
        f.world.setTimeScale(c.scale);
        c.show(*f.manager);
        ASSERT_NE(f.ads().fullScreen(), nullptr);
        // The time is held from this frame on, so the clock is read only after it.
        f.world.runFrame();
        const std::int64_t frozen = f.world.clock().now();
        f.seconds(1.0);
        EXPECT_EQ(f.world.timeScale(), 0.f);
        // An exact comparison works because the clock is a whole number and nothing is added to it
        // at scale 0.
        EXPECT_EQ(f.world.clock().now(), frozen);
        f.seconds(f.ads().settings().videoLength);  // it ended by itself
        EXPECT_EQ(f.ads().fullScreen(), nullptr);
        f.world.runFrame();
        // The scale found before the ad comes back, not simply 1: a game slowed to 0.01 stays
        // slowed.
        EXPECT_EQ(f.world.timeScale(), c.scale);
        EXPECT_GT(f.world.clock().now(), frozen);
    }
}

TEST(AdsManager, AnAdThatNeverEndsHoldsTheGameOnlyUntilTheLimit) {
    AdsFixture f;
    f.ads().setViewer(true);  // a viewer who never closes it
    f.started();
    f.manager->ShowAdMob();
    LogCapture log;
    // Checks both sides of the limit: 1 s before it the time is still held, and 0.2 s past it the
    // time runs again, though nobody closed the ad.
    f.seconds(AdsManager::kAdWaitLimit - 1.0);
    EXPECT_EQ(f.world.timeScale(), 0.f);
    f.seconds(1.2);
    EXPECT_EQ(f.world.timeScale(), 1.f);
    EXPECT_TRUE(log.contains("did not end within"));
}

TEST(AdsManager, AManagerThatStopsWhileHoldingTheTimeGivesItBack) {
    AdsFixture f;
    f.started();
    f.world.setTimeScale(0.01f);
    f.manager->ShowAdMob();
    f.world.runFrame();
    EXPECT_EQ(f.world.timeScale(), 0.f);
    // No frame runs between this and the check, so the scale must come back during the
    // deactivation itself.
    f.manager->object().setActive(false);
    EXPECT_EQ(f.world.timeScale(), 0.01f);
}

TEST(AdsManager, TheStartLogsTheNativeAdPosition) {
    struct Case {
        int anchor, editor;
        const char* line;
    };
    // Anchors 9 and 0 are logged as they are, so 0 is a real position and not "unset". Anchor 12
    // gives way to the editor's number, 4.
    for (const Case& c : {Case{9, 0, "Native Ad position is: 9"}, Case{0, 4, "Native Ad position is: 0"},
                          Case{12, 4, "Native Ad position is: 4"}}) {
        AdsFixture f({}, [&](AdsManager& m) {
            m.NativeAdPosition = NativeBannerPlugin::Anchor(c.anchor);
            m.NativeAdinteger = c.editor;
        });
        // Opened after the fixture is built, so the lines must come from the first frame and not
        // from the creation.
        LogCapture log;
        f.world.runFrame();
        EXPECT_TRUE(log.contains(c.line)) << c.line;
        EXPECT_TRUE(log.contains("NativeCalled"));
    }
}
