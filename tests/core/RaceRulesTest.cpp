// The rules both race modes share, on a world with a wallet: what a win opens and pays, that
// the first result stands, where Next goes, and what a pause does to time and sound.
#include "core/RaceRules.hpp"
#include "core/CoreTypes.hpp"
#include "core/SavedKeys.hpp"
#include "core/StoreScriptHandler.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "tests/support/RuleTerms.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ts;
using namespace ts::test;

namespace {

// Four levels paying 10, 20, 30 and 40; a balance of 100 and the given progress saved.
struct RulesWorld {
    World world;
    // The rewards sit at indices 0 to 3, so level index 1 pays 20. `wallet` false leaves the store
    // filled but adds no wallet, which lets a test tell what depends on the wallet from what
    // depends on the saved keys alone.
    explicit RulesWorld(int selected, int unlocked, bool wallet = true) {
        registerCoreTypes();
        // This pointer is static and shared by all worlds in the process. Clearing it gives the
        // case an empty start, so a wallet from an earlier case cannot stand in for the one added
        // below or for the one left out.
        StoreScriptHandler::storeScript = nullptr;
        world.store().writeInt(SavedKeys::SelectedLevel, selected);
        world.store().writeInt(SavedKeys::TotalLevelsUnlocked, unlocked);
        world.store().writeInt(SavedKeys::TotalCoinsEarned, 100);
        if (!wallet) return;
        // The object is built detached so that its reward table is already filled when it joins
        // the world.
        auto o = world.makeDetached("Wallet");
        addRegistered<StoreScriptHandler>(*o).rewardPerLevels = {10, 20, 30, 40};
        world.attach(std::move(o));
    }
    // No case expects -99, so a key that was never written shows up as a mismatch and not as a
    // plausible level or balance.
    int saved(const char* key) { return world.store().readInt(key, -99); }
    float volume() { return world.system<AudioMixer>().volume(); }
};

} // namespace

// Each event in turn: 'W' a win reported (paid when taken, as the modes do), 'L' a loss
// reported, 'P' the win's pay asked for again (a complete dialog opened once more), 'B' a new
// level begun on the same saved progress.
TEST(RaceRules, AWinOpensFromTheFrontierAndPaysOnceAndTheFirstResultStands) {
    struct Case {
        const char* name;
        int selected, unlocked;
        bool practice;
        const char* events;
        const char* taken;  // per 'W' or 'L': 1 taken, 0 ignored
        int unlockedAfter, balanceAfter;
    };
    const Case cases[] = {
        {"the highest open level opens the next and pays", 1, 1, false, "W", "1", 2, 120},
        {"a replay pays and opens nothing", 0, 2, false, "W", "1", 2, 110},
        {"the last level opens nothing past it", 3, 3, false, "W", "1", 3, 140},
        {"a frontier below 0 counts as level 0", 0, -2, false, "W", "1", 1, 110},
        {"a frontier past the levels stays", 3, 30, false, "W", "1", 30, 140},
        {"pays once: the pay asked for again", 1, 1, false, "WP", "1", 2, 120},
        {"a second win report is ignored", 1, 1, false, "WW", "10", 2, 120},
        {"a loss after a win is ignored", 1, 1, false, "WL", "10", 2, 120},
        {"a win after a loss is ignored", 1, 1, false, "LW", "10", 1, 100},
        {"no pay after a loss", 1, 1, false, "LP", "1", 1, 100},
        {"a practice race pays and opens nothing", 3, 1, true, "WP", "1", 1, 100},
        {"a new level is a new result", 1, 1, false, "WBW", "11", 2, 140},
    };
    // A win at selected 1 with frontier 1 pays reward 20 on 100, giving 120, and moves the
    // frontier to 2. In "WBW" the second win pays another 20, giving 140, but level 1 is now below
    // the frontier, so that stays 2. At selected 3 of 4 levels the next index would be 4, past the
    // end, so only the 40 is paid.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RulesWorld w(c.selected, c.unlocked);
        RaceRules rules(kRace);
        rules.begin(c.practice);
        std::string taken;
        for (const char* e = c.events; *e; ++e) {
            RaceRules::Payout out;
            if (*e == 'B') {
                rules.begin(c.practice);
                continue;
            }
            if (*e == 'W' || *e == 'L') {
                const bool first = rules.takeResult(*e == 'W');
                taken += first ? '1' : '0';
                EXPECT_TRUE(rules.ended());
                // Only a win that was taken goes on to the pay; a loss or an ignored report stops
                // here. 'P' skips both branches and asks for the pay whatever came before it, as
                // in "LP", where nothing may change.
                if (!first || *e == 'L') continue;
            }
            out = rules.payWin(w.world, 4, c.selected);
            // `wallet` says that a wallet was there, not that it was paid, so it holds for refused
            // pays and practice races too.
            EXPECT_TRUE(out.wallet);
            EXPECT_EQ(out.balance, w.saved(SavedKeys::TotalCoinsEarned)) << "the balance shown is the wallet's";
        }
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(w.saved(SavedKeys::TotalLevelsUnlocked), c.unlockedAfter);
        EXPECT_EQ(w.saved(SavedKeys::TotalCoinsEarned), c.balanceAfter);
    }
}

TEST(RaceRules, TheWinsPayoutSaysWhatItChanged) {
    {
        SCOPED_TRACE("the frontier's win");
        RulesWorld w(1, 1);
        // No begin() is called: freshly constructed rules already accept a result, as a race that
        // is not practice.
        RaceRules rules(kTimed);
        ASSERT_TRUE(rules.takeResult(true));
        const RaceRules::Payout out = rules.payWin(w.world, 4, 1);
        EXPECT_EQ(out.unlocked, 2);
        EXPECT_TRUE(out.paid);
        EXPECT_EQ(out.balance, 120);
        // Asking again still reports the balance, so a dialog opened twice can show 120, while -1
        // and false say that this call opened and paid nothing.
        const RaceRules::Payout again = rules.payWin(w.world, 4, 1);
        EXPECT_EQ(again.unlocked, -1);
        EXPECT_FALSE(again.paid);
        EXPECT_EQ(again.balance, 120);
    }
    {
        SCOPED_TRACE("no wallet: the level still opens");
        RulesWorld w(1, 1, false);
        RaceRules rules(kRace);
        // No result was reported here, yet the level opens. What holds payWin back in the table
        // above is a loss, a practice race or an earlier pay, not the lack of a reported win.
        const RaceRules::Payout out = rules.payWin(w.world, 4, 1);
        EXPECT_EQ(out.unlocked, 2);
        EXPECT_FALSE(out.paid);
        EXPECT_FALSE(out.wallet);
        EXPECT_EQ(w.saved(SavedKeys::TotalCoinsEarned), 100);
    }
}

TEST(RaceRules, NextGoesOnWhileALevelFollowsAndInTheRaceOnlyToAnOpenOne) {
    struct Case {
        const char* name;
        RaceRules::Terms terms;
        int selected, unlocked;
        bool moved;
        int selectedAfter;
    };
    const Case cases[] = {
        {"race: to the open level after", kRace, 0, 2, true, 1},
        {"race: to the highest open one", kRace, 1, 2, true, 2},
        {"race: none after the last", kRace, 2, 2, false, 2},
        {"race: the level after still locked", kRace, 1, 1, false, 1},
        {"race: a saved level below 0", kRace, -1, 2, false, -1},
        {"timed: any level after", kTimed, 1, 0, true, 2},
        {"timed: none after the last", kTimed, 2, 2, false, 2},
        {"timed: a saved level below 0", kTimed, -3, 2, false, -3},
        {"timed: a saved level past the levels", kTimed, 7, 2, false, 7},
    };
    // With 3 levels the last index is 2. From selected 1 the next is 2: the race goes there when
    // the frontier is 2 and refuses when it is 1, while the timed mode goes there even with
    // frontier 0. A refusal leaves the saved selection untouched, including values outside the
    // levels such as -3 and 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RulesWorld w(c.selected, c.unlocked);
        EXPECT_EQ(RaceRules(c.terms).toNextLevel(w.world, 3), c.moved);
        EXPECT_EQ(w.saved(SavedKeys::SelectedLevel), c.selectedAfter);
    }
}

TEST(RaceRules, APauseSlowsTimeAHundredFoldAndResumeOrLeavingGivesItBack) {
    struct Case {
        const char* name;
        RaceRules::Terms terms;
        float playerSetting;  // the saved sound toggle
    };
    const Case cases[] = {
        {"race, sound on", kRace, 1.f},
        {"race, muted by the player", kRace, 0.f},
        {"timed, sound on", kTimed, 1.f},
        {"timed, muted by the player", kTimed, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RulesWorld w(0, 0);
        w.world.store().writeFloat(SavedKeys::Vol, c.playerSetting);
        // The live volume starts equal to the saved toggle. In the muted rows a resume that simply
        // set full volume would fail the check after it.
        w.world.system<AudioMixer>().setVolume(c.playerSetting);
        const RaceRules rules(c.terms);
        // Only terms with pauseMutes silence the sound; under the others a pause slows time and
        // the volume stays at the player's setting.
        const float pausedVolume = c.terms.pauseMutes ? 0.f : c.playerSetting;

        rules.pause(w.world);
        EXPECT_FLOAT_EQ(w.world.timeScale(), 0.01f);
        EXPECT_FLOAT_EQ(w.volume(), pausedVolume);
        rules.resume(w.world);
        EXPECT_FLOAT_EQ(w.world.timeScale(), 1.f);
        EXPECT_FLOAT_EQ(w.volume(), c.playerSetting);

        rules.pause(w.world);
        rules.unmute(w.world);  // a restart: the sound back, the old level held still
        EXPECT_FLOAT_EQ(w.world.timeScale(), 0.01f);
        EXPECT_FLOAT_EQ(w.volume(), c.playerSetting);

        // Time is still at 0.01 from the pause before, so this is a pause on top of a pause.
        // Leaving must bring the scale back to exactly 1 all the same.
        rules.pause(w.world);
        rules.leave(w.world);
        EXPECT_FLOAT_EQ(w.world.timeScale(), 1.f);
        EXPECT_FLOAT_EQ(w.volume(), c.playerSetting);

        // Leaving a level that is not paused leaves the sound as it is.
        w.world.system<AudioMixer>().setVolume(0.5f);
        // 0.5 is neither silence nor one of the saved settings, so a leave that wrote the saved
        // volume back without a pause would be noticed.
        rules.leave(w.world);
        EXPECT_FLOAT_EQ(w.world.timeScale(), 1.f);
        EXPECT_FLOAT_EQ(w.volume(), 0.5f);
    }
}
