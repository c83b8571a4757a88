// StoreScriptHandler: the coin wallet. The one component that reads and writes the coin balance
// ("TotalCoinsEarned"), knows each level's reward and each character's price, and makes the
// first-run grant. The first wallet of the run registers in storeScript and survives scene
// loads; a later copy (its scene loaded again) destroys its own object.
//
// Every sum of coins is the wallet's: callers pay with creditCoins and charge with debitCoins,
// never by adding to what getTotalEarnedCoins gave them. The balance stays within 0 to
// kMaxBalance: a credit that would pass the top stops there (logged), a debit the balance cannot
// pay is refused. A saved balance below 0 (a damaged or edited save) reads as 0, and 0 is saved
// in its place, so it buys nothing and never goes further down. Prices and rewards of the scene
// are 0 to kMaxAmount, checked when the scene is read.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/WorldRef.hpp"
#include "engine/scene/Schema.hpp"

#include <functional>
#include <limits>
#include <vector>

namespace ts {

class StoreScriptHandler : public Component {
public:
    std::vector<int> rewardPerLevels;  // coins for completing the level at that index
    std::vector<int> costOfProduct;    // price of the character at that index
    static inline WorldRef<StoreScriptHandler> storeScript;

    // The most one price, reward or payout may be.
    static constexpr int kMaxAmount = 1'000'000;
    // The most the balance holds.
    static constexpr int kMaxBalance = std::numeric_limits<int>::max();

    static void describe(Schema<StoreScriptHandler>& s);
    void validate(Validation& v) const;
    void onCreate() override;

    void firstTimeComing(int temp);
    // Sets the balance; a value below 0 is saved as 0.
    void setTotalEarnedCoins(int temp);
    int getTotalEarnedCoins();
    int getRewardOfLevel(int temp) const;
    // Whether the balance pays the character's price; changes nothing. A character whose price
    // is missing or outside 0 to kMaxAmount is never for sale.
    bool buyCurrentProduct(int temp);
    int returnCostOfProduct(int temp) const;

    // Pays `amount` (0 to kMaxAmount) into the balance, which stops at kMaxBalance; an amount
    // outside that range is refused with an error line. The balance afterwards.
    int creditCoins(int amount);
    // Takes `amount` (0 to kMaxAmount) from the balance when it holds that much: true when
    // paid. Otherwise nothing changes.
    bool debitCoins(int amount);
    // total + amount within 0 to kMaxBalance, a total below 0 counted as 0: for any running
    // count of coins kept in the saved store.
    static int saturatedSum(int total, int amount);

    // Runs a read-modify-write of saved counts as one store transaction, so another run on the
    // same saves cannot act between the read and the write; calls made inside a transaction
    // join it. True when it landed.
    bool inOneTransaction(const std::function<bool()>& change);

private:
    int totalEarnedCoins = 0;  // the balance as last read or written
};

} // namespace ts
