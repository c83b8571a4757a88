// A friend's challenge on the shipped scenes: the main menu's offer and its answers (Race, Not
// now, the back key), a locked level raced from a code as a practice that pays and opens
// nothing, and the complete panel's "Challenge a friend", which shares the level's best run.
#include "ads/SimulatedAds.hpp"
#include "core/BestRuns.hpp"
#include "core/ChallengeCode.hpp"
#include "core/GhostChoice.hpp"
#include "core/RaceChoice.hpp"
#include "core/SavedKeys.hpp"
#include "dialogs/GameplayScript_Handler.hpp"
#include "engine/media/ui/TextLabel.hpp"
#include "engine/media/ui/UiRect.hpp"
#include "engine/runtime/SceneManager.hpp"
#include "engine/services/Input.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "engine/services/Notices.hpp"
#include "engine/services/Share.hpp"
#include "menus/ChallengeOffer.hpp"
#include "race/ChallengeButton.hpp"
#include "race/GamePlay.hpp"
#include "tests/support/FrontEnd.hpp"
#include "tests/support/ShippedScenes.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace ts;
using namespace ts::test;

namespace {

// Drives the menu, the race and the timed mode by clicks and the back key, to check how a friend's
// run is offered, raced or forgotten, and how the player's own best run is shared. ChallengeRig
// prepares the saves and the friend's run, loads a scene and then advances the world frame by
// frame, while Taps feeds the queued clicks to the next frame. friendsWin builds the runs used
// both as the friend's and as the stored best. Scenes load over several frames, so tests wait for
// the scene's script object before they read it.
constexpr int kDemoScene = 5;  // the timed mode
// Has to differ from the runner in friendsWin, or the checks that players race their own runner
// would also pass with the friend's.
constexpr int kOwnRunner = 3;

// Clicks objects by path and presses the back key, in the next frame.
struct Taps : InputSource {
    std::vector<std::string> paths;
    bool back = false;
    // The queue is emptied once handed over, so one tap is one click and one press of the back key
    // lasts a single frame.
    void poll(Input& input, std::uint64_t) override {
        for (const std::string& p : paths) input.click(p);
        paths.clear();
        if (back) input.pressKey(Key::Escape);
        back = false;
    }
};

// Everything but the mode and the level is fixed, so two runs made with the same arguments are
// equal, and a race and a timed run of one level differ in their mode alone. Levels count from 0
// here: level 5 is "level 6" on the screen.
RunRecord friendsWin(RunRecord::Mode mode, int level) {
    RunRecord r;
    r.mode = mode;
    r.level = level;
    r.runner = 1;  // the friend's runner; the player races their own
    r.random = {5, 6, 7, 8};
    r.events = {{250, RunRecord::Action::start}, {252, RunRecord::Action::press}};
    r.won = true;
    r.resultFrame = 2400;
    r.raceFrames = 2100;
    return r;
}

// A player who has been here before (consent given, coins, runner 3 raced last, levels up to
// `open` unlocked), a world of the shipped scenes, and `ghost` as the friend's run, as --ghost
// leaves it; then `scene` is loaded and its first frame run.
struct ChallengeRig {
    // A null `ghost` is a game started without a friend's run. With the defaults the menu is
    // loaded with levels up to 2 open, so level 3 and beyond are locked.
    explicit ChallengeRig(const RunRecord* ghost, int scene = kMenuScene, int open = 2,
                          const std::function<void(KeyValueStore&)>& before = {}) {
        test::freshRun();
        std::ostringstream err;
        EXPECT_TRUE(Game::registerScenes(world, err)) << err.str();
        AdSettings none;
        // Both fills are zero before any scene loads, so that no ad comes between a result and the
        // panel a test waits for.
        none.interstitialFill = 0.f;
        none.videoFill = 0.f;
        SimulatedAds::of(world).setSettings(none);
        KeyValueStore& s = world.store();
        s.writeInt(SavedKeys::FirstTimeComing, 1);
        s.writeInt(SavedKeys::Consent, 1);
        s.writeInt(SavedKeys::TotalCoinsEarned, 1000);
        s.writeInt(SavedKeys::TotalLevelsUnlocked, open);
        s.writeInt(SavedKeys::currentSelectedPlayer, kOwnRunner);
        // Runs after the usual saves and before the scene loads, so a test can overwrite any of
        // them, as the first start does with the consent.
        if (before) before(s);
        // Set before the load, because tests look for the offer right after the menu's first
        // frame.
        if (ghost) world.system<GhostChoice>().set(*ghost);
        world.setInputSource(&taps);
        std::vector<std::string> errors;
        EXPECT_TRUE(world.scenes().loadNow(scene, &errors)) << (errors.empty() ? "" : errors.front());
        world.runFrame();
    }
    bool shown(const std::string& path) { return test::objectAt(world, path).activeInHierarchy(); }
    // The click is only queued here; the frame that follows delivers it. What it sets off may need
    // more frames, so callers run some or use `until`.
    void tap(const std::string& path) {
        taps.paths.push_back(path);
        world.runFrame();
    }
    void back() {
        taps.back = true;
        world.runFrame();
    }
    // Frames until `done` holds, at most `limit`.
    bool until(const std::function<bool()>& done, int limit = 900) {
        // The condition is tested before each frame and once more at the end. If it holds already
        // no frame is run, and one that comes true in the last frame still counts. 900 frames are
        // 15 seconds of game time at 60 a second.
        for (int i = 0; i < limit && !done(); ++i) world.runFrame();
        return done();
    }
    // Null when no friend's run was set, or once the offer was turned down.
    const RunRecord* ghost() { return world.system<GhostChoice>().friendRun(); }
    int balance() { return world.store().readInt(SavedKeys::TotalCoinsEarned, 0); }

    World world;
    Taps taps;
};

const char* kOffer = "Canvas/ChallengeOffer";

}  // namespace

TEST(ChallengeOffer, TheMenuOffersTheFriendsLevelOnlyWhenTheGameStartedWithARun) {
    struct Case {
        const char* what;
        std::optional<RunRecord> ghost;
        const char* line;
    };
    const Case cases[] = {
        {"no friend's run", std::nullopt, nullptr},
        {"a race", friendsWin(RunRecord::Mode::race, 5), "A friend challenges you to level 6"},
        {"the timed mode", friendsWin(RunRecord::Mode::timed, 2), "A friend challenges you to timed level 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pointer leads into the case itself, which outlives the rig.
        ChallengeRig rig(c.ghost ? &*c.ghost : nullptr);
        // A case without a line expects no offer, so the same check covers both the shown and the
        // hidden panel.
        EXPECT_EQ(rig.shown(kOffer), c.line != nullptr);
        if (c.line) {
            EXPECT_EQ(test::objectAt(rig.world, std::string(kOffer) + "/Text").getComponent<TextLabel>()->text, c.line);
        }
        EXPECT_TRUE(rig.shown("Canvas/MainMenu")) << "the menu stays under it";
    }
}

// A friend's link opened on a first start: the consent panel is answered first, whichever way,
// and only then does the offer show, alone.
TEST(ChallengeOffer, OnAFirstStartTheOfferWaitsUntilTheConsentPanelHasGone) {
    struct Case {
        const char* what;
        const char* answer;  // a button of the consent panel, or null for the back key
    };
    const Case cases[] = {{"I agree", "Canvas/Consent/Agree"}, {"Not now", "Canvas/Consent/NotNow"}, {"the back key", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunRecord run = friendsWin(RunRecord::Mode::race, 3);
        // Overwrites the consent the rig has just saved, which brings the consent panel up.
        ChallengeRig rig(&run, kMenuScene, 0, [](KeyValueStore& s) { s.writeInt(SavedKeys::Consent, 0); });
        // Some frames more than the first, so an offer that came up late over the consent panel
        // would be caught as well.
        rig.world.runFrames(3);
        ASSERT_TRUE(rig.shown("Canvas/Consent"));
        EXPECT_FALSE(rig.shown(kOffer)) << "not over the consent panel";
        if (c.answer) rig.tap(c.answer);
        else rig.back();
        rig.world.runFrame();
        EXPECT_FALSE(rig.shown("Canvas/Consent"));
        EXPECT_TRUE(rig.shown(kOffer));
        // On the offer itself the back key forgets the run, so a single press must answer the
        // consent panel and go no further.
        EXPECT_NE(rig.ghost(), nullptr) << "the back key on the consent panel kept the friend's run";
    }
}

TEST(ChallengeOffer, RaceRacesTheFriendsLevelWithThePlayersOwnRunnerAndKeepsTheRunForTheGhost) {
    struct Case {
        const char* what;
        RunRecord::Mode mode;
        int level;
        const char* scene;
    };
    // With levels up to 2 open, race level 1 is open and 20 is locked; both have to start from the
    // offer.
    const Case cases[] = {
        {"an open race level", RunRecord::Mode::race, 1, "Race"},
        {"a locked race level", RunRecord::Mode::race, 20, "Race"},
        {"a timed level", RunRecord::Mode::timed, 4, "Demo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunRecord run = friendsWin(c.mode, c.level);
        ChallengeRig rig(&run);
        rig.tap(std::string(kOffer) + "/Race");
        ASSERT_TRUE(rig.until([&] { return rig.world.scenes().activeName() == c.scene; })) << rig.world.scenes().activeName();
        rig.world.runFrames(2);
        // The fallback of -1 is no level, so a key that was never written fails here instead of
        // passing for level 0.
        EXPECT_EQ(rig.world.store().readInt(SavedKeys::SelectedLevel, -1), c.level);
        EXPECT_EQ(rig.world.store().readInt(SavedKeys::currentSelectedPlayer, -1), kOwnRunner);
        if (c.mode == RunRecord::Mode::race) {
            ASSERT_TRUE(GamePlay::instance);
            EXPECT_EQ(GamePlay::instance->currentLevel, c.level);
            EXPECT_EQ(GameConstant::playerIndex, kOwnRunner);
            // The level is also held in RaceChoice as the one asked for, next to the saved one;
            // this is checked for races only.
            EXPECT_EQ(rig.world.system<RaceChoice>().asked(), c.level);
        } else {
            ASSERT_TRUE(GameplayScript_Handler::gsh);
            EXPECT_EQ(GameplayScript_Handler::gsh->selectedLevel, c.level);
        }
        ASSERT_NE(rig.ghost(), nullptr);
        // The whole record is compared: the run must come through the scene change unaltered, as
        // the ghost is raced from it.
        EXPECT_EQ(*rig.ghost(), run);
    }
}

// Raced from a friend's code, a level still locked is a practice: a win pays nothing and opens
// nothing, and home again the menu does not offer the run a second time.
TEST(ChallengeOffer, ALockedLevelRacedFromACodePaysNothingAndUnlocksNothing) {
    const RunRecord run = friendsWin(RunRecord::Mode::race, 25);
    ChallengeRig rig(&run, kMenuScene, 2);
    rig.tap(std::string(kOffer) + "/Race");
    // Both are needed: the race's script object must be there and the active scene must be the
    // race before the level is read.
    ASSERT_TRUE(rig.until([&] { return GamePlay::instance && rig.world.scenes().activeIndex() == kRaceScene; }));
    rig.world.runFrames(2);
    ASSERT_EQ(GamePlay::instance->currentLevel, 25);
    // Taken once the race has begun, so that only the win could change it.
    const int before = rig.balance();
    GamePlay::instance->LevelComplete();
    // Leaves time for a payment or an unlock to happen; compared at once, the balance would prove
    // little.
    rig.world.runFrames(200);
    EXPECT_EQ(rig.balance(), before);
    EXPECT_EQ(rig.world.store().readInt(SavedKeys::TotalLevelsUnlocked, -1), 2);
    GamePlay::instance->home();
    ASSERT_TRUE(rig.until([&] { return rig.world.scenes().activeIndex() == kMenuScene && MainMenuScriptHandler::mmsh; }));
    rig.world.runFrames(2);
    EXPECT_FALSE(rig.shown(kOffer)) << "answered once, not asked again";
    // Not offering again does not mean forgetting: the run is still held after the race, unlike
    // after "Not now".
    EXPECT_NE(rig.ghost(), nullptr);
}

// Both answers must end alike: the offer closed, the run dropped, the menu still active and no
// level saved. The rig saves no selected level, so reading back -1 shows that the key was left
// unwritten.
TEST(ChallengeOffer, NotNowAndTheBackKeyForgetTheRunAndLeaveTheMenuAsItWas) {
    struct Case {
        const char* what;
        std::function<void(ChallengeRig&)> answer;
    };
    const Case cases[] = {
        {"Not now", [](ChallengeRig& r) { r.tap(std::string(kOffer) + "/NotNow"); }},
        {"the back key", [](ChallengeRig& r) { r.back(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunRecord run = friendsWin(RunRecord::Mode::race, 3);
        ChallengeRig rig(&run);
        ASSERT_TRUE(rig.shown(kOffer));
        c.answer(rig);
        rig.world.runFrames(3);
        EXPECT_FALSE(rig.shown(kOffer));
        EXPECT_EQ(rig.ghost(), nullptr);
        EXPECT_EQ(rig.world.scenes().activeIndex(), kMenuScene);
        EXPECT_TRUE(rig.shown("Canvas/MainMenu"));
        // The menu has its own answer to the back key, a notice about leaving. It must not appear
        // from the press that closed the offer.
        EXPECT_FALSE(rig.world.notices().wasShown(MainMenuScriptHandler::kLeaveNotice)) << "the back key only closed the offer";
        EXPECT_EQ(rig.world.store().readInt(SavedKeys::SelectedLevel, -1), -1) << "nothing saved";
    }
}

namespace {

// The race on `level` (from 0), won, its complete panel showing.
void winTo(ChallengeRig& rig) {
    // The ASSERT macros need a function that returns nothing, and a failure here ends this helper,
    // not the test that called it.
    ASSERT_TRUE(rig.until([&] { return GamePlay::instance != nullptr; }));
    rig.world.runFrames(2);
    // The win is declared directly, without racing. The test with no best run kept relies on such
    // a win leaving none behind.
    GamePlay::instance->LevelComplete();
    ASSERT_TRUE(rig.until([&] { return rig.shown("Canvas/CompletePanel/Challenge"); }, 300));
}

}  // namespace

// Without a page address the bare code is shared; with one, the link is the page plus "#ghost="
// and the code. A fragment already on the address is replaced, so "tapstride.html#old" gives
// "tapstride.html#ghost=" and the code. The notice then follows the outcome, and "copied" has two
// wordings, one for a code and one for a link.
TEST(ChallengeButton, SharesTheLevelsBestRunAsALinkOrItsCodeAndSaysHowItWent) {
    const RunRecord best = friendsWin(RunRecord::Mode::race, 2);
    struct Case {
        const char* what;
        std::string page;
        std::optional<Share::Outcome> answer;  // none: headless, nothing to share with
        std::string shared;
        const char* notice;
    };
    const std::string code = best.toCode();
    const Case cases[] = {
        {"the desktop, no page", "", Share::Outcome::copied, code, ChallengeButton::kCodeCopied},
        {"a page, its share sheet", "https://play.example.com/tapstride.html#old", Share::Outcome::shared,
         "https://play.example.com/tapstride.html#ghost=" + code, ChallengeButton::kShared},
        {"a page, its clipboard", "https://play.example.com/t.html", Share::Outcome::copied,
         "https://play.example.com/t.html#ghost=" + code, ChallengeButton::kLinkCopied},
        {"the share sheet closed", "https://play.example.com/t.html", Share::Outcome::cancelled,
         "https://play.example.com/t.html#ghost=" + code, ChallengeButton::kCancelled},
        {"the clipboard refused", "", Share::Outcome::failed, code, ChallengeButton::kFailed},
        {"headless", "", std::nullopt, code, ChallengeButton::kUnavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChallengeRig rig(nullptr, kRaceScene, 5, [&](KeyValueStore& s) {
            // The same level as the best run's, since the button looks up the run of the level
            // being played.
            s.writeInt(SavedKeys::SelectedLevel, 2);
            ASSERT_TRUE(BestRuns::keepIfBetter(s, best));
        });
        // Must be set before the tap, as the shared text is built from it.
        rig.world.app().setPageAddress(c.page);
        // Without a sharer the share is answered as unavailable, which is the headless case.
        if (c.answer)
            rig.world.system<Share>().setSharer([&](const std::string&, const Share::Done& done) { done(*c.answer); });
        winTo(rig);
        rig.tap("Canvas/CompletePanel/Challenge");
        const auto& asked = rig.world.system<Share>().requests();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].text, c.shared);
        EXPECT_TRUE(rig.world.notices().wasShown(c.notice));
        // What was shared reads back as the best run.
        const std::size_t at = c.shared.rfind(ChallengeCode::kLinkKey);
        RunRecord back;
        std::string why;
        // A link is cut right after its key, leaving the code; a bare code has no key and is read
        // whole.
        EXPECT_TRUE(RunRecord::fromCode(at == std::string::npos ? c.shared : c.shared.substr(at + ChallengeCode::kLinkKey.size()),
                                        back, why))
            << why;
        EXPECT_EQ(back, best);
    }
}

// The timed mode's complete panel has the button too: it shares that mode's best run of the
// level, not the race's of the same number.
TEST(ChallengeButton, OnTheTimedModesPanelItSharesTheTimedBestRun) {
    const RunRecord timedBest = friendsWin(RunRecord::Mode::timed, 2);
    ChallengeRig rig(nullptr, kDemoScene, 5, [&](KeyValueStore& s) {
        s.writeInt(SavedKeys::SelectedLevel, 2);
        // Both runs must be accepted, as each mode keeps its own best of level 2. Their codes
        // differ by the mode, so sharing the wrong one would show in the text.
        ASSERT_TRUE(BestRuns::keepIfBetter(s, friendsWin(RunRecord::Mode::race, 2)));
        ASSERT_TRUE(BestRuns::keepIfBetter(s, timedBest));
    });
    // The result is sent only once the level is in play, not while the scene is still starting.
    ASSERT_TRUE(rig.until([&] { return GameplayScript_Handler::gsh && GameplayScript_Handler::gsh->inPlay(); }));
    GameplayScript_Handler::gsh->levelFail_CompleteStatusEvent(true);
    ASSERT_TRUE(rig.until([&] { return rig.shown("Canvas/Complete/Challenge"); }, 300));
    rig.tap("Canvas/Complete/Challenge");
    const auto& asked = rig.world.system<Share>().requests();
    ASSERT_EQ(asked.size(), 1u);
    // No page address was set, so the text is the bare code.
    EXPECT_EQ(asked[0].text, timedBest.toCode());
}

// Level 2 is played in both rounds. In the first nothing is stored, in the second only a best run
// of level 4, which must not be shared in its place. Nothing may reach Share at all, so its record
// stays empty and only the notice tells the player.
TEST(ChallengeButton, WithNoBestRunKeptItSaysSoAndSharesNothing) {
    // None at all, and one of another level only.
    for (int kept : {-1, 4}) {
        SCOPED_TRACE(kept);
        ChallengeRig rig(nullptr, kRaceScene, 5, [&](KeyValueStore& s) {
            s.writeInt(SavedKeys::SelectedLevel, 2);
            if (kept >= 0) BestRuns::keepIfBetter(s, friendsWin(RunRecord::Mode::race, kept));
        });
        winTo(rig);
        rig.tap("Canvas/CompletePanel/Challenge");
        EXPECT_TRUE(rig.world.system<Share>().requests().empty());
        EXPECT_TRUE(rig.world.notices().wasShown(ChallengeButton::kNotKept));
    }
}

// On a phone's portrait screen the button lies inside the panel's box, clear of the panel's
// other buttons, and is as tall as they are.
TEST(ChallengeButton, FitsInThePanelBesideItsButtonsOnPortraitScreens) {
    for (const auto& [scene, panel] : {std::pair{kRaceScene, "Canvas/CompletePanel/"}, std::pair{kDemoScene, "Canvas/Complete/"}}) {
        SCOPED_TRACE(panel);
        // No race is won first: the rectangles are worked out from the layout for a given screen
        // size, so the panel need not be showing.
        ChallengeRig rig(nullptr, scene);
        for (glm::vec2 screen : {glm::vec2(540, 960), glm::vec2(360, 640)}) {
            SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
            // `panel = panel` makes a copy under the same name, because C++17 lambdas cannot
            // capture a structured binding directly.
            auto rectOf = [&, panel = panel](const std::string& name) {
                return test::objectAt(rig.world, panel + name).getComponent<UiRect>()->screenRect(screen);
            };
            const PixelRect challenge = rectOf("Challenge"), box = rectOf("Box"), home = rectOf("Home");
            EXPECT_GE(challenge.min.x, box.min.x);
            EXPECT_LE(challenge.max.x, box.max.x);
            EXPECT_GE(challenge.min.y, box.min.y);
            EXPECT_LE(challenge.max.y, box.max.y);
            EXPECT_GE(box.min.y, 0.f);
            EXPECT_LE(box.max.y, screen.y);
            for (const char* other : {"Next", "Restart", "Home"}) {
                const PixelRect o = rectOf(other);
                // Only the heights are compared: the button must lie wholly above or below each of
                // the others, even where they would not meet sideways. Edges that just touch count
                // as clear.
                EXPECT_TRUE(challenge.min.y >= o.max.y || challenge.max.y <= o.min.y) << other;
            }
            EXPECT_GE(challenge.size().y, home.size().y);
            // Checked on both screens, so the height must hold on the smaller one of 360 by 640 as
            // well.
            EXPECT_GE(challenge.size().y, 48.f) << "a finger's height";
        }
    }
}
