// The front end on the shipped scenes: the splash's logo and its hand-over, the main menu's
// first start, locks, screens, ads, back key, sound, consent, daily reward and clearing, the
// character store, and one whole loop from the splash through a won race and home again.
#include "ads/AdsManager.hpp"
#include "ads/SimulatedAds.hpp"
#include "app/Game.hpp"
#include "app/RaceDriver.hpp"
#include "audio/SoundManager.hpp"
#include "core/GameConstant.hpp"
#include "core/GhostChoice.hpp"
#include "core/SavedKeys.hpp"
#include "core/StoreScriptHandler.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneObject.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/media/ui/Button.hpp"
#include "engine/media/ui/Image.hpp"
#include "engine/media/ui/TextLabel.hpp"
#include "engine/media/ui/UiRect.hpp"
#include "engine/platform/sdl/ScreenOverlay.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/AdServices.hpp"
#include "engine/services/AppLifecycle.hpp"
#include "engine/services/Input.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "engine/services/Links.hpp"
#include "engine/services/Notices.hpp"
#include "engine/services/ScriptedInput.hpp"
#include "engine/services/Vibration.hpp"
#include "menus/DailyRewardCalendar.hpp"
#include "menus/DailyRewardPanel.hpp"
#include "menus/MainMenuScriptHandler.hpp"
#include "menus/SelectionStoreHandler.hpp"
#include "menus/Splash.hpp"
#include "race/GamePlay.hpp"
#include "race/GhostRunner.hpp"
#include "tests/support/BackKey.hpp"
#include "tests/support/FrontEnd.hpp"
#include "tests/support/PhoneDisk.hpp"
#include "tests/support/RunProcess.hpp"
#include "tests/support/ShippedScenes.hpp"
#include "tests/support/StandInGhost.hpp"

#include <chrono>
#include <fstream>
#include <functional>
#include <limits>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <set>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ts;
using namespace ts::test;

namespace {

// A fresh process's statics and a world with the shipped scene registry; `before` writes the
// saved store as an earlier run left it; `saved` is a store to use in place of one in memory.
// Ads always fill and the network caps none, so each request shows one.
struct MenuRig {
    explicit MenuRig(const std::function<void(KeyValueStore&)>& before = {}, int scene = kMenuScene, KeyValueStore* saved = nullptr) {
        freshRun();
        if (saved) world.setStore(saved);
        std::ostringstream err;
        EXPECT_TRUE(Game::registerScenes(world, err)) << err.str();
        AdSettings fill;
        fill.interstitialFill = 1.f;
        fill.videoFill = 1.f;
        fill.frequencyCap = 0.f;
        SimulatedAds::of(world).setSettings(fill);
        if (before) before(world.store());
        world.setInputSource(&keys);
        std::vector<std::string> errors;
        EXPECT_TRUE(world.scenes().loadNow(scene, &errors)) << (errors.empty() ? "" : errors.front());
        world.runFrame();
    }
    MainMenuScriptHandler& menu() { return *MainMenuScriptHandler::mmsh; }
    SelectionStoreHandler& store() { return *world.findComponent<SelectionStoreHandler>(); }
    DailyRewardPanel& daily() { return *world.findComponent<DailyRewardPanel>(); }
    SceneObject& at(const std::string& path) { return test::objectAt(world, path); }
    bool shown(const std::string& path) { return at(path).activeInHierarchy(); }
    bool locked(int level) { return at("Canvas/LevelSelection/Levels/Level" + std::to_string(level + 1)).child(0)->activeSelf(); }
    int balance() { return world.store().readInt(SavedKeys::TotalCoinsEarned, 0); }
    std::string coinLabel() { return world.find("Canvas/CoinBar/Coins")->getComponent<TextLabel>()->text; }
    int adsShown() {
        auto& sim = SimulatedAds::of(world);
        return sim.count("interstitial show") + sim.count("video show");
    }
    void back() {
        keys.press = true;
        world.runFrame();
    }
    // Lets the ads of the start load, so that the next request finds one.
    void adsReady() { world.runFrames(120); }
    // A player's tap on the button at `path`, in the next frame.
    void tap(const std::string& path) {
        ScriptedInput taps;
        std::string error;
        ASSERT_TRUE(taps.parse(std::to_string(world.clock().frameCount() + 1) + " click " + path + "\n", "taps", error)) << error;
        world.setInputSource(&taps);
        world.runFrames(2);
        world.setInputSource(&keys);
    }
    std::string notice() {
        const std::string* now = world.notices().current();
        return now ? *now : std::string();
    }

    World world;
    BackKey keys;
};

} // namespace

// Needs no world: pictureFor works from the five picture names and the identifier. The identifier
// "ostrevan.quarrow" holds two known names and gives Ostrevan although it stands first in the
// text, so it is the order of the rows that decides and not the place in the identifier. No match
// gives a null pointer rather than an empty name.
TEST(Splash, TheLogoComesFromTheApplicationIdentifierAlone) {
    Splash s;
    s.Tolvane = "LogoTolvane";
    s.Quarrow = "LogoQuarrow";
    s.Ostrevan = "LogoOstrevan";
    s.Meddick = "LogoMeddick";
    s.Pallisyn = "LogoPallisyn";
    const std::pair<const char*, const char*> cases[] = {
        {"com.meddick.tapstride", "LogoMeddick"},
        {"com.tolvane.tapstride", "LogoTolvane"},
        {"quarrow.pallisyn.run", "LogoPallisyn"},  // the later row wins
        {"ostrevan.quarrow", "LogoOstrevan"},
        {"com.example.tapstride", nullptr},        // no match: the scene's own picture stays
        {"com.Meddick.tapstride", nullptr},        // letter case counts
    };
    for (const auto& [id, picture] : cases) {
        const std::string* got = s.pictureFor(id);
        if (picture)
            EXPECT_TRUE(got && *got == picture) << id;
        else
            EXPECT_EQ(got, nullptr) << id;
    }
}

TEST(Splash, ShowsTheBuildsLogoAndGivesWayToTheMenuAtFrame181) {
    MenuRig rig({}, kSplashScene);
    EXPECT_EQ(rig.at("Canvas/Logo").getComponent<Image>()->picture, "LogoTolvane");  // the build's id names Tolvane
    rig.world.runFrames(179);
    EXPECT_EQ(rig.world.scenes().activeIndex(), kSplashScene);
    rig.world.runFrame();  // frame 181
    EXPECT_EQ(rig.world.scenes().activeIndex(), kMenuScene);
    rig.world.runFrame();
    // The long-lived objects came from the splash and serve the menu.
    ASSERT_TRUE(StoreScriptHandler::storeScript && SoundManager::_SoundManager && AdsManager::adsManager);
    EXPECT_EQ(StoreScriptHandler::storeScript->returnCostOfProduct(1), 1500);
    EXPECT_EQ(rig.coinLabel(), "5000");
}

// Two rigs stand for two runs of the game. The first has an empty store, the second a store
// written as a later run would find it, and freshRun in the rig keeps the first run's statics out
// of the second.
TEST(MainMenu, FirstStartAsksConsentGrantsOnceAndUnlocksTheFirstLevel) {
    MenuRig first;
    EXPECT_TRUE(first.shown("Canvas/Consent"));
    EXPECT_EQ(first.at("Canvas/Consent/Picture").getComponent<Image>()->picture, "Consent0");
    EXPECT_EQ(first.balance(), 5000);
    EXPECT_EQ(first.coinLabel(), "5000");
    first.menu().IAgree();
    first.menu().showLevelSelection();
    EXPECT_FALSE(first.locked(0));
    EXPECT_TRUE(first.locked(1));

    // A later run that spent everything: no panel, no second grant.
    MenuRig later([](KeyValueStore& s) {
        s.writeInt(SavedKeys::Consent, 1);
        // This flag is what holds back the starting coins. With it set, a balance of 0 stays 0, so
        // a player who has spent everything is not taken for a new one.
        s.writeInt(SavedKeys::FirstTimeComing, 1);
        s.writeInt(SavedKeys::TotalCoinsEarned, 0);
    });
    EXPECT_FALSE(later.shown("Canvas/Consent"));
    EXPECT_EQ(later.balance(), 0);
    EXPECT_EQ(later.coinLabel(), "0");
}

TEST(MainMenu, LevelsUnlockUpToTheSavedIndexAndNeverPastTheButtons) {
    // A saved value below 0 (a damaged save) opens level 1, as an empty store does.
    const std::pair<int, int> cases[] = {{0, 1}, {2, 3}, {39, 40}, {500, 40}, {-3, 1}, {std::numeric_limits<int>::min(), 1}};
    for (const auto& c : cases) {
        const int saved = c.first, open = c.second;
        MenuRig rig([saved](KeyValueStore& s) { s.writeInt(SavedKeys::TotalLevelsUnlocked, saved); });
        rig.menu().showLevelSelection();
        int unlocked = 0;
        for (int i = 0; i < 40; ++i) unlocked += rig.locked(i) ? 0 : 1;
        EXPECT_EQ(unlocked, open) << "saved " << saved;
        if (open > 0) {
            EXPECT_FALSE(rig.locked(open - 1));
        }
    }
}

TEST(MenuContent, PricesRewardsAndTheVideosCoinsOutsideZeroToAMillionAreRefused) {
    freshRun();
    std::ifstream in(std::string(TAPSTRIDE_FIXTURES_DIR) + "/../../content/scenes/Menu.json");
    const nlohmann::json shipped = nlohmann::json::parse(in);
    struct Case {
        const char* object;
        const char* field;
        nlohmann::json value;
        const char* says;  // empty: the scene is good
    };
    const Case cases[] = {
        {"Wallet", "costOfProduct", {0, 1500, 1000000}, ""},
        {"Wallet", "costOfProduct", {0, -5000}, "costOfProduct[1]: a price of -5000 coins is outside 0 to 1000000"},
        {"Wallet", "costOfProduct", {std::numeric_limits<int>::min()}, "costOfProduct[0]: a price of -2147483648"},
        {"Wallet", "costOfProduct", {1000001}, "costOfProduct[0]: a price of 1000001"},
        {"Wallet", "rewardPerLevels", {0, 1000000}, ""},
        {"Wallet", "rewardPerLevels", {100, -1}, "rewardPerLevels[1]: a reward of -1 coins"},
        {"Wallet", "rewardPerLevels", {2147483647}, "rewardPerLevels[0]: a reward of 2147483647"},
        {"MenuController", "coinstoadd", 0, ""},
        {"MenuController", "coinstoadd", 2147483647, "coinstoadd: 2147483647 coins for a video is outside 0 to 1000000"},
        {"MenuController", "coinstoadd", -250, "coinstoadd: -250 coins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + "." + c.field + " = " + c.value.dump());
        nlohmann::json scene = shipped;
        for (nlohmann::json& o : scene["objects"])
            if (o["name"] == c.object) o["components"][0]["fields"][c.field] = c.value;
        test::TempDir dir;
        dir.write("Menu.json", scene.dump());
        World world;
        const std::vector<std::string> errors = world.scenes().validateFile(dir.file("Menu.json"));
        if (*c.says == 0) {
            EXPECT_TRUE(errors.empty()) << errors.front();
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
        }
    }
}

TEST(MainMenu, ALockedOrMissingLevelStartsNothingAndAnOpenOneStartsTheRace) {
    MenuRig rig([](KeyValueStore& s) { s.writeInt(SavedKeys::TotalLevelsUnlocked, 1); });
    rig.menu().showLevelSelection();
    for (int level : {2, 39, 40, -1, 1000}) {
        rig.menu().selectLevel(level);
        rig.world.runFrame();
        EXPECT_EQ(rig.world.scenes().activeIndex(), kMenuScene) << level;
        EXPECT_FALSE(rig.shown("Canvas/Loading")) << level;
        EXPECT_EQ(rig.world.store().readInt(SavedKeys::SelectedLevel, -7), -7) << level;
    }
    rig.menu().selectLevel(1);
    EXPECT_EQ(rig.world.store().readInt(SavedKeys::SelectedLevel, -7), 1);
    rig.world.runFrame();
    EXPECT_EQ(rig.world.scenes().activeIndex(), kRaceScene);
}

TEST(MainMenu, ATapOnALockedLevelSaysWhichWinOpensIt) {
    MenuRig rig([](KeyValueStore& s) {
        s.writeInt(SavedKeys::Consent, 1);
        s.writeInt(SavedKeys::TotalLevelsUnlocked, 1);
    });
    rig.menu().showLevelSelection();
    const struct {
        int button;  // as the level selection numbers them
        const char* notice;
    } cases[] = {{3, "Win level 2 to open it"}, {4, "Win level 3 to open it"}, {40, "Win level 39 to open it"}};
    for (const auto& c : cases) {
        rig.tap("Canvas/LevelSelection/Levels/Level" + std::to_string(c.button));
        EXPECT_EQ(rig.notice(), c.notice) << c.button;
        EXPECT_EQ(rig.world.scenes().activeIndex(), kMenuScene) << c.button;
        EXPECT_FALSE(rig.shown("Canvas/Loading")) << c.button;
    }
    // An open level races, with no word about locks.
    const std::size_t said = rig.world.notices().shown().size();
    rig.tap("Canvas/LevelSelection/Levels/Level2");
    rig.world.runFrame();
    EXPECT_EQ(rig.world.scenes().activeIndex(), kRaceScene);
    EXPECT_EQ(rig.world.notices().shown().size(), said);
}

// Each case gets a rig of its own, so an ad shown in one cannot change the count of another. The
// before step brings up the screen the action starts from, and its ads are left out of the count.
// Going back from the levels asks for 2, going back from the selection for 1.
TEST(MainMenu, EachScreenChangeAsksForItsInterstitials) {
    struct Case {
        const char* name;
        std::function<void(MainMenuScriptHandler&)> before, action;
        int requests;
    };
    auto none = [](MainMenuScriptHandler&) {};
    const Case cases[] = {
        {"showSelectionScene", none, [](auto& m) { m.showSelectionScene(); }, 1},
        {"showLevelSelection", none, [](auto& m) { m.showLevelSelection(); }, 1},
        {"settings open", none, [](auto& m) { m.settingsDialougStatus(true); }, 1},
        {"settings close", none, [](auto& m) { m.settingsDialougStatus(false); }, 0},
        {"back from levels", [](auto& m) { m.showLevelSelection(); }, [](auto& m) { m.backFromLevelSelection(); }, 2},
        {"back from selection", [](auto& m) { m.showSelectionScene(); }, [](auto& m) { m.backFromLevelSelection(); }, 1},
        {"back in the main menu", none, [](auto& m) { m.backFromLevelSelection(); }, 1},
        {"select level", none, [](auto& m) { m.selectLevel(0); }, 0},
        {"sound toggle", none, [](auto& m) { m.SoundToggle(); }, 0},
        {"consent", none, [](auto& m) { m.IAgree(); }, 0},
    };
    for (const Case& c : cases) {
        MenuRig rig;
        rig.adsReady();
        c.before(rig.menu());
        rig.adsReady();  // the ads that came up close and new ones load
        // Taken after the before step and the second wait, so the difference below belongs to the
        // action alone.
        const int before = rig.adsShown();
        c.action(rig.menu());
        EXPECT_EQ(rig.adsShown() - before, c.requests) << c.name;
    }
}

// A player's taps through the menu, a second apart, meet the full-screen ads the network lets
// through: with its frequency cap, one per half minute however many screens change; without it,
// one per request as above.
TEST(MenuAds, TapsThroughTheMenuMeetOneFullScreenAdWithinTheCap) {
    struct Case {
        const char* what;
        const char* taps;
        float cap;
        int ads;
    };
    // Five seconds apart: each interstitial has closed itself before the next tap.
    const char* walk = "200 click Canvas/Consent/Agree\n"
                       "260 click Canvas/MainMenu/Play\n"
                       "560 click Canvas/SelectionScene/Select/ChooseLevel\n"
                       "860 key escape\n"
                       "1160 key escape\n"
                       "1460 key escape\n";
    const char* race = "200 click Canvas/Consent/Agree\n"
                       "260 click Canvas/MainMenu/Play\n"
                       "560 click Canvas/SelectionScene/Select/ChooseLevel\n"
                       "860 click Canvas/LevelSelection/Levels/Level1\n";
    const Case cases[] = {
        {"levels and back to the main menu, and back once more there", walk, 30.f, 1},
        {"the same taps uncapped", walk, 0.f, 6},
        {"into a race", race, 30.f, 1},
        {"into a race uncapped", race, 0.f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuRig rig;
        SimulatedAds& sim = SimulatedAds::of(rig.world);
        AdSettings s = sim.settings();
        s.frequencyCap = c.cap;
        sim.setSettings(s);
        ScriptedInput taps;
        std::string error;
        ASSERT_TRUE(taps.parse(c.taps, "taps", error)) << error;
        rig.world.setInputSource(&taps);
        std::set<int> seen;  // every full-screen ad that came on screen
        for (int frame = 0; frame < 60 * 32; ++frame) {
            rig.world.runFrame();
            for (const SimulatedAds::OnScreen& ad : sim.onScreen())
                if (ad.fullScreen()) seen.insert(ad.id);
        }
        EXPECT_EQ(int(seen.size()), c.ads);
        if (c.taps == race) EXPECT_EQ(rig.world.scenes().activeIndex(), kRaceScene);
        else EXPECT_TRUE(rig.shown("Canvas/MainMenu"));
    }
}

// One press undoes one layer. With the settings open over the levels, the first press closes the
// settings and leaves the levels showing, and the next ones go to the selection and then to the
// main menu. A further press there leaves the main menu showing.
TEST(MainMenu, TheBackKeyClosesTheDialogOnTopThenWalksLevelsSelectionMenu) {
    MenuRig rig;
    rig.back();  // the unanswered consent closes, to be asked again next time
    EXPECT_FALSE(rig.shown("Canvas/Consent"));
    // Closing the panel must not count as agreeing, so the saved consent is still 0.
    EXPECT_EQ(rig.world.store().readInt(SavedKeys::Consent, 0), 0);
    rig.menu().showLevelSelection();
    rig.menu().settingsDialougStatus(true);
    rig.back();
    EXPECT_FALSE(rig.shown("Canvas/Settings"));
    EXPECT_TRUE(rig.shown("Canvas/LevelSelection"));
    // Cleared here so that the list below holds the vibration of the next press and nothing from
    // the calls before it.
    rig.world.vibration().clearRequests();
    rig.back();
    EXPECT_TRUE(rig.shown("Canvas/SelectionScene"));
    EXPECT_FALSE(rig.shown("Canvas/LevelSelection"));
    EXPECT_EQ(rig.world.vibration().requests(), std::vector<int>{90});
    rig.back();
    EXPECT_TRUE(rig.shown("Canvas/MainMenu"));
    EXPECT_FALSE(rig.shown("Canvas/SelectionScene"));
    rig.back();
    EXPECT_TRUE(rig.shown("Canvas/MainMenu"));
}

namespace {

// A player's tap on `path` in the next frame.
void press(MenuRig& rig, const std::string& path) {
    ScriptedInput taps;
    std::string error;
    ASSERT_TRUE(taps.parse(std::to_string(rig.world.clock().frameCount() + 1) + " click " + path + "\n", "taps", error)) << error;
    rig.world.setInputSource(&taps);
    rig.world.runFrames(2);
    rig.world.setInputSource(&rig.keys);
}

// Every request the ads made so far asked for personalised ads (`yes`) or for none.
void requestsWere(MenuRig& rig, bool yes) {
    const auto& requests = SimulatedAds::of(rig.world).requests();
    ASSERT_FALSE(requests.empty());
    for (const SimulatedAds::Request& r : requests) EXPECT_EQ(r.personalised, yes) << r.what << " " << r.detail;
}

} // namespace

// The consent panel says what it asks, in plain words, and takes three answers (and the back
// key). What is saved, whether the ads may use the player's data, and when it asks again: at
// the menu's next visit in this run, and at the next run.
TEST(MainMenu, EachConsentAnswerIsKeptAsGivenAndTheAdsFollowIt) {
    struct Case {
        const char* what;
        const char* button;  // on the panel; null: the back key
        bool agreed;         // "Consent" saved as 1; otherwise no value saved at all
        bool askedAgainThisRun;
        bool askedNextRun;
    };
    const Case cases[] = {
        {"I agree", "Canvas/Consent/Agree", true, false, false},
        {"Not now", "Canvas/Consent/NotNow", false, false, true},
        {"the back key", nullptr, false, true, true},
        {"the privacy policy", "Canvas/Consent/Privacy", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir data;
        KeyValueStore saved(data.file("saved.db"));
        MenuRig rig({}, kMenuScene, &saved);
        rig.world.links().setOpener([](const std::string&) { return true; });
        ASSERT_TRUE(rig.shown("Canvas/Consent"));
        const std::string asks = rig.at("Canvas/Consent/Text").getComponent<TextLabel>()->text;
        EXPECT_NE(asks.find("data"), std::string::npos) << asks;
        // Plain buttons: a label and nothing drawn beside it.
        for (const char* answer : {"Agree", "NotNow", "Privacy"}) {
            SceneObject& b = rig.at(std::string("Canvas/Consent/") + answer);
            ASSERT_EQ(b.childCount(), 1u) << answer;
            EXPECT_NE(b.child(0)->getComponent<TextLabel>(), nullptr) << answer;
        }
        // The page's test taps "I agree" at (270, 635) of a 540 x 960 page, "Privacy policy" at
        // (270, 725).
        for (const auto& [answer, spot] : {std::pair{"Agree", glm::vec2(270, 635)}, std::pair{"Privacy", glm::vec2(270, 725)}})
            EXPECT_TRUE(rig.at(std::string("Canvas/Consent/") + answer).getComponent<UiRect>()->screenRect(glm::vec2(540, 960)).contains(spot))
                << answer;
        requestsWere(rig, false);  // nothing personalised before an answer

        LogCapture log(LogCapture::From::ThisThread);
        if (c.button) press(rig, c.button);
        else rig.back();
        EXPECT_FALSE(rig.shown("Canvas/Consent"));
        EXPECT_EQ(saved.has(SavedKeys::Consent), c.agreed);
        EXPECT_EQ(saved.readInt(SavedKeys::Consent, 0), c.agreed ? 1 : 0);
        SimulatedAds& ads = SimulatedAds::of(rig.world);
        ads.clearRequests();
        rig.menu().ShowRewardedVideo();
        ASSERT_EQ(ads.requests().size(), 1u);
        EXPECT_EQ(ads.requests()[0].personalised, c.agreed);
        EXPECT_TRUE(log.contains(c.agreed ? "ads (simulated): video show rewardedVideo (personalised)"
                                          : "ads (simulated): video show rewardedVideo (not personalised)"));
        rig.world.runFrames(600);  // the video ends

        rig.world.scenes().load(kMenuScene);  // home again, from a race
        rig.world.runFrames(2);
        EXPECT_EQ(rig.shown("Canvas/Consent"), c.askedAgainThisRun);

        MenuRig next({}, kMenuScene, &saved);
        EXPECT_EQ(next.shown("Canvas/Consent"), c.askedNextRun);
        requestsWere(next, c.agreed);  // from the first request on
    }
}

// Clearing everything saved starts from nothing: the panel asks at once, even after "Not now"
// in this run, and the ads are not personalised any more.
TEST(MainMenu, ClearingAsksForConsentAgainAndStopsPersonalisedAds) {
    for (const char* answer : {"Canvas/Consent/Agree", "Canvas/Consent/NotNow"}) {
        SCOPED_TRACE(answer);
        MenuRig rig;
        press(rig, answer);
        rig.menu().ClearData();
        rig.world.runFrames(2);
        EXPECT_TRUE(rig.shown("Canvas/Consent"));
        EXPECT_FALSE(rig.world.system<AdServices>().personalised());
        SimulatedAds::of(rig.world).clearRequests();
        rig.menu().ShowRewardedVideo();
        requestsWere(rig, false);
    }
}

// On the main menu back asks for its interstitial each time; a second back within 2 s of the
// first leaves the game, and a first one says how ("Press back again to leave"). A back that
// closes a dialog or walks back to the main menu is no first back.
TEST(MainMenu, BackTwiceWithinTwoSecondsOnTheMainMenuLeaves) {
    struct Case {
        const char* what;
        std::function<void(MenuRig&)> before;  // with the consent answered, on the main menu
        int gapFrames;                          // between the last two backs
        bool leaves;
        int notices;
        int ads;  // interstitials of the two backs
    };
    auto none = [](MenuRig&) {};
    const Case cases[] = {
        {"a second apart", none, 60, true, 1, 2},
        {"two seconds apart", none, 120, true, 1, 2},
        {"three seconds apart", none, 180, false, 2, 2},
        {"the first back closed the settings", [](MenuRig& r) { r.menu().settingsDialougStatus(true); }, 60, false, 1, 1},
        {"the first back walked back from the store", [](MenuRig& r) { r.menu().showSelectionScene(); }, 60, false, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuRig rig;
        rig.menu().IAgree();
        c.before(rig);
        rig.adsReady();
        const int ads = rig.adsShown();
        rig.back();
        rig.world.runFrames(c.gapFrames - 1);
        rig.back();
        EXPECT_EQ(rig.world.lifecycle().leaveRequested(), c.leaves);
        EXPECT_TRUE(rig.shown("Canvas/MainMenu"));
        EXPECT_EQ(rig.adsShown() - ads, c.ads) << "each back still asks for its interstitial";
        int notices = 0;
        for (const Notices::Shown& n : rig.world.notices().shown()) notices += n.text == "Press back again to leave";
        EXPECT_EQ(notices, c.notices);
    }
}

TEST(MainMenu, TheSoundToggleShowsTheRealStateAndIsKeptForTheNextVisit) {
    MenuRig rig;
    auto icon = [&] { return rig.at("Canvas/Settings/Sound/Icon").getComponent<Image>()->picture; };
    EXPECT_EQ(icon(), "IconSoundOn");
    rig.menu().SoundToggle();
    EXPECT_EQ(icon(), "IconSoundOff");
    EXPECT_EQ(rig.world.system<AudioMixer>().volume(), 0.f);
    // The menu loaded again (back from a race) starts muted, with the icon to match.
    rig.world.scenes().load(kMenuScene);
    rig.world.runFrames(2);
    EXPECT_EQ(icon(), "IconSoundOff");
    EXPECT_EQ(rig.world.system<AudioMixer>().volume(), 0.f);
    rig.menu().SoundToggle();
    EXPECT_EQ(icon(), "IconSoundOn");
    EXPECT_EQ(rig.world.system<AudioMixer>().volume(), 1.f);
    EXPECT_EQ(rig.world.store().readFloat(SavedKeys::Vol, 0.f), 1.f);
}

// The ghosts' switch, by touch: its tap turns the ghosts off and saves it; a new run on the same
// saved store shows it off, races with no ghost even against a friend's run, and its tap turns
// them on again. The back key still closes the settings panel.
TEST(MainMenu, TheGhostsSwitchIsSavedForTheNextRunAndTheRaceKeepsIt) {
    test::TempDir data;
    const std::string file = data.file("ghosts.sqlite");
    int made = 0;
    test::GhostMakerScope maker([&](const RunRecord&, std::string&) {
        ++made;
        return std::make_unique<test::StandInGhost>([](std::uint32_t) { return GhostPose{}; }, 1, 1);
    });
    auto state = [](MenuRig& rig) { return rig.at("Canvas/Settings/Ghosts/State").getComponent<TextLabel>()->text; };
    // A race of level 1 against a friend's run of it, from this menu: whether it has a ghost.
    auto raceHasGhost = [](MenuRig& rig) {
        RunRecord friendRun;
        friendRun.level = 0;
        friendRun.won = true;
        friendRun.raceFrames = 600;
        rig.world.system<GhostChoice>().set(friendRun);
        rig.menu().showLevelSelection();
        rig.menu().selectLevel(0);
        for (int i = 0; i < 600 && rig.world.scenes().activeIndex() != kRaceScene; ++i) rig.world.runFrame();
        rig.world.runFrames(2);
        EXPECT_EQ(rig.world.scenes().activeIndex(), kRaceScene);
        return GhostRunner::instance && GhostRunner::instance->ghost() != nullptr;
    };
    {
        KeyValueStore saved(file);
        MenuRig rig({}, kMenuScene, &saved);
        rig.menu().IAgree();
        rig.menu().settingsDialougStatus(true);
        rig.world.runFrames(30);  // the panel slides in
        EXPECT_EQ(state(rig), "On");
        press(rig, "Canvas/Settings/Ghosts");
        EXPECT_EQ(state(rig), "Off");
        EXPECT_EQ(rig.world.store().readInt(SavedKeys::Ghosts, 1), 0);
        rig.back();
        EXPECT_FALSE(rig.shown("Canvas/Settings"));
    }
    {
        KeyValueStore saved(file);
        MenuRig rig({}, kMenuScene, &saved);
        rig.menu().settingsDialougStatus(true);
        rig.world.runFrames(30);
        EXPECT_EQ(state(rig), "Off");
        rig.back();
        EXPECT_FALSE(raceHasGhost(rig));
        EXPECT_EQ(made, 0);
    }
    {
        KeyValueStore saved(file);
        MenuRig rig({}, kMenuScene, &saved);
        rig.menu().settingsDialougStatus(true);
        rig.world.runFrames(30);
        press(rig, "Canvas/Settings/Ghosts");
        EXPECT_EQ(state(rig), "On");
        rig.back();
        EXPECT_TRUE(raceHasGhost(rig));
        EXPECT_EQ(made, 1);
    }
}

TEST(MainMenu, ARewardedVideoPaysOnceEvenAfterTheMenuCameBack) {
    MenuRig rig;
    rig.world.scenes().load(kMenuScene);  // a second visit subscribes a new menu; the old one is gone
    rig.world.runFrames(2);
    const int before = rig.balance();
    EXPECT_EQ(AdsManager::onRewardedAdShown->raise(), 1);
    EXPECT_EQ(rig.balance(), before + rig.menu().coinstoadd);
    EXPECT_EQ(rig.coinLabel(), std::to_string(before + rig.menu().coinstoadd));
}

TEST(MainMenu, AFinishedVideoShowsItsCoinsArriving) {
    constexpr int kTop = std::numeric_limits<int>::max();
    const struct {
        const char* name;
        int balance;
        const char* notice;  // "" when nothing arrives
        int after;
    } cases[] = {
        {"the video's whole pay", 1000, "+250 coins", 1250},
        {"a balance it fills", kTop - 100, "+100 coins", kTop},
        {"a full balance", kTop, "", kTop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRig rig([&](KeyValueStore& s) {
            s.writeInt(SavedKeys::FirstTimeComing, 1);
            s.writeInt(SavedKeys::Consent, 1);
            s.writeInt(SavedKeys::TotalCoinsEarned, c.balance);
        });
        ASSERT_EQ(rig.menu().coinstoadd, 250);
        EXPECT_EQ(AdsManager::onRewardedAdShown->raise(), 1);
        // At once, in the same frame as the pay.
        EXPECT_EQ(rig.coinLabel(), std::to_string(c.after));
        EXPECT_EQ(rig.notice(), c.notice);
        rig.world.runFrame();
        EXPECT_EQ(rig.notice(), c.notice);
    }
}

TEST(MainMenu, PayoutsNearTheTopOfTheBalanceFillItAndNeverWrap) {
    constexpr int kTop = std::numeric_limits<int>::max();
    struct Case {
        const char* name;
        int balance, kept;  // saved before: the balance and the daily rewards' own count
        bool video;         // a rewarded video, else the first day's daily reward
        int balanceAfter, keptAfter;
    };
    const Case cases[] = {
        {"a video just under the top", kTop - 100, 0, true, kTop, 0},
        {"a video at the top", kTop, 0, true, kTop, 0},
        {"a daily reward just under the top", kTop - 40, kTop - 40, false, kTop, kTop},
        {"a daily reward at the top", kTop, kTop, false, kTop, kTop},
        {"a video over a balance saved below 0", -5000, 0, true, 250, 0},
        {"a daily reward over counts saved below 0", -5000, -5000, false, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRig rig([&](KeyValueStore& s) {
            s.writeInt(SavedKeys::FirstTimeComing, 1);
            s.writeInt(SavedKeys::TotalCoinsEarned, c.balance);
            s.writeInt(SavedKeys::MyReward, c.kept);
        });
        if (c.video) {
            EXPECT_EQ(AdsManager::onRewardedAdShown->raise(), 1);
        } else {
            rig.daily().calendar().setToday(1000);
            rig.daily().Claim();
        }
        EXPECT_EQ(rig.balance(), c.balanceAfter);
        EXPECT_EQ(rig.world.store().readInt(SavedKeys::MyReward, 0), c.keptAfter);
        EXPECT_EQ(rig.coinLabel(), std::to_string(c.balanceAfter));
    }
}

TEST(MainMenu, TheDailyRewardPaysCoinsOnceADayAndRestartsAfterAMissedDay) {
    MenuRig rig;
    // setToday on this calendar replaces the date, so the test can move through the days,
    // backwards too, without the machine's clock.
    DailyRewardCalendar& cal = rig.daily().calendar();
    int balance = rig.balance(), kept = 0;
    struct Step {
        int day;
        int paid;  // 0: nothing to claim
    };
    // Days 1000, 1001 and 1002 follow on and pay 100, 200 and 300. Day 1005 comes after a gap and
    // starts again at 100. Day 1004 then lies before the last claim and pays nothing, and going
    // there does not open day 1005 a second time. Day 1006 follows the claim on 1005 and pays 200.
    // The sum is 900, so a balance of 5000 ends at 5900.
    const Step steps[] = {{1000, 100}, {1000, 0}, {1001, 200}, {1002, 300}, {1005, 100}, {1004, 0}, {1005, 0}, {1006, 200}};
    for (const Step& s : steps) {
        cal.setToday(s.day);
        // Called on the days with nothing to claim as well, since a refused claim must leave the
        // balance, the saved reward total and the label as they were.
        rig.daily().Claim();
        balance += s.paid;
        kept += s.paid;
        EXPECT_EQ(rig.balance(), balance) << "day " << s.day;
        EXPECT_EQ(rig.world.store().readInt(SavedKeys::MyReward, 0), kept) << "day " << s.day;
        EXPECT_EQ(rig.coinLabel(), std::to_string(balance));
    }
}

// A claim is all or nothing: on a full disk its day, its record and its coins all fail to
// land, so nothing is paid and the player is told; when there is room the same day pays once.
TEST(MainMenu, ADailyClaimThatCannotBeSavedPaysNothingAndTheDayPaysOnceLater) {
    constexpr int kDay = 20000;
    test::TempDir data;
    test::PhoneDisk disk;
    const std::string file = data.file(kStoreFileName);
    KeyValueStore{file}.writeInt("made", 1);  // the file as a closed run leaves it
    KeyValueStore store(file);
    // The last run's writes are still in the journal, which a checkpoint would free.
    for (const char* key : {SavedKeys::Consent, SavedKeys::FirstTimeComing}) store.writeInt(key, 1);
    store.writeInt(SavedKeys::TotalCoinsEarned, 5000);
    store.writeInt(SavedKeys::MyReward, 250);
    {
        MenuRig rig({}, kMenuScene, &store);
        DailyRewardCalendar& calendar = rig.daily().calendar();
        calendar.setToday(kDay);
        disk.fill();
        rig.daily().Claim();
        disk.makeRoom();
        EXPECT_GT(disk.refusals(), 0) << "the disk was never full";
        EXPECT_TRUE(rig.world.notices().wasShown(SavedKeys::notSavedNotice));
        EXPECT_EQ(rig.balance(), 5000);
        EXPECT_EQ(rig.coinLabel(), "5000");
        EXPECT_EQ(store.readInt(SavedKeys::MyReward, 0), 250);
        EXPECT_TRUE(calendar.canClaim());
        {
            const KeyValueStore file_(file);  // what the next run finds
            EXPECT_EQ(file_.readInt(SavedKeys::TotalCoinsEarned, 0), 5000);
            EXPECT_EQ(file_.readInt(SavedKeys::MyReward, 0), 250);
            EXPECT_FALSE(file_.has(DailyRewardCalendar::kLastClaimDayKey));
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            rig.daily().Claim();
            EXPECT_EQ(rig.balance(), 5100) << "claim " << attempt + 2;
            EXPECT_EQ(rig.coinLabel(), "5100");
            EXPECT_EQ(store.readInt(SavedKeys::MyReward, 0), 350);
        }
    }
    const KeyValueStore next(file);
    EXPECT_EQ(next.readInt(SavedKeys::TotalCoinsEarned, 0), 5100);
    EXPECT_EQ(next.readInt(SavedKeys::MyReward, 0), 350);
    EXPECT_EQ(next.readInt(DailyRewardCalendar::kLastClaimDayKey, 0), kDay);
}

// Runs of the game sharing one saved store (one data folder), all claiming the daily reward
// at the same moment on a phone's slow storage, pay it once between them, and the record and
// the coins agree: no run acts on values another is about to change.
// Runs on one data folder at once (forks, syncs slowed so they overlap): each opens the store,
// starts the menu, waits at a gate, then does its one act when the gate opens for all.
struct SharedRuns {
    const char* name;
    bool granted;  // the first-run grant was made before
    std::function<void(MenuRig&)> act;
    int coins;     // the balance afterwards
    int myReward;  // "MY_REWARD_KEY" afterwards
    friend void PrintTo(const SharedRuns& c, std::ostream* os) { *os << c.name; }
};

class RunsSharingASavedStore : public ::testing::TestWithParam<SharedRuns> {};

TEST_P(RunsSharingASavedStore, PayOnceEachAndLoseNoUpdate) {
    constexpr int kRuns = 8;
    const SharedRuns& c = GetParam();
    test::TempDir data;
    const std::string file = data.file(kStoreFileName);
    {
        KeyValueStore store(file);
        store.writeInt(SavedKeys::Consent, 1);
        store.writeInt(SavedKeys::unlockedPlayer(0), 1);
        if (c.granted) {
            store.writeInt(SavedKeys::FirstTimeComing, 1);
            store.writeInt(SavedKeys::TotalCoinsEarned, 5000);
        }
    }
    int ready[2], gate[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> runs;
    for (int i = 0; i < kRuns; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            close(gate[1]);
            test::PhoneDisk disk;
            disk.slowSyncs(std::chrono::milliseconds(20));
            KeyValueStore store(file);
            char go = 0;
            if (c.granted) {
                MenuRig rig({}, kMenuScene, &store);
                if (write(ready[1], "r", 1) != 1 || read(gate[0], &go, 1) != 0) _exit(2);  // the gate opens by closing
                c.act(rig);
            } else {
                // The menu's start makes the grant: the gate stands before it.
                if (write(ready[1], "r", 1) != 1 || read(gate[0], &go, 1) != 0) _exit(2);
                MenuRig rig({}, kMenuScene, &store);
                c.act(rig);
            }
            _exit(0);
        }
        if (pid > 0) runs.push_back(pid);
    }
    close(ready[1]);
    close(gate[0]);
    // Every run at the gate (bounded: a run that dies closes its end), then all go at once.
    int atGate = 0;
    for (char ch = 0; atGate < kRuns;) {
        pollfd in{ready[0], POLLIN, 0};
        if (poll(&in, 1, 30'000) <= 0 || read(ready[0], &ch, 1) != 1) break;
        ++atGate;
    }
    close(gate[1]);
    close(ready[0]);
    EXPECT_EQ(atGate, kRuns);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (pid_t pid : runs) {
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a run ended with status " << status;
    }
    EXPECT_EQ(int(runs.size()), kRuns);
    const KeyValueStore after(file);
    EXPECT_EQ(after.readInt(SavedKeys::MyReward, 0), c.myReward);
    EXPECT_EQ(after.readInt(SavedKeys::TotalCoinsEarned, 0), c.coins);
}

INSTANTIATE_TEST_SUITE_P(
    MainMenu, RunsSharingASavedStore,
    ::testing::Values(
        // One day's claim among them all.
        SharedRuns{"DailyReward", true,
                   [](MenuRig& rig) {
                       rig.daily().calendar().setToday(20000);
                       rig.daily().Claim();
                   },
                   5100, 100},
        // Every run's video pays, none overwrites another's.
        SharedRuns{"RewardedVideo", true, [](MenuRig&) { AdsManager::onRewardedAdShown->raise(); }, 5000 + 8 * 250, 0},
        // The grant once, then each run's video on top of it.
        SharedRuns{"FirstRunGrant", false, [](MenuRig&) { AdsManager::onRewardedAdShown->raise(); }, 5000 + 8 * 250, 0}),
    [](const ::testing::TestParamInfo<SharedRuns>& info) { return std::string(info.param.name); });

// Consent is saved as already given, so the panel that shows at the end can come from nothing but
// the clearing. Asking changes no saved value: after the back key the 5 unlocked levels are still
// there, and they go when ClearData is called.
TEST(MainMenu, ClearingAsksFirstThenStartsAgainFromNothing) {
    MenuRig rig([](KeyValueStore& s) {
        s.writeInt(SavedKeys::Consent, 1);
        s.writeInt(SavedKeys::TotalLevelsUnlocked, 5);
        s.writeInt(SavedKeys::unlockedPlayer(2), 1);
    });
    rig.menu().AskClearData();
    EXPECT_TRUE(rig.shown("Canvas/ClearDataConfirm"));
    rig.back();  // changed their mind
    EXPECT_FALSE(rig.shown("Canvas/ClearDataConfirm"));
    EXPECT_EQ(rig.world.store().readInt(SavedKeys::TotalLevelsUnlocked, 0), 5);
    rig.menu().AskClearData();
    rig.menu().ClearData();
    rig.world.runFrames(2);
    EXPECT_TRUE(rig.shown("Canvas/Consent"));
    EXPECT_EQ(rig.balance(), 5000);
    EXPECT_EQ(rig.world.store().readInt(SavedKeys::unlockedPlayer(2), 0), 0);
    rig.menu().showLevelSelection();
    EXPECT_FALSE(rig.locked(0));
    EXPECT_TRUE(rig.locked(1));
}

TEST(MainMenu, TheLoadingBarFillsIn167Frames) {
    MenuRig rig;
    // Sets the bar going by hand, without choosing a level, so its timing is measured while the
    // menu stays the active scene. After 166 frames it must still be running, and the next one
    // ends it with the fill at exactly 1.
    rig.menu().isLoading = true;
    rig.menu().LoadingBar->setFillAmount(0.f);
    rig.world.runFrames(166);
    EXPECT_TRUE(rig.menu().isLoading);
    rig.world.runFrame();
    EXPECT_FALSE(rig.menu().isLoading);
    EXPECT_EQ(rig.menu().LoadingBar->fillAmount(), 1.f);
}

TEST(CharacterStore, BuyingSelectingAndBrowsingKeepTheRules) {
    struct Case {
        const char* name;
        int balance;
        bool ownsOne;
        std::function<void(SelectionStoreHandler&)> act;
        int balanceAfter;
        bool ownsOneAfter;
        bool notEnoughPanel;
    };
    auto toOne = [](SelectionStoreHandler& s) { s.leftRightState(true); };
    const Case cases[] = {
        {"exactly the price", 1500, false, [&](auto& s) { toOne(s); s.buyProduct(); }, 0, true, false},
        {"one coin short", 1499, false, [&](auto& s) { toOne(s); s.buyProduct(); }, 1499, false, true},
        {"already owned", 4000, true, [&](auto& s) { toOne(s); s.buyProduct(); }, 4000, true, false},
        {"not owned, select", 4000, false, [&](auto& s) { toOne(s); s.selectedPlayer(); }, 4000, false, false},
        // A balance saved below 0 shows and pays as 0, and is never taken further down.
        {"a balance saved below 0", -5000, false, [&](auto& s) { toOne(s); s.buyProduct(); }, 0, false, true},
        {"the smallest int saved", std::numeric_limits<int>::min(), false, [&](auto& s) { toOne(s); s.buyProduct(); }, 0, false, true},
    };
    for (const Case& c : cases) {
        MenuRig rig([&](KeyValueStore& s) {
            s.writeInt(SavedKeys::FirstTimeComing, 1);
            s.writeInt(SavedKeys::TotalCoinsEarned, c.balance);
            if (c.ownsOne) s.writeInt(SavedKeys::unlockedPlayer(1), 1);
        });
        rig.menu().showSelectionScene();
        c.act(rig.store());
        rig.world.runFrame();
        EXPECT_EQ(rig.balance(), c.balanceAfter) << c.name;
        EXPECT_EQ(rig.store().owned(1), c.ownsOneAfter) << c.name;
        EXPECT_EQ(rig.shown("Canvas/NotEnoughCoins"), c.notEnoughPanel) << c.name;
        EXPECT_TRUE(rig.shown("Canvas/SelectionScene")) << c.name;  // the panel shows over it
        EXPECT_EQ(rig.coinLabel(), std::to_string(c.balanceAfter)) << c.name;
        EXPECT_EQ(rig.world.scenes().activeIndex(), kMenuScene) << c.name;
        if (c.notEnoughPanel) {
            rig.back();  // the phone's back key is the panel's OK
            EXPECT_TRUE(rig.shown("Canvas/SelectionScene"));
        }
        EXPECT_EQ(rig.shown("Canvas/SelectionScene/Select"), c.ownsOneAfter && !c.notEnoughPanel) << c.name;
    }
    // The arrows stay within the row, whoever calls them.
    MenuRig rig;
    for (int i = 0; i < 10; ++i) rig.store().leftRightState(true);
    EXPECT_EQ(rig.store().currentSelected, 5);
    EXPECT_FALSE(rig.shown("Canvas/SelectionScene/Right"));
    for (int i = 0; i < 10; ++i) rig.store().leftRightState(false);
    EXPECT_EQ(rig.store().currentSelected, 0);
    EXPECT_TRUE(rig.at("Characters/Runner0").activeSelf());
    EXPECT_FALSE(rig.at("Characters/Runner5").activeSelf());
}

TEST(CharacterStore, BuyIsDimmedWhileTheBalanceIsShortAndATapSaysWhy) {
    MenuRig rig([](KeyValueStore& s) {
        s.writeInt(SavedKeys::FirstTimeComing, 1);
        s.writeInt(SavedKeys::Consent, 1);
        s.writeInt(SavedKeys::TotalCoinsEarned, 1499);
    });
    Image& buy = *rig.at("Canvas/SelectionScene/Buy").getComponent<Image>();
    TextLabel& word = *rig.at("Canvas/SelectionScene/Buy/Label").getComponent<TextLabel>();
    const Color own = buy.color, ownWord = word.color;
    // The whole button reads dimmer, its "Buy" with it.
    auto dimmed = [&] { return rig.store().buyDimmed() && buy.color != own && buy.color.a < own.a && word.color != ownWord; };
    rig.menu().showSelectionScene();
    rig.tap("Canvas/SelectionScene/Right");  // runner 1, 1500 coins
    ASSERT_TRUE(rig.shown("Canvas/SelectionScene/Buy"));
    EXPECT_TRUE(dimmed()) << "1499 coins do not pay 1500";

    // The dimmed Buy still answers a tap: the panel says why, and charges nothing.
    rig.tap("Canvas/SelectionScene/Buy");
    EXPECT_TRUE(rig.shown("Canvas/NotEnoughCoins"));
    EXPECT_EQ(rig.balance(), 1499);
    rig.back();
    ASSERT_TRUE(rig.shown("Canvas/SelectionScene"));

    // Coins arriving while the store shows light it up at once; a dearer runner dims it again.
    EXPECT_EQ(AdsManager::onRewardedAdShown->raise(), 1);
    EXPECT_FALSE(dimmed());
    EXPECT_EQ(buy.color, own);
    EXPECT_EQ(word.color, ownWord);
    rig.tap("Canvas/SelectionScene/Right");  // runner 2, 3000 coins
    EXPECT_TRUE(dimmed()) << "1749 coins do not pay 3000";
    rig.tap("Canvas/SelectionScene/Left");
    EXPECT_EQ(buy.color, own);
    rig.tap("Canvas/SelectionScene/Buy");
    EXPECT_TRUE(rig.store().owned(1));
    EXPECT_EQ(rig.balance(), 249);
    EXPECT_FALSE(rig.shown("Canvas/NotEnoughCoins"));

    // Once bought, the next runner's Buy is dimmed by what is left.
    rig.tap("Canvas/SelectionScene/Right");
    EXPECT_TRUE(dimmed());

    // A store opened on a runner the balance covers starts in the Buy's own colour.
    MenuRig rich([](KeyValueStore& s) {
        s.writeInt(SavedKeys::FirstTimeComing, 1);
        s.writeInt(SavedKeys::TotalCoinsEarned, 1500);
    });
    rich.menu().showSelectionScene();
    rich.tap("Canvas/SelectionScene/Right");
    EXPECT_FALSE(rich.store().buyDimmed());
    EXPECT_EQ(rich.at("Canvas/SelectionScene/Buy").getComponent<Image>()->color, own);
}

// "Not enough coins" shows over the store, which stays as it was behind it: the runner on show,
// its price and Buy. The panel's video is the rewarded one and pays what "Free coins" pays;
// OK, the back key and the video's end each bring the store back as it was.
TEST(CharacterStore, NotEnoughCoinsOffersTheVideoAndClosesBackToTheStoreAsItWas) {
    using End = AdSettings::VideoEnd;
    struct Case {
        const char* what;
        const char* tap;  // on the panel; null: the back key
        End videoEnd;
        int paid;
    };
    const Case cases[] = {
        {"OK", "Canvas/NotEnoughCoins/Ok", End::Finished, 0},
        {"the back key", nullptr, End::Finished, 0},
        {"the video, watched to its end", "Canvas/NotEnoughCoins/Video", End::Finished, 250},
        {"the video, skipped", "Canvas/NotEnoughCoins/Video", End::Skipped, 0},
        {"the video, none to show", "Canvas/NotEnoughCoins/Video", End::Failed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuRig rig([](KeyValueStore& s) {
            s.writeInt(SavedKeys::Consent, 1);
            s.writeInt(SavedKeys::FirstTimeComing, 1);
            s.writeInt(SavedKeys::TotalCoinsEarned, 5000);
        });
        SimulatedAds& ads = SimulatedAds::of(rig.world);
        AdSettings settings = ads.settings();
        settings.videoEnd = c.videoEnd;
        ads.setSettings(settings);
        auto adsEnd = [&] {
            for (int i = 0; i < 1200 && ads.fullScreen(); ++i) rig.world.runFrame();
            rig.world.runFrames(2);
        };
        rig.adsReady();
        rig.menu().showSelectionScene();
        adsEnd();
        for (int i = 0; i < 5; ++i) rig.store().leftRightState(true);  // the last runner: 8000
        press(rig, "Canvas/SelectionScene/Buy");
        ASSERT_TRUE(rig.shown("Canvas/NotEnoughCoins"));
        auto storeAsItWas = [&](const char* when) {
            SCOPED_TRACE(when);
            EXPECT_TRUE(rig.shown("Canvas/SelectionScene"));
            EXPECT_EQ(rig.store().currentSelected, 5);
            for (int k = 0; k < 6; ++k) EXPECT_EQ(rig.at("Characters/Runner" + std::to_string(k)).activeSelf(), k == 5) << k;
            EXPECT_TRUE(rig.shown("Canvas/SelectionScene/Price"));
            EXPECT_EQ(rig.at("Canvas/SelectionScene/Price/Cost").getComponent<TextLabel>()->text, "8000");
            EXPECT_TRUE(rig.shown("Canvas/SelectionScene/Buy"));
            EXPECT_FALSE(rig.shown("Canvas/SelectionScene/Select"));
            EXPECT_TRUE(rig.shown("Canvas/SelectionScene/Left"));
        };
        storeAsItWas("behind the panel");
        ads.clearRequests();
        if (c.tap) press(rig, c.tap);
        else rig.back();
        adsEnd();
        EXPECT_FALSE(rig.shown("Canvas/NotEnoughCoins"));
        storeAsItWas("after the panel");
        const bool video = c.tap && std::string(c.tap).ends_with("Video");
        EXPECT_EQ(ads.count("video show"), video ? 1 : 0);
        if (video) {
            EXPECT_EQ(ads.requests()[0].detail, SimulatedAds::kRewardedPlacement);
        }
        EXPECT_EQ(rig.balance(), 5000 + c.paid);
        EXPECT_EQ(rig.coinLabel(), std::to_string(5000 + c.paid));
        EXPECT_EQ(rig.store().owned(5), false);
    }
}

TEST(CharacterStore, SelectingLoadsTheRaceWithTheBoughtCharacterAndTakesNoMorePresses) {
    MenuRig rig([](KeyValueStore& s) {
        s.writeInt(SavedKeys::FirstTimeComing, 1);
        s.writeInt(SavedKeys::TotalCoinsEarned, 2000);
    });
    rig.menu().showSelectionScene();
    rig.store().leftRightState(true);
    rig.store().buyProduct();
    rig.store().selectedPlayer();
    EXPECT_TRUE(rig.shown("Canvas/Loading"));
    EXPECT_FALSE(rig.shown("Canvas/SelectionScene"));  // hidden, and the load goes on
    rig.store().leftRightState(true);  // presses while it loads change nothing
    rig.store().buyProduct();
    EXPECT_EQ(rig.store().currentSelected, 1);
    for (int i = 0; i < 600 && rig.world.scenes().activeIndex() != kRaceScene; ++i) rig.world.runFrame();
    ASSERT_EQ(rig.world.scenes().activeIndex(), kRaceScene);
    rig.world.runFrames(2);
    EXPECT_EQ(rig.world.store().readInt(SavedKeys::currentSelectedPlayer, 0), 1);
    EXPECT_EQ(GameConstant::playerIndex, 1);
    ASSERT_TRUE(GamePlay::instance);
    EXPECT_TRUE(GamePlay::instance->player[1]->activeSelf());
    EXPECT_FALSE(GamePlay::instance->player[0]->activeSelf());
    EXPECT_EQ(rig.balance(), 500);
}

// The whole loop with taps by object path: splash, menu, the store buys character 1, level 1,
// a win by the race driver, home, and level 2 is open with the balance right.
TEST(FrontEnd, AWholeLoopFromTheSplashThroughAWonRaceAndHome) {
    freshRun();
    World world;
    std::ostringstream err;
    ASSERT_TRUE(Game::registerScenes(world, err)) << err.str();
    ScriptedInput taps;
    std::string error;
    ASSERT_TRUE(taps.parse("200 click Canvas/Consent/Agree\n"
                           "210 click Canvas/MainMenu/Play\n"
                           "220 click Canvas/SelectionScene/Right\n"
                           "230 click Canvas/SelectionScene/Buy\n"
                           "240 click Canvas/SelectionScene/Select/ChooseLevel\n"
                           "250 click Canvas/LevelSelection/Levels/Level1\n",
                           "taps", error))
        << error;
    world.setInputSource(&taps);
    ASSERT_TRUE(world.scenes().loadNow(kSplashScene));
    for (int i = 0; i < 400 && world.scenes().activeIndex() != kRaceScene; ++i) world.runFrame();
    ASSERT_EQ(world.scenes().activeIndex(), kRaceScene);
    EXPECT_EQ(world.store().readInt(SavedKeys::TotalCoinsEarned, 0), 3500);
    RaceDriver driver(world, RaceDriver::Style::Careful);
    world.setInputSource(&driver);
    for (int i = 0; i < 60 * 120 && !driver.resultShown(); ++i) world.runFrame();
    ASSERT_TRUE(driver.resultShown());
    ASSERT_TRUE(driver.won());
    EXPECT_EQ(GameConstant::playerIndex, 1);
    const int paid = StoreScriptHandler::storeScript->getRewardOfLevel(0);
    GamePlay::instance->home();
    world.runFrames(2);
    ASSERT_EQ(world.scenes().activeIndex(), kMenuScene);
    ASSERT_TRUE(MainMenuScriptHandler::mmsh);
    MainMenuScriptHandler::mmsh->showLevelSelection();
    auto locked = [&](int n) { return world.find("Canvas/LevelSelection/Levels")->child(std::size_t(n - 1))->child(0)->activeSelf(); };
    EXPECT_FALSE(locked(2));
    EXPECT_TRUE(locked(3));
    EXPECT_EQ(world.store().readInt(SavedKeys::TotalCoinsEarned, 0), 3500 + paid);
    EXPECT_EQ(world.find("Canvas/CoinBar/Coins")->getComponent<TextLabel>()->text, std::to_string(3500 + paid));
}

namespace {

// What the timed menu leaves behind for the main menu: its level 12 and a runner this store
// never sold, with only level 1 open and no runner bought.
void afterTheTimedMenu(KeyValueStore& s) {
    s.writeInt(SavedKeys::FirstTimeComing, 1);
    s.writeInt(SavedKeys::TotalCoinsEarned, 1000);
    s.writeInt(SavedKeys::SelectedLevel, 11);
    s.writeInt(SavedKeys::currentSelectedPlayer, 3);
}

// Runs frames until a race other than `old` is under way.
bool raceAfter(MenuRig& rig, const GamePlay* old) {
    for (int i = 0; i < 600; ++i) {
        if (GamePlay::instance && GamePlay::instance.get() != old && rig.world.scenes().activeIndex() == kRaceScene) return true;
        rig.world.runFrame();
    }
    return false;
}

} // namespace

// Whichever way a race starts, it races an open level with a runner bought in the store, and a
// win pays that level's reward: never a locked level's.
TEST(RaceLock, EveryWayIntoARaceRacesAnOpenLevelAndPaysOnlyForIt) {
    struct Case {
        const char* way;
        int scene;
        std::function<void(MenuRig&)> enter;
        bool reloads;  // the race scene is loaded again
        int level;     // the level raced and paid
        int runner;    // the menu's races take a bought one; a race started as such, the saved one
    };
    const Case cases[] = {
        {"a level button", kMenuScene, [](MenuRig& r) { r.menu().showLevelSelection(); r.menu().selectLevel(0); }, false, 0, 0},
        {"Race now", kMenuScene, [](MenuRig& r) { r.menu().showSelectionScene(); r.store().selectedPlayer(); }, false, 0, 0},
        {"--level or the saved SelectedLevel", kRaceScene, [](MenuRig&) {}, false, 0, 3},
        {"Restart", kRaceScene, [](MenuRig&) { GamePlay::instance->Restart(); }, true, 0, 3},
        {"Next after a win", kRaceScene, [](MenuRig&) {
             GamePlay::instance->LevelComplete();
             GamePlay::instance->next();
         },
         true, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        MenuRig rig(afterTheTimedMenu, c.scene);
        const GamePlay* first = GamePlay::instance.get();
        c.enter(rig);
        ASSERT_TRUE(raceAfter(rig, c.reloads ? first : nullptr));
        rig.world.runFrames(2);
        GamePlay& race = *GamePlay::instance;
        EXPECT_EQ(race.currentLevel, c.level);
        EXPECT_TRUE(race.levels[std::size_t(c.level)]->activeSelf());
        EXPECT_FALSE(race.levels[11]->activeSelf());
        EXPECT_EQ(rig.world.store().readInt(SavedKeys::SelectedLevel, -1), c.level);
        EXPECT_EQ(GameConstant::playerIndex, c.runner);
        for (int k : {0, 3}) EXPECT_EQ(race.player[std::size_t(k)]->activeSelf(), k == c.runner) << k;

        const int before = rig.balance();
        race.LevelComplete();
        EXPECT_EQ(rig.balance() - before, StoreScriptHandler::storeScript->getRewardOfLevel(c.level));
        EXPECT_EQ(rig.world.store().readInt(SavedKeys::TotalLevelsUnlocked, -1), c.level + 1);
    }
}

// "Race now" keeps the level last chosen in the main menu while it is open.
TEST(RaceLock, RaceNowKeepsAnOpenLevelChosenBefore) {
    MenuRig rig([](KeyValueStore& s) {
        s.writeInt(SavedKeys::TotalLevelsUnlocked, 4);
        s.writeInt(SavedKeys::SelectedLevel, 3);
    });
    rig.menu().showSelectionScene();
    rig.store().selectedPlayer();
    ASSERT_TRUE(raceAfter(rig, nullptr));
    rig.world.runFrames(2);
    EXPECT_EQ(GamePlay::instance->currentLevel, 3);
}

// The store opens at the runner the races take, so "Choose level" keeps a bought runner.
TEST(CharacterStore, OpensAtTheSavedRunnerWhenItIsOwnedElseAtTheFirst) {
    struct Case {
        int saved;
        int owned;  // the one runner bought besides runner 0, or -1
        int shown;
    };
    const Case cases[] = {{3, 3, 3}, {5, 5, 5}, {3, -1, 0}, {3, 2, 0}, {99, -1, 0}, {-2, -1, 0}, {0, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("saved " + std::to_string(c.saved) + ", owned " + std::to_string(c.owned));
        MenuRig rig([&](KeyValueStore& s) {
            s.writeInt(SavedKeys::currentSelectedPlayer, c.saved);
            if (c.owned >= 0) s.writeInt(SavedKeys::unlockedPlayer(c.owned), 1);
        });
        rig.menu().showSelectionScene();
        EXPECT_EQ(rig.store().currentSelected, c.shown);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(rig.at("Characters/Runner" + std::to_string(k)).activeSelf(), k == c.shown) << k;
        EXPECT_TRUE(rig.shown("Canvas/SelectionScene/Select"));
        EXPECT_EQ(rig.shown("Canvas/SelectionScene/Left"), c.shown > 0);
        EXPECT_EQ(rig.shown("Canvas/SelectionScene/Right"), c.shown < 5);
        rig.store().recordPlayer();  // "Choose level"
        EXPECT_EQ(rig.world.store().readInt(SavedKeys::currentSelectedPlayer, -1), c.shown);
    }
}

namespace {

bool onScreen(MenuRig& rig, SimulatedAds::Kind kind) {
    for (const auto& shown : SimulatedAds::of(rig.world).onScreen())
        if (shown.kind == kind) return true;
    return false;
}

void agreed(KeyValueStore& s) { s.writeInt(SavedKeys::Consent, 1); }

} // namespace

// The banner sits at the bottom of every menu screen and leaves with the menu; the native ad
// shows only on the main panel with nothing over it.
TEST(MenuAds, TheBannerShowsOnTheMenuScreensTheNativeAdOnTheBarePanelAndNeitherInTheRace) {
    using Kind = SimulatedAds::Kind;
    struct Step {
        const char* name;
        std::function<void(MenuRig&)> act;
        bool banner, native;
    };
    const Step steps[] = {
        {"main menu", [](MenuRig&) {}, true, true},
        {"settings", [](MenuRig& r) { r.menu().settingsDialougStatus(true); }, true, false},
        {"settings closed", [](MenuRig& r) { r.menu().settingsDialougStatus(false); }, true, true},
        {"daily reward", [](MenuRig& r) { r.daily().Open(); }, true, false},
        {"daily reward closed", [](MenuRig& r) { r.daily().Close(); }, true, true},
        {"store", [](MenuRig& r) { r.menu().showSelectionScene(); }, true, false},
        {"level selection", [](MenuRig& r) { r.menu().showLevelSelection(); }, true, false},
        {"back to the main menu", [](MenuRig& r) {
             r.menu().backFromLevelSelection();
             r.menu().backFromLevelSelection();
         }, true, true},
    };
    MenuRig rig(agreed);
    SimulatedAds& ads = SimulatedAds::of(rig.world);
    for (const Step& s : steps) {
        s.act(rig);
        rig.adsReady();
        EXPECT_EQ(onScreen(rig, Kind::Banner), s.banner) << s.name;
        EXPECT_EQ(onScreen(rig, Kind::NativeBanner), s.native) << s.name;
    }
    EXPECT_EQ(ads.count("banner create"), 1);  // one banner serves every screen of the menu
    rig.menu().showLevelSelection();
    rig.menu().selectLevel(0);
    ASSERT_TRUE(raceAfter(rig, nullptr));
    rig.adsReady();
    EXPECT_FALSE(onScreen(rig, Kind::Banner));
    EXPECT_FALSE(onScreen(rig, Kind::NativeBanner));
    EXPECT_EQ(ads.count("banner create"), 1);
}

// Without consent no native ad is asked for; one asked for and left before it loaded never
// comes over the next screen or the race.
TEST(MenuAds, NoNativeAdWithoutConsentOrAfterThePanelWasLeftWhileItLoaded) {
    using Kind = SimulatedAds::Kind;
    {
        MenuRig rig;
        rig.adsReady();
        EXPECT_EQ(SimulatedAds::of(rig.world).count("native show"), 0);
        rig.menu().IAgree();
        rig.adsReady();
        EXPECT_TRUE(onScreen(rig, Kind::NativeBanner)) << "consent given on the panel";
    }
    const std::function<void(MenuRig&)> leaves[] = {
        [](MenuRig& r) { r.menu().showSelectionScene(); },
        [](MenuRig& r) { r.menu().showTimedMode(); },
        [](MenuRig& r) {
            r.menu().showLevelSelection();
            r.menu().selectLevel(0);
        },
    };
    for (const auto& leave : leaves) {
        MenuRig rig(agreed);
        ASSERT_EQ(SimulatedAds::of(rig.world).count("native show"), 1);
        leave(rig);
        rig.adsReady();
        EXPECT_FALSE(onScreen(rig, Kind::NativeBanner)) << rig.world.scenes().activeName();
    }
}

namespace {

bool overlap(const PixelRect& a, const PixelRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The path of a scene object, for messages.
std::string pathOf(const SceneObject& o) { return o.parent() ? pathOf(*o.parent()) + "/" + o.name() : o.name(); }

} // namespace

// On a phone's screen, as the window draws them, the banner and the native ad leave every
// button of the menu's screens free to press.
TEST(MenuAds, NoButtonOfAMenuScreenIsUnderAnAd) {
    struct Screen {
        const char* name;
        std::function<void(MenuRig&)> show;
    };
    const Screen screens[] = {
        {"main menu", [](MenuRig&) {}},
        {"store, a runner to buy", [](MenuRig& r) {
             r.menu().showSelectionScene();
             r.store().leftRightState(true);
         }},
        {"store, an owned runner", [](MenuRig& r) { r.menu().showSelectionScene(); }},
        {"store, not enough coins", [](MenuRig& r) {
             r.menu().showSelectionScene();
             for (int i = 0; i < 5; ++i) r.store().leftRightState(true);
             r.store().buyProduct();
         }},
        {"level selection, all open", [](MenuRig& r) { r.menu().showLevelSelection(); }},
        {"settings", [](MenuRig& r) { r.menu().settingsDialougStatus(true); }},
        {"daily reward", [](MenuRig& r) { r.daily().Open(); }},
    };
    // Phones from 9:16 to 9:21, and a tablet's 3:4.
    for (const glm::ivec2 size : {glm::ivec2{360, 640}, glm::ivec2{540, 960}, glm::ivec2{480, 640}, glm::ivec2{600, 800},
                                  glm::ivec2{540, 1260}}) {
        for (const Screen& screen : screens) {
            SCOPED_TRACE(std::string(screen.name) + " at " + std::to_string(size.x) + "x" + std::to_string(size.y));
            MenuRig rig([](KeyValueStore& s) {
                agreed(s);
                s.writeInt(SavedKeys::TotalLevelsUnlocked, 39);
            });
            SimulatedAds& ads = SimulatedAds::of(rig.world);
            rig.adsReady();
            screen.show(rig);
            rig.adsReady();
            for (int i = 0; i < 1200 && ads.fullScreen(); ++i) rig.world.runFrame();  // the interstitial ends
            ASSERT_FALSE(ads.fullScreen());
            const std::vector<UiRenderer::Box> boxes = ScreenOverlay(ads.overlay()).boxes(size);
            ASSERT_FALSE(boxes.empty());
            std::vector<Button*> buttons;
            rig.at("Canvas").getComponentsInChildren(buttons);
            int pressable = 0;
            for (const Button* b : buttons) {
                const UiRect* place = b->object().getComponent<UiRect>();
                if (!b->object().activeInHierarchy() || b->clickCalls.empty() || !place) continue;
                ++pressable;
                for (const UiRenderer::Box& ad : boxes)
                    EXPECT_FALSE(overlap(place->screenRect(glm::vec2(size)), ad.rect)) << pathOf(b->object()) << " under \"" << ad.text << "\"";
            }
            EXPECT_GT(pressable, 1);
        }
    }
}
