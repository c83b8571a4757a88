/*
 * Checks the wallet's coin rules in a live world: the one-time grant, the price test and the
 * single kept instance. Each test builds its own WalletFixture, which prices three products and
 * rewards two levels. Balances go in through the component and are read back through it or
 * straight from the store, where the grant is remembered too.
 */
#include "core/CoreTypes.hpp"
#include "core/SavedKeys.hpp"
#include "core/StoreScriptHandler.hpp"
#include "engine/core/World.hpp"
#include "engine/scene/Schema.hpp"
#include "engine/services/KeyValueStore.hpp"

#include <gtest/gtest.h>

using namespace ts;

namespace {

struct WalletFixture {
    WalletFixture() {
        registerCoreTypes();
        // The static outlasts a test's world; cleared here, it lets this wallet take the place
        // instead of counting as a later copy.
        StoreScriptHandler::storeScript = nullptr;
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
    // Prices exist for 0 to 2 only; 1499 against 1500 and 2999 against 3000 test one coin short.
    for (const Case& c : {Case{1500, 1, true}, Case{1499, 1, false}, Case{3000, 2, true}, Case{0, 0, true}, Case{2999, 2, false},
                          // an index with no price is never for sale
                          Case{5000, 3, false}, Case{5000, -1, false}}) {
        WalletFixture f;
        f.wallet->setTotalEarnedCoins(c.balance);
        EXPECT_EQ(f.wallet->buyCurrentProduct(c.character), c.affordable) << c.balance << " for " << c.character;
        // With -1 as the fallback, a missing key can't pass for a balance of 0.
        EXPECT_EQ(f.world.store().readInt(SavedKeys::TotalCoinsEarned, -1), c.balance);
    }
}

TEST(Wallet, TheFirstWalletStaysAndALaterCopyRemovesItself) {
    WalletFixture f;
    SceneObject& copy = f.world.createObject("WalletCopy");
    addRegistered<StoreScriptHandler>(copy);
    // A Ref reads false once its object is gone, where the plain reference would dangle.
    Ref<SceneObject> copyRef(copy);
    f.world.runFrame();
    EXPECT_FALSE(copyRef);
    EXPECT_EQ(StoreScriptHandler::storeScript.get(), f.wallet);
    EXPECT_EQ(f.wallet->getRewardOfLevel(1), 150);
    EXPECT_EQ(f.wallet->getRewardOfLevel(7), 0);  // past the scene's array: logged, reads 0
}
