// The race controller: what a win or a loss records and pays, that the first result stands, the
// buttons that leave the race, the level labels and the count-down.
#include "engine/core/Log.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/platform/headless/HeadlessPlatform.hpp"
#include "engine/services/Notices.hpp"
#include "race/FailReason.hpp"
#include "tests/race/RaceTestSupport.hpp"
#include "tests/support/BackKey.hpp"
#include "tests/support/RunProcess.hpp"

#include <functional>
#include <limits>
#include <gtest/gtest.h>

using namespace ts;
using namespace ts::test;

namespace {

std::vector<int> tenRewards() { return {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}; }

int saved(RaceRig& rig, const char* key) { return rig.store().readInt(key, -1); }

// Runs frames until `gone` reads null, at most `limit`; the frames it took.
int framesUntilGone(RaceRig& rig, const Ref<SceneObject>& gone, int limit = 30) {
    int n = 0;
    while (gone && n < limit) {
        rig.world.runFrame();
        ++n;
    }
    return n;
}

} // namespace

TEST(RaceResult, AWinUnlocksOnlyFromTheFrontierAndPaysTheLevelEveryTime) {
    struct Case {
        int selected, unlocked, unlockedAfter;
    };
    // Ten levels: the frontier moves on, a replay does not move it, the last level has no next.
    // A saved frontier below 0 (a damaged save) counts as level 0, so its win opens level 1;
    // one past the levels opens them all and stays.
    constexpr int kMin = std::numeric_limits<int>::min();
    for (const Case& c : {Case{3, 3, 4}, Case{2, 3, 3}, Case{9, 9, 9}, Case{0, -1, 1}, Case{0, kMin, 1}, Case{9, 45, 45}}) {
        SCOPED_TRACE("selected " + std::to_string(c.selected) + ", unlocked " + std::to_string(c.unlocked));
        RaceRig rig(10);
        rig.store().writeInt(SavedKeys::SelectedLevel, c.selected);
        rig.store().writeInt(SavedKeys::TotalLevelsUnlocked, c.unlocked);
        rig.addWallet(tenRewards()).setTotalEarnedCoins(500);
        rig.world.runFrame();

        rig.game->LevelComplete();
        EXPECT_EQ(saved(rig, SavedKeys::TotalLevelsUnlocked), c.unlockedAfter);
        const int balance = 500 + tenRewards()[std::size_t(c.selected)];
        EXPECT_EQ(saved(rig, SavedKeys::TotalCoinsEarned), balance);
        EXPECT_EQ(rig.coins->text, std::to_string(balance));
        EXPECT_EQ(GameConstant::playerWinValue, 1);
    }
}

TEST(RaceResult, AWinNearTheTopOfTheBalanceFillsItAndNeverWraps) {
    constexpr int kTop = std::numeric_limits<int>::max();
    const std::pair<int, int> cases[] = {{kTop - 5, kTop}, {kTop, kTop}, {kTop - 10, kTop}, {-5000, 10}};
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE("balance " + std::to_string(before));
        RaceRig rig(10);
        rig.store().writeInt(SavedKeys::TotalCoinsEarned, before);
        rig.addWallet(tenRewards());
        rig.world.runFrame();
        rig.game->LevelComplete();
        EXPECT_EQ(saved(rig, SavedKeys::TotalCoinsEarned), after);
        EXPECT_EQ(rig.game->totalCoins, after);
        EXPECT_EQ(rig.coins->text, std::to_string(after));
    }
}

// A race set up on a locked level (saved by the timed menu, --level or by hand) races the highest
// open one instead, saved, so its win pays and unlocks as that level's would.
TEST(RaceResult, ALockedLevelIsNotRacedTheHighestOpenOneIs) {
    struct Case {
        int selected, unlocked, raced;
        bool warned;
    };
    const Case cases[] = {{5, 2, 2, true}, {2, 2, 2, false}, {1, 2, 1, false}, {4, -3, 0, true}, {9, 99, 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("selected " + std::to_string(c.selected) + ", unlocked " + std::to_string(c.unlocked));
        LogCapture log;
        RaceRig rig(10);
        rig.store().writeInt(SavedKeys::SelectedLevel, c.selected);
        rig.store().writeInt(SavedKeys::TotalLevelsUnlocked, c.unlocked);
        rig.addWallet(tenRewards()).setTotalEarnedCoins(500);
        rig.world.runFrame();
        EXPECT_EQ(rig.game->currentLevel, c.raced);
        for (int k = 0; k < 10; ++k) EXPECT_EQ(rig.levels[std::size_t(k)]->activeSelf(), k == c.raced) << k;
        EXPECT_EQ(saved(rig, SavedKeys::SelectedLevel), c.raced);
        EXPECT_EQ(log.contains("is a locked level"), c.warned);

        rig.game->LevelComplete();
        EXPECT_EQ(saved(rig, SavedKeys::TotalCoinsEarned), 500 + tenRewards()[std::size_t(c.raced)]);
    }
}

TEST(RaceResult, TheEndPanelShowsAfterItsDelayAndNoWalletPaysNothing) {
    struct Case {
        bool won;
        int frames;
        int winValue;
    };
    for (const Case& c : {Case{true, 120, 1}, Case{false, 150, 2}}) {
        SCOPED_TRACE(c.won ? "won" : "lost");
        RaceRig rig;
        rig.store().writeInt(SavedKeys::TotalCoinsEarned, 70);
        rig.world.runFrame();
        GameConstant::playerWinValue = 0;

        c.won ? rig.game->LevelComplete() : rig.game->LevelFail();
        SceneObject* panel = c.won ? rig.completePanel : rig.failPanel;
        SceneObject* other = c.won ? rig.failPanel : rig.completePanel;
        rig.world.runFrames(c.frames - 1);
        EXPECT_FALSE(panel->activeSelf());
        rig.world.runFrame();
        EXPECT_TRUE(panel->activeSelf());
        EXPECT_FALSE(other->activeSelf());
        EXPECT_EQ(GameConstant::playerWinValue, c.winValue);
        EXPECT_EQ(saved(rig, SavedKeys::TotalCoinsEarned), 70);
    }
}

TEST(RaceResult, TheFirstResultStands) {
    {
        SCOPED_TRACE("won, then a hurdle hit and the line crossed again");
        RaceRig rig;
        rig.addWallet({10, 20, 30}).setTotalEarnedCoins(40);
        rig.world.runFrame();
        rig.game->LevelComplete();
        rig.game->LevelFail();
        rig.game->LevelComplete();
        rig.world.runFrames(200);
        EXPECT_EQ(saved(rig, SavedKeys::TotalCoinsEarned), 50);
        EXPECT_EQ(saved(rig, SavedKeys::TotalLevelsUnlocked), 1);
        EXPECT_EQ(GameConstant::playerWinValue, 1);
        EXPECT_TRUE(rig.completePanel->activeSelf());
        EXPECT_FALSE(rig.failPanel->activeSelf());
    }
    {
        SCOPED_TRACE("lost, then the line crossed");
        RaceRig rig;
        rig.addWallet({10, 20, 30}).setTotalEarnedCoins(40);
        rig.world.runFrame();
        rig.game->LevelFail();
        rig.game->LevelComplete();
        rig.world.runFrames(200);
        EXPECT_EQ(saved(rig, SavedKeys::TotalCoinsEarned), 40);
        EXPECT_EQ(saved(rig, SavedKeys::TotalLevelsUnlocked), -1);
        EXPECT_EQ(GameConstant::playerWinValue, 2);
        EXPECT_TRUE(rig.failPanel->activeSelf());
        EXPECT_FALSE(rig.completePanel->activeSelf());
    }
}

TEST(RaceButtons, NextGoesToTheFollowingLevelOrHomeAfterTheLast) {
    struct Case {
        int selected, unlocked, selectedAfter, scene;
    };
    // The last row: the level after is still locked, so Next goes home as after the last.
    for (const Case& c : {Case{0, 2, 1, 2}, Case{1, 2, 2, 2}, Case{2, 2, 2, 1}, Case{1, 1, 1, 1}}) {
        SCOPED_TRACE("selected " + std::to_string(c.selected) + " of 3, open to " + std::to_string(c.unlocked));
        RaceRig rig(3);
        rig.store().writeInt(SavedKeys::SelectedLevel, c.selected);
        rig.store().writeInt(SavedKeys::TotalLevelsUnlocked, c.unlocked);
        rig.world.runFrame();
        Ref<SceneObject> race(rig.controller);

        rig.game->next();
        rig.world.runFrame();
        EXPECT_FALSE(race);  // the race scene went, reloaded or left
        EXPECT_EQ(rig.world.scenes().activeIndex(), c.scene);
        EXPECT_EQ(saved(rig, SavedKeys::SelectedLevel), c.selectedAfter);
    }
}

TEST(RaceButtons, HomeRestartAndMenuChangeTheScene) {
    struct Case {
        const char* name;
        std::function<void(GamePlay&)> press;
        int scene;
    };
    const Case cases[] = {{"home", [](GamePlay& g) { g.home(); }, 1},
                          {"Restart", [](GamePlay& g) { g.Restart(); }, 2},
                          {"Menu", [](GamePlay& g) { g.Menu(); }, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaceRig rig;
        rig.world.runFrame();
        Ref<SceneObject> race(rig.controller);
        c.press(*rig.game);
        framesUntilGone(rig, race);
        EXPECT_FALSE(race);
        EXPECT_EQ(rig.world.scenes().activeIndex(), c.scene);
        EXPECT_NE(rig.world.find(c.scene == 1 ? "MenuMarker" : "RaceMarker"), nullptr);
    }
}

TEST(RaceButtons, LeavingThePausedRaceGivesBackTimeAndSound) {
    for (const bool home : {true, false}) {
        SCOPED_TRACE(home ? "home" : "Restart");
        RaceRig rig;
        rig.world.runFrame();
        Ref<SceneObject> race(rig.controller);
        rig.game->PauseButton();
        home ? rig.game->home() : rig.game->Restart();
        EXPECT_FLOAT_EQ(rig.world.timeScale(), home ? 1.f : 0.f);  // a restart holds the old race still
        framesUntilGone(rig, race);
        EXPECT_FLOAT_EQ(rig.world.timeScale(), 1.f);
        EXPECT_FLOAT_EQ(rig.world.system<AudioMixer>().volume(), 1.f);  // the next scene is not silent
    }
}

// Restart: the old race stands still behind its panel (no game time, no input) until the new
// race replaces it, which starts at time scale 1. Nothing moves, fails or plays meanwhile.
TEST(RaceButtons, RestartHoldsTheOldRaceStillUntilTheNewOneIsIn) {
    for (const bool paused : {true, false}) {
        SCOPED_TRACE(paused ? "from the pause panel" : "while racing");
        RaceRig rig;
        rig.startRace();
        rig.world.runFrames(30);
        Ref<SceneObject> race(rig.controller);
        Ref<SceneObject> rival(rig.rival);
        if (paused) rig.game->PauseButton();
        const std::int64_t before = rig.world.clock().now();
        const glm::vec3 rivalAt = rig.rival->transform().position();
        rig.touch.down = true;
        rig.game->Restart();
        int frames = 0;
        while (race && frames < 30) {
            rig.world.runFrame();
            ++frames;
            EXPECT_EQ(rig.world.clock().now(), before) << "frame " << frames;
            EXPECT_FALSE(rig.world.input().touching()) << "frame " << frames;
            if (rival) {
                EXPECT_EQ(rival->transform().position(), rivalAt) << "frame " << frames;
            }
        }
        EXPECT_FALSE(race);
        EXPECT_FLOAT_EQ(rig.world.timeScale(), 1.f);
        EXPECT_FLOAT_EQ(rig.world.system<AudioMixer>().volume(), 1.f);
        rig.world.runFrame();
        EXPECT_GT(rig.world.clock().now(), before);
        EXPECT_TRUE(rig.world.input().touching());
    }
}

// When progress cannot be saved (here the save folder is a path through a file), the race goes
// on with what it would have saved, for the rest of the run, and the player is told once.
TEST(RaceResult, UnsavedProgressIsKeptForTheRunAndThePlayerToldOnce) {
    TempDir folder;
    folder.write("blocker", "a file, not a folder");
    LogCapture log;
    KeyValueStore unsaved(folder.file("blocker") + "/save.db");
    RaceRig rig(3);
    rig.world.setStore(&unsaved);
    rig.addWallet({10, 20, 30}).setTotalEarnedCoins(500);
    rig.world.runFrame();
    rig.game->LevelComplete();
    EXPECT_EQ(saved(rig, SavedKeys::TotalLevelsUnlocked), 1);
    EXPECT_EQ(saved(rig, SavedKeys::TotalCoinsEarned), 510);
    EXPECT_EQ(rig.coins->text, "510");

    rig.game->next();
    rig.world.runFrame();
    EXPECT_EQ(saved(rig, SavedKeys::SelectedLevel), 1);  // the next race is level 1
    const auto& shown = rig.world.notices().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "progress cannot be saved");
    EXPECT_EQ(shown[0].frame, 0u);  // at the first write that failed, the wallet's before any frame
    EXPECT_NE(rig.world.notices().current(), nullptr);
    rig.world.runFrames(int(Notices::kShownSeconds * 60));
    EXPECT_EQ(rig.world.notices().current(), nullptr);  // a short notice
}

TEST(RaceLabels, TheLevelLabelsCountToForty) {
    struct Case {
        int level;
        const char *left, *right;
    };
    for (const Case& c : {Case{0, "1", "2"}, Case{38, "39", "40"}, Case{39, "40", "0"}}) {
        RaceRig rig(40);
        rig.store().writeInt(SavedKeys::SelectedLevel, c.level);
        rig.store().writeInt(SavedKeys::TotalLevelsUnlocked, 39);
        rig.world.runFrame();
        EXPECT_EQ(rig.levelLeft->text, c.left) << "level " << c.level;
        EXPECT_EQ(rig.levelRight->text, c.right) << "level " << c.level;
        EXPECT_TRUE(rig.levels[std::size_t(c.level)]->activeSelf());
    }
}

namespace {

// Which count-down picture shows: its index, -1 for none, -2 for more than one.
int shownNumber(const RaceRig& rig) {
    int shown = -1;
    for (std::size_t i = 0; i < rig.numbers.size(); ++i)
        if (rig.numbers[i]->activeSelf()) shown = shown == -1 ? int(i) : -2;
    return shown;
}

} // namespace

TEST(RaceCountDown, ThePicturesFollowOneSecondApartAfterAFirstSecond) {
    RaceRig rig;
    rig.world.runFrame();  // the count-down starts in this frame
    EXPECT_TRUE(rig.countDownPanel->activeSelf());
    for (int i = 0; i < 5; ++i) {
        rig.world.runFrames(59);
        EXPECT_EQ(shownNumber(rig), i - 1) << "before picture " << i;
        rig.world.runFrame();
        EXPECT_EQ(shownNumber(rig), i) << "60 frames later";
    }
    rig.world.runFrames(120);
    EXPECT_EQ(shownNumber(rig), 4);  // the last one stays for its button
}

// With frames of 0.07 s (a slow phone) the count still keeps time: each picture one second
// after the last was due, in the first frame at or past that moment.
TEST(RaceCountDown, ThePicturesKeepTimeWhenFramesDoNotDivideASecond) {
    RaceRig rig;
    const std::int64_t frame = Clock::toUnits(0.07);
    rig.world.runFrame(frame);  // the count-down starts here, at 0.07 s
    std::vector<int> firstShown(5, -1), due(5);
    for (int n = 2; n <= 80; ++n) {
        rig.world.runFrame(frame);
        const int shown = shownNumber(rig);
        if (shown >= 0 && firstShown[std::size_t(shown)] < 0) firstShown[std::size_t(shown)] = n;
    }
    for (int i = 0; i < 5; ++i) {
        const std::int64_t at = frame + (i + 1) * Clock::kUnitsPerSecond;
        due[std::size_t(i)] = int((at + frame - 1) / frame);
    }
    EXPECT_EQ(due, (std::vector<int>{16, 30, 44, 59, 73}));
    EXPECT_EQ(firstShown, due);
}

TEST(RaceCountDown, APauseStretchesEachStepToAHundredSeconds) {
    RaceRig rig;
    rig.world.runFrames(61);
    ASSERT_EQ(shownNumber(rig), 0);

    rig.game->PauseButton();
    EXPECT_TRUE(rig.pausePanel->activeSelf());
    EXPECT_FLOAT_EQ(rig.world.timeScale(), 0.01f);
    EXPECT_FLOAT_EQ(rig.world.system<AudioMixer>().volume(), 0.f);
    rig.world.runFrames(5999);
    EXPECT_EQ(shownNumber(rig), 0);
    rig.world.runFrame();
    EXPECT_EQ(shownNumber(rig), 1);

    rig.game->ResumeButton();
    EXPECT_FALSE(rig.pausePanel->activeSelf());
    EXPECT_FLOAT_EQ(rig.world.timeScale(), 1.f);
    EXPECT_FLOAT_EQ(rig.world.system<AudioMixer>().volume(), 1.f);
    rig.world.runFrames(59);
    EXPECT_EQ(shownNumber(rig), 1);
    rig.world.runFrame();
    EXPECT_EQ(shownNumber(rig), 2);
}

// The back key pauses a race under way and, on the pause panel, resumes it; before the start
// and after the end it does nothing.
TEST(RaceBackKey, PausesARaceUnderWayAndResumesItOnThePausePanel) {
    struct Case {
        const char* what;
        bool start, finish;
        int presses;
        bool paused;  // after the presses
    };
    const Case cases[] = {
        {"before the start", false, false, 1, false},
        {"under way", true, false, 1, true},
        {"pressed again on the pause panel", true, false, 2, false},
        {"after the end", true, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaceRig rig;
        BackKey back;
        rig.world.setInputSource(&back);
        c.start ? rig.startRace() : rig.world.runFrames(2);
        if (c.finish) rig.game->LevelFail();
        for (int i = 0; i < c.presses; ++i) {
            back.press = true;
            rig.world.runFrame();
        }
        EXPECT_EQ(rig.pausePanel->activeSelf(), c.paused);
        EXPECT_FLOAT_EQ(rig.world.timeScale(), c.paused ? 0.01f : 1.f);
        EXPECT_FLOAT_EQ(rig.world.system<AudioMixer>().volume(), c.paused ? 0.f : 1.f);
    }
}

// The failed panel's line says why: a hurdle hit (the character dances) or the other racer
// reaching the line first.
TEST(RaceFailReason, TheFailedPanelSaysWhetherAHurdleOrTheOtherRacerWon) {
    for (const bool hurdle : {true, false}) {
        SCOPED_TRACE(hurdle ? "hit by a hurdle" : "beaten by the other racer");
        RaceRig rig;
        auto hit = rig.world.makeDetached("HitByHurdle");
        auto beaten = rig.world.makeDetached("BeatenByRacer");
        hit->setActive(false);
        beaten->setActive(false);
        SceneObject& hitText = rig.failPanel->adoptChild(std::move(hit));
        SceneObject& beatenText = rig.failPanel->adoptChild(std::move(beaten));
        auto& reason = addRegistered<FailReason>(*rig.failPanel);
        reason.playerAnim = {rig.playerAnim};
        reason.hitByHurdle = &hitText;
        reason.beatenByRacer = &beatenText;
        rig.startRace();
        hurdle ? rig.runner->GamelevelFailed(0) : rig.runner->GameFinish(1);
        rig.world.runFrames(160);  // past the panel's 2.5 s
        ASSERT_TRUE(rig.failPanel->activeSelf());
        EXPECT_EQ(hitText.activeSelf(), hurdle);
        EXPECT_EQ(beatenText.activeSelf(), !hurdle);
    }
}

TEST(RacePause, ResumingGivesBackThePlayersOwnSoundSetting) {
    for (float saved : {1.f, 0.f}) {
        RaceRig rig;
        rig.store().writeFloat(SavedKeys::Vol, saved);  // the menu's sound toggle
        rig.world.system<AudioMixer>().setVolume(saved);
        rig.world.runFrames(2);
        rig.game->PauseButton();
        EXPECT_FLOAT_EQ(rig.world.system<AudioMixer>().volume(), 0.f);
        rig.game->ResumeButton();
        EXPECT_FLOAT_EQ(rig.world.system<AudioMixer>().volume(), saved) << "muted by the player: stays muted";
    }
}

// A race under way pauses when the game goes to the background and is still paused, and
// muted, when it comes back, until Resume; the count-down, a race already paused and the end
// (its panel pending or shown) are left as they are.
TEST(RaceBackground, ARaceUnderWayPausesAndStaysPausedUntilResume) {
    enum class At { CountDown, UnderWay, Paused, PanelPending, PanelShown };
    struct Case {
        const char* what;
        At at;
        bool paused;  // on the pause panel once back
    };
    const Case cases[] = {
        {"the count-down, its tap not yet given", At::CountDown, false},
        {"under way", At::UnderWay, true},
        {"already paused by its button", At::Paused, true},
        {"ended, its panel pending", At::PanelPending, false},
        {"ended, its panel shown", At::PanelShown, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaceRig rig;
        HeadlessPlatform platform;
        platform.connect(rig.world);
        c.at == At::CountDown ? rig.world.runFrames(2) : rig.startRace();
        if (c.at == At::Paused) rig.game->PauseButton();
        if (c.at == At::PanelPending || c.at == At::PanelShown) rig.game->LevelFail();
        if (c.at == At::PanelShown) rig.world.runFrames(160);
        rig.world.runFrame();
        platform.loseFocus();
        rig.world.runFrames(30);
        platform.regainFocus();
        rig.world.runFrames(180);  // long past any wait the race has at time 1
        EXPECT_EQ(rig.pausePanel->activeSelf(), c.paused);
        EXPECT_FLOAT_EQ(rig.world.timeScale(), c.paused ? 0.01f : 1.f);
        EXPECT_FLOAT_EQ(rig.world.system<AudioMixer>().volume(), c.paused ? 0.f : 1.f);
        EXPECT_EQ(rig.failPanel->activeSelf(), c.at == At::PanelPending || c.at == At::PanelShown);
        if (!c.paused) continue;
        rig.game->ResumeButton();
        EXPECT_FALSE(rig.pausePanel->activeSelf());
        EXPECT_FLOAT_EQ(rig.world.timeScale(), 1.f);
        EXPECT_FLOAT_EQ(rig.world.system<AudioMixer>().volume(), 1.f);
    }
}

// Away in the middle of a run, the screen still held: the character crawls at the pause's
// hundredth of its pace while away and after, where three seconds at play speed run metres.
TEST(RaceBackground, NothingRunsOnWhileThePausedRaceIsAway) {
    RaceRig rig;
    HeadlessPlatform platform;
    platform.connect(rig.world);
    rig.startRace();
    rig.touch.down = true;
    rig.world.runFrames(30);
    const glm::vec3 before = rig.player->transform().position();
    platform.loseFocus();
    rig.world.runFrames(120);
    platform.regainFocus();
    rig.world.runFrames(60);
    const glm::vec3 after = rig.player->transform().position();
    EXPECT_LT(glm::length(after - before), 0.5f);
    EXPECT_FALSE(rig.game->isGameFinished);
}
