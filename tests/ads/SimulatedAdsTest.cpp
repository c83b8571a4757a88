// The simulated ad services: settings from text, fills from the seed, what a request records,
// and how shown videos end.
#include "ads/SimulatedAds.hpp"
#include "engine/core/Log.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/AdServices.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ts;

namespace {

// Apart from the parser's table, each scenario here drives the simulated ad services in a World of
// its own: it states settings and a seed, asks for ads, runs frames, then compares listener calls,
// recorded requests and log lines. Asking returns at once while load results and video endings
// come as frames run, so frames must pass between asking and checking. SimFixture applies settings
// and seed before the first request, and requests, screen and cap state are all reached through
// the one SimulatedAds of that world. Both ids below are well formed, so a load that misses has
// another cause.
constexpr const char* kApp = "ts-app-pub-1234567890123456~1111111111";
constexpr const char* kUnit = "ts-app-pub-1234567890123456/2222222222";

// A world with its ad services set up. The world member is built before the constructor's body
// runs, which is why ads() may already be used there. An empty settings text means the defaults:
// everything fills after 1 s and videos finish.
struct SimFixture {
    explicit SimFixture(const std::string& settings = "", std::uint64_t seed = 1) {
        AdSettings s;
        std::string why;
        // A failed parse is reported without stopping, since gtest's ASSERT macros return and
        // cannot be used in a constructor.
        EXPECT_TRUE(AdSettings::parse(settings, s, why)) << why;
        ads().setSettings(s);
        ads().setSeed(seed);
    }
    SimulatedAds& ads() { return SimulatedAds::of(world); }
    // Time here is counted in frames, 60 to the second: 1.1 s is 66 frames. Rounding instead of
    // truncating keeps a product that lands just below a whole number from losing a frame.
    void seconds(double s) { world.runFrames(int(std::lround(s * 60.0))); }
    World world;
};

} // namespace

TEST(AdSettings, ParsesEachSettingAndRefusesBadOnesWhole) {
    struct Case {
        const char* text;
        bool ok;
        // The defaults double as the expected values of an empty text, so a row that leaves out
        // its cap expects 30.
        float interstitialFill = 1.f, videoFill = 1.f, delay = 1.f;
        AdSettings::VideoEnd end = AdSettings::VideoEnd::Finished;
        float cap = 30.f;
    };
    using E = AdSettings::VideoEnd;
    // The rows also fix the grammar: "fill" sets both kinds and a later "video-fill" overrides one
    // of them, an empty item between commas is skipped, "no-fill" takes no value and "cap" must
    // have one. "fill=0.5,bogus" begins with a good setting, so it shows that a later fault
    // discards what came before.
    const Case cases[] = {
        {"", true, 1.f, 1.f, 1.f, E::Finished},
        {"no-fill", true, 0.f, 0.f, 1.f, E::Finished},
        {"fill=0.7,delay=1.5", true, 0.7f, 0.7f, 1.5f, E::Finished},
        {"fill=1,video-fill=0,video=skipped", true, 1.f, 0.f, 1.f, E::Skipped},
        {"interstitial-fill=0.25,,video=failed", true, 0.25f, 1.f, 1.f, E::Failed},
        {"fill=1.5", false, 1.f, 1.f, 1.f, E::Finished}, {"fill=-0", true, 0.f, 0.f, 1.f, E::Finished}, {"fill=nan", false, 1.f, 1.f, 1.f, E::Finished}, {"fill=", false, 1.f, 1.f, 1.f, E::Finished},
        {"delay=601", false, 1.f, 1.f, 1.f, E::Finished}, {"delay=1e400", false, 1.f, 1.f, 1.f, E::Finished}, {"video=maybe", false, 1.f, 1.f, 1.f, E::Finished}, {"no-fill=1", false, 1.f, 1.f, 1.f, E::Finished},
        {"colour=red", false, 1.f, 1.f, 1.f, E::Finished}, {"fill=0.5,bogus", false, 1.f, 1.f, 1.f, E::Finished},
        {"cap=45,fill=0.5", true, 0.5f, 0.5f, 1.f, E::Finished, 45.f}, {"cap=0", true, 1.f, 1.f, 1.f, E::Finished, 0.f},
        {"cap=601", false, 1.f, 1.f, 1.f, E::Finished}, {"cap=-1", false, 1.f, 1.f, 1.f, E::Finished}, {"cap", false, 1.f, 1.f, 1.f, E::Finished},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AdSettings s;
        std::string why;
        EXPECT_EQ(AdSettings::parse(c.text, s, why), c.ok) << why;
        if (!c.ok) {
            // A refusal must give its reason, because the settings alone look the same as the
            // defaults.
            EXPECT_FALSE(why.empty());
            EXPECT_EQ(s.interstitialFill, 1.f);  // nothing of a bad text is taken
            continue;
        }
        EXPECT_FLOAT_EQ(s.interstitialFill, c.interstitialFill);
        EXPECT_FLOAT_EQ(s.videoFill, c.videoFill);
        EXPECT_FLOAT_EQ(s.loadDelay, c.delay);
        EXPECT_EQ(s.videoEnd, c.end);
        EXPECT_FLOAT_EQ(s.frequencyCap, c.cap);
    }
    AdSettings s;
    std::string why;
    // Empty items are allowed, as the ",," row shows, so a text of commas alone can only be
    // refused for being one character over the limit.
    EXPECT_FALSE(AdSettings::parse(std::string(AdSettings::kMaxText + 1, ','), s, why));
}

TEST(SimulatedAds, LoadsEndAfterTheDelayAndFillAsTheSeedSays) {
    // Runs 24 loads under one seed and returns their outcomes as a string, L for a fill and a dot
    // for a miss, in the order the listeners were called. A fresh fixture for each call means
    // nothing carries over from one seed to the next.
    auto pattern = [](std::uint64_t seed) {
        SimFixture f("fill=0.5,delay=0.5", seed);
        f.ads().initialize(std::string(kApp));
        std::string filled;
        // Holds on to the ads until their loads have ended, since the loop would otherwise drop
        // each one while it is still pending.
        std::vector<std::shared_ptr<AdSdk::Interstitial>> ads;
        for (int i = 0; i < 24; ++i) {
            ads.push_back(f.ads().createInterstitial(kUnit));
            ads.back()->setLoadListener([&filled](bool loaded) { filled += loaded ? 'L' : '.'; });
            ads.back()->load();
        }
        // 24 frames fall short of the 0.5 s delay, which is 30 frames; the 12 run next bring the
        // total to 36 and end the loads.
        f.seconds(0.4);
        EXPECT_EQ(filled, "");  // still loading
        f.seconds(0.2);
        EXPECT_EQ(filled.size(), 24u);
        EXPECT_EQ(f.ads().count("interstitial load"), 24);
        EXPECT_NEAR(f.ads().requests().back().at, 0.0, 1e-9);  // asked for before the first frame
        return filled;
    };
    // Equal seeds must repeat the outcomes and different seeds must change them. The seeds are
    // fixed, so the inequality cannot fail by chance from one run to the next.
    const std::string a = pattern(7);
    EXPECT_EQ(a, pattern(7));
    EXPECT_NE(a, pattern(8));
    // At a fill of 0.5 both outcomes have to turn up; a pattern of one letter would mean that the
    // fill rate is ignored.
    EXPECT_NE(a.find('L'), std::string::npos);
    EXPECT_NE(a.find('.'), std::string::npos);
}

// Each request carries the network's personalisation setting as it stood when the request was
// made (off until the game turns it on); the log line of a load or a show says it too.
TEST(SimulatedAds, EveryRequestCarriesWhetherItsAdMayBePersonalised) {
    SimFixture f("delay=0");
    LogCapture log(LogCapture::From::ThisThread);
    EXPECT_FALSE(f.ads().personalised());
    f.ads().initialize(std::string(kApp));
    // The arguments pick the service to start: one string the sdk, a string with a flag the
    // videos, and Properties the native banners. The rows below expect one record for each.
    f.ads().initialize(std::string("game"), false);
    auto first = f.ads().createInterstitial(kUnit);
    first->load();
    // Switched through the world's AdServices, not on the simulation itself, to show that the
    // setting gets from one to the other. The first ad's record must stay as it was.
    f.world.system<AdServices>().setPersonalised(true);
    EXPECT_TRUE(f.ads().personalised());
    auto second = f.ads().createInterstitial(kUnit);
    second->load();
    f.ads().show(std::string(SimulatedAds::kRewardedPlacement), {});
    f.ads().setPersonalised(false);
    f.ads().initialize(NativeBannerPlugin::Properties{});
    f.ads().showNativeBanner(kUnit, 150, 190, 30, 200, "box");
    struct Row {
        const char* what;
        bool personalised;
        const char* line;  // its log line; null: one without a word on it
    };
    const Row rows[] = {
        {"sdk initialize", false, nullptr},
        {"video initialize", false, nullptr},
        {"interstitial load", false, "ads (simulated): interstitial load ts-app-pub-1234567890123456/2222222222 (not personalised)"},
        {"interstitial load", true, "ads (simulated): interstitial load ts-app-pub-1234567890123456/2222222222 (personalised)"},
        {"video show", true, "ads (simulated): video show rewardedVideo (personalised)"},
        {"native initialize", false, nullptr},
        {"native show", false, "ads (simulated): native show box (not personalised)"},
    };
    const auto& requests = f.ads().requests();
    // Stops on a wrong count, as the loop indexes rows by the number of requests and would read
    // past the table if there were more.
    ASSERT_EQ(requests.size(), std::size(rows));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_EQ(requests[i].what, rows[i].what);
        EXPECT_EQ(requests[i].personalised, rows[i].personalised);
        if (rows[i].line) {
            // The two interstitial loads differ only in the word at the end, so a count of one for
            // each line also proves that neither was logged with the other's setting.
            EXPECT_EQ(log.count(rows[i].line), 1);
        }
    }
    EXPECT_FALSE(log.contains("sdk initialize " + std::string(kApp) + " ("));
    EXPECT_TRUE(log.contains("ads (simulated): ads may be personalised from now on"));
    EXPECT_TRUE(log.contains("ads (simulated): ads are not personalised from now on"));
}

TEST(SimulatedAds, NothingFillsWithoutAStartedSdkOrWithAMalformedId) {
    struct Case {
        const char* what;
        bool start;
        const char* app;
        const char* unit;
    };
    // The default fill is 1, so only the missing start or the malformed id can make these loads
    // fail.
    for (const Case& c : {Case{"not started", false, kApp, kUnit}, Case{"bad app id", true, "no-tilde", kUnit},
                          Case{"bad unit id", true, kApp, "ts/x1"}, Case{"a link as unit", true, kApp, "https://x/1"}}) {
        SCOPED_TRACE(c.what);
        SimFixture f;
        if (c.start) f.ads().initialize(std::string(c.app));
        auto ad = f.ads().createInterstitial(c.unit);
        int failed = 0;
        ad->setLoadListener([&](bool loaded) { failed += loaded ? 0 : 1; });
        ad->load();
        f.seconds(1.1);
        // The failure comes through the ordinary load listener, once: a fill would leave the count
        // at 0 and a repeated report would make it 2.
        EXPECT_EQ(failed, 1);
        // Showing an ad that did not fill puts nothing on screen.
        ad->show();
        EXPECT_EQ(f.ads().fullScreen(), nullptr);
    }
}

TEST(SimulatedAds, AVideoEndsFinishedSkippedOrFailed) {
    using R = VideoAdService::ShowResult;
    struct Case {
        const char* what;
        const char* settings;
        std::string gameId;
        bool viewer;
        double closeAt;  // < 0: nobody closes it
        R result;
    };
    const Case cases[] = {
        {"watched to the end", "", "42", false, -1, R::Finished},
        {"the simulated viewer skips", "video=skipped", "42", false, -1, R::Skipped},
        {"closed early by a viewer", "", "42", true, 3.0, R::Skipped},
        {"a viewer lets it finish", "", "42", true, -1, R::Finished},
        {"failing", "video=failed", "42", false, -1, R::Failed},
        {"empty game id", "", "", false, -1, R::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimFixture f(c.settings);
        f.ads().setViewer(c.viewer);
        f.ads().initialize(c.gameId, true);
        f.seconds(1.1);
        // The "failing" row is ready too: video=failed spoils the ending, not the load. Only an
        // empty game id keeps the placement from getting ready, and show() then still reports
        // Failed.
        EXPECT_EQ(f.ads().isReady(std::nullopt), !c.gameId.empty());
        // A list instead of a single value, so that a second callback for the same video would be
        // seen.
        std::vector<R> results;
        VideoAdService::ShowOptions options;
        options.resultCallback = [&](R r) { results.push_back(r); };
        f.ads().show(std::nullopt, options);
        EXPECT_TRUE(results.empty());  // never inside show()
        if (c.closeAt >= 0) {
            EXPECT_FALSE(f.ads().close());  // not before closeAfter
            f.seconds(c.closeAt);
            EXPECT_TRUE(f.ads().close());
        }
        // Runs past the full length even after an early close, to catch a late Finished following
        // the Skipped already reported.
        f.seconds(f.ads().settings().videoLength + 0.2);
        EXPECT_EQ(results, std::vector<R>{c.result});
        EXPECT_FALSE(f.ads().isShowing());
    }
}

// The frequency cap on the services themselves: from an interstitial's show until cap seconds
// after it closed, a load asked for ends without a fill, an interstitial loaded earlier waits
// and the default video placement is not ready; the rewarded placement always is.
TEST(SimulatedAds, TheFrequencyCapDeclinesUnaskedAdsUntilItRunsOut) {
    SimFixture f("cap=30");
    f.ads().initialize(std::string(kApp));
    f.ads().initialize("42", false);
    std::string filled;
    // Asks for one ad and returns it so that the caller keeps it; filled collects the results of
    // all loads in the order they end.
    auto load = [&] {
        auto ad = f.ads().createInterstitial(kUnit);
        ad->setLoadListener([&filled](bool loaded) { filled += loaded ? 'L' : '.'; });
        ad->load();
        return ad;
    };
    auto shown = load(), early = load();
    f.seconds(1.1);
    ASSERT_EQ(filled, "LL");
    shown->show();
    ASSERT_NE(f.ads().fullScreen(), nullptr);
    auto during = load();  // asked for while the first is on screen
    // The fill is held back, not lost: this same ad counts as loaded again once the cap has run
    // out.
    EXPECT_FALSE(early->isLoaded());
    f.seconds(f.ads().settings().interstitialLength + 0.1);  // it closed itself at 4 s
    ASSERT_EQ(f.ads().fullScreen(), nullptr);
    EXPECT_EQ(filled, "LL.");
    auto after = load();
    f.seconds(1.1);
    EXPECT_EQ(filled, "LL..");
    EXPECT_FALSE(early->isLoaded());
    // A show asked for within the cap does nothing and does not use the ad up, as its later show
    // proves.
    early->show();
    EXPECT_EQ(f.ads().fullScreen(), nullptr);
    EXPECT_FALSE(f.ads().isReady(std::nullopt));
    EXPECT_TRUE(f.ads().isReady(std::string(SimulatedAds::kRewardedPlacement)));
    f.world.setTimeScale(0.f);  // real time, whatever the game's time does
    // The ad has been closed for 0.1 + 1.1 = 1.2 s. Another 28.7 s makes 29.9 s, just inside the
    // cap of 30; the next 0.3 s makes 30.2 s, just past it.
    f.seconds(30.0 - 1.1 - 0.2);
    EXPECT_TRUE(f.ads().capped());
    f.seconds(0.3);
    EXPECT_FALSE(f.ads().capped());
    EXPECT_TRUE(f.ads().isReady(std::nullopt));
    EXPECT_TRUE(early->isLoaded());
    // This load still ends although the game's time stands still, so the load delay runs on real
    // time as well.
    auto last = load();
    f.seconds(1.1);
    EXPECT_EQ(filled, "LL..L");
    early->show();
    EXPECT_NE(f.ads().fullScreen(), nullptr);
}

TEST(SimulatedAds, NativeBannersShowAtTheirBoxAndLeaveByName) {
    SimFixture f;
    std::vector<std::string> events;
    f.ads().setNativeBannerListener([&](const std::string& name, const std::string& msg) { events.push_back(name + " " + msg); });
    EXPECT_THROW(f.ads().showNativeBanner(kUnit, 150, 190, 30, 200, "a"), std::runtime_error);  // not started
    f.ads().initialize(NativeBannerPlugin::Properties{});
    f.ads().showNativeBanner(kUnit, 150, 190, 30, 200, "a");
    f.ads().showNativeBanner(kUnit, 100, 50, 0, 0, "b");
    // A box without width and a name of 100 characters are refused at the call, and the event list
    // below shows that neither leaves a load behind.
    EXPECT_THROW(f.ads().showNativeBanner(kUnit, 0, 50, 0, 0, "c"), std::runtime_error);
    EXPECT_THROW(f.ads().showNativeBanner(kUnit, 10, 10, 0, 0, std::string(100, 'n')), std::runtime_error);
    f.seconds(1.1);
    EXPECT_EQ(events, (std::vector<std::string>{"onAdLoaded a", "onAdLoaded b"}));
    ASSERT_EQ(f.ads().onScreen().size(), 2u);
    f.ads().removeNativeBanner("a");
    ASSERT_EQ(f.ads().onScreen().size(), 1u);
    EXPECT_EQ(f.ads().onScreen()[0].name, "b");
    EXPECT_EQ(f.ads().fullScreen(), nullptr);  // banners never hold the game
}

// A native banner removed while it still loads never comes; one asked for again after its
// removal does, once, at its own box.
TEST(SimulatedAds, ANativeBannerRemovedWhileItLoadsNeverShows) {
    SimFixture f;
    int loaded = 0;
    f.ads().setNativeBannerListener([&](const std::string& name, const std::string&) { loaded += name == NativeBannerPlugin::kAdLoaded; });
    f.ads().initialize(NativeBannerPlugin::Properties{});
    f.ads().showNativeBanner(kUnit, 150, 190, 30, 200, "a");
    // Half of the default 1 s delay, so the removal meets a banner that is still loading.
    f.seconds(0.5);
    f.ads().removeNativeBanner("a");
    f.seconds(1.1);
    EXPECT_TRUE(f.ads().onScreen().empty());
    EXPECT_EQ(loaded, 0);
    // Shown, removed and shown again under one name with no frame between. If the first load
    // survived its removal, there would be two loaded events or a banner at x 30 instead of 10.
    f.ads().showNativeBanner(kUnit, 150, 190, 30, 200, "a");
    f.ads().removeNativeBanner("a");
    f.ads().showNativeBanner(kUnit, 100, 50, 10, 20, "a");
    f.seconds(1.1);
    ASSERT_EQ(f.ads().onScreen().size(), 1u);
    EXPECT_EQ(f.ads().onScreen()[0].x, 10);
    EXPECT_EQ(loaded, 1);
}
