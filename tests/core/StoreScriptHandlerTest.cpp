/*
 * Checks how the wallet component keeps a coin balance in the world's key-value store. The tests
 * write a balance straight into the store or through the wallet, call one operation, then read the
 * store again, so both the returned value and what was saved are held to the same rules. Balances
 * stay between 0 and a fixed top, refused amounts change nothing, and a saved value below 0 is
 * replaced by 0 when it is read. Asking whether something can be bought is separate from the debit
 * that takes the coins.
 */
#include "core/CoreTypes.hpp"
#include "core/SavedKeys.hpp"
#include "core/StoreScriptHandler.hpp"
#include "engine/core/Log.hpp"
#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"

#include <gtest/gtest.h>
#include <limits>
#include <tuple>

using namespace ts;

namespace {

// The world owns the wallet's object, so the plain pointer is good only while this fixture lives.
// There are three prices and two rewards, which leaves index 3 without a price and index 2 onwards
// without a reward.
struct WalletFixture {
    WalletFixture() {
        registerCoreTypes();
        SceneObject& o = world.createObject("Wallet");
        wallet = &addRegistered<StoreScriptHandler>(o);
        wallet->costOfProduct = {0, 1500, 3000};
        wallet->rewardPerLevels = {100, 150};
    }
    World world;
    StoreScriptHandler* wallet = nullptr;
};

} // namespace

TEST(Wallet, TheFirstRunGrantIsMadeOnceAndSetsTheBalance) {
    WalletFixture f;
    EXPECT_EQ(f.wallet->getTotalEarnedCoins(), 0);
    f.wallet->firstTimeComing(5000);
    EXPECT_EQ(f.wallet->getTotalEarnedCoins(), 5000);
    // The balance is emptied before the second grant, so a grant that took a balance of 0 for a
    // first run would pay again and fail here.
    f.wallet->setTotalEarnedCoins(0);
    f.wallet->firstTimeComing(5000);  // a later start of the menu
    EXPECT_EQ(f.wallet->getTotalEarnedCoins(), 0);
    f.world.store().clearAll();  // the menu's clear data: the grant is due again
    f.wallet->firstTimeComing(5000);
    EXPECT_EQ(f.wallet->getTotalEarnedCoins(), 5000);
}

TEST(Wallet, AffordabilityIsAtLeastThePriceAndChangesNothing) {
    struct Case {
        int balance, character;
        bool affordable;
    };
    for (const Case& c : {Case{1500, 1, true}, Case{1499, 1, false}, Case{3000, 2, true}, Case{0, 0, true}, Case{2999, 2, false},
                          // an index with no price is never for sale
                          Case{5000, 3, false}, Case{5000, -1, false}}) {
        // A new world for each case keeps one balance from reaching the next.
        WalletFixture f;
        f.wallet->setTotalEarnedCoins(c.balance);
        EXPECT_EQ(f.wallet->buyCurrentProduct(c.character), c.affordable) << c.balance << " for " << c.character;
        // The question must not charge: 1500 coins against a price of 1500 answers yes and 1500
        // are still saved. The default of -1 tells a missing key from a real balance of 0.
        EXPECT_EQ(f.world.store().readInt(SavedKeys::TotalCoinsEarned, -1), c.balance);
    }
}

TEST(Wallet, TheFirstWalletStaysAndALaterCopyRemovesItself) {
    WalletFixture f;
    SceneObject& copy = f.world.createObject("WalletCopy");
    addRegistered<StoreScriptHandler>(copy);
    Ref<SceneObject> copyRef(copy);
    // The copy is gone once one frame has run, so only the Ref may be asked about it afterwards;
    // the plain reference `copy` no longer names a live object.
    f.world.runFrame();
    EXPECT_FALSE(copyRef);
    EXPECT_EQ(StoreScriptHandler::storeScript.get(), f.wallet);
    EXPECT_EQ(f.wallet->getRewardOfLevel(1), 150);
    EXPECT_EQ(f.wallet->getRewardOfLevel(7), 0);  // past the scene's array: logged, reads 0
}

TEST(Wallet, CreditsStopAtTheTopAndNeverWrap) {
    constexpr int kTop = StoreScriptHandler::kMaxBalance;
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        const char* name;
        int saved, amount, after;
    };
    const Case cases[] = {
        {"a reward", 500, 150, 650},
        {"just under the top", kTop - 40, 100, kTop},
        {"at the top", kTop, 1, kTop},
        {"the largest payout", kTop - StoreScriptHandler::kMaxAmount, StoreScriptHandler::kMaxAmount, kTop},
        {"a negative payout is refused", 500, -5000, 500},
        {"the smallest int is refused", 500, kMin, 500},
        {"past the largest payout is refused", 500, StoreScriptHandler::kMaxAmount + 1, 500},
        {"a saved balance below 0 counts as 0", -5000, 100, 100},
        {"the smallest saved int counts as 0", kMin, 0, 0},
    };
    // A payout that fits is cut at the top: with room for 40, a payout of 100 adds only 40. An
    // amount outside 0 to kMaxAmount is refused whole, so kMaxAmount + 1 leaves 500 as it was.
    // Crediting 0 to a negative saved balance still saves the repaired 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WalletFixture f;
        f.world.store().writeInt(SavedKeys::TotalCoinsEarned, c.saved);
        EXPECT_EQ(f.wallet->creditCoins(c.amount), c.after);
        EXPECT_EQ(f.world.store().readInt(SavedKeys::TotalCoinsEarned, -1), c.after);
        EXPECT_EQ(f.wallet->getTotalEarnedCoins(), c.after);
    }
}

TEST(Wallet, DebitsTakeOnlyWhatTheBalanceHolds) {
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        const char* name;
        int saved, amount;
        bool paid;
        int after;
    };
    const Case cases[] = {
        {"exactly the balance", 1500, 1500, true, 0},
        {"one coin short", 1499, 1500, false, 1499},
        {"nothing", 0, 0, true, 0},
        {"a negative charge is refused", 500, -5000, false, 500},
        {"the smallest int is refused", 500, kMin, false, 500},
        {"a saved balance below 0 pays nothing", -5000, 100, false, 0},
        {"the smallest saved int pays nothing", kMin, 1, false, 0},
    };
    // A negative charge has to be refused, since taking away -5000 would add 5000 coins, and the
    // smallest int has no positive counterpart to negate into. A refused debit leaves a valid
    // balance alone, but a saved one below 0 is still set to 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WalletFixture f;
        f.world.store().writeInt(SavedKeys::TotalCoinsEarned, c.saved);
        EXPECT_EQ(f.wallet->debitCoins(c.amount), c.paid);
        EXPECT_EQ(f.world.store().readInt(SavedKeys::TotalCoinsEarned, -1), c.after);
    }
}

TEST(Wallet, ASavedBalanceBelowZeroReadsAsZeroIsRepairedAndBuysNothing) {
    WalletFixture f;
    f.world.store().writeInt(SavedKeys::TotalCoinsEarned, -5000);
    // With the balance read as 0, a bare comparison would find 0 >= -5000 and sell the third
    // product; the price itself has to be checked.
    f.wallet->costOfProduct = {0, 1500, -5000};
    // The capture must exist before the first read, because that read repairs the value and gives
    // the only warning.
    LogCapture log;
    EXPECT_FALSE(f.wallet->buyCurrentProduct(1));
    EXPECT_EQ(f.world.store().readInt(SavedKeys::TotalCoinsEarned, -1), 0);
    EXPECT_EQ(log.count("\"TotalCoinsEarned\" -5000 is below 0"), 1);
    EXPECT_TRUE(f.wallet->buyCurrentProduct(0));  // a free character is still free
    EXPECT_FALSE(f.wallet->buyCurrentProduct(2));  // a price below 0 is no price
    EXPECT_EQ(f.wallet->getTotalEarnedCoins(), 0);
    EXPECT_EQ(log.count("is below 0"), 1);  // once: 0 was saved in its place
    f.wallet->setTotalEarnedCoins(-7);  // the scene's own setter cannot go below 0 either
    EXPECT_EQ(f.world.store().readInt(SavedKeys::TotalCoinsEarned, -1), 0);
}

TEST(Wallet, SumsOfSavedCountsStayWithinZeroAndTheTop) {
    constexpr int kTop = StoreScriptHandler::kMaxBalance;
    constexpr int kMin = std::numeric_limits<int>::min();
    const std::tuple<int, int, int> cases[] = {
        {250, 100, 350}, {kTop - 50, 100, kTop}, {kTop, kTop, kTop}, {-40, 100, 100}, {kMin, 700, 700}, {5, kMin, 0},
    };
    // A negative total counts as 0 before adding, so -40 and 100 give 100, not 60. A negative
    // amount is not dropped that way: 5 and the smallest int give 0, not 5, because the result is
    // held at 0. The function is static and needs no wallet or world.
    for (const auto& [total, amount, sum] : cases)
        EXPECT_EQ(StoreScriptHandler::saturatedSum(total, amount), sum) << total << " + " << amount;
}
