// StoreScriptHandler: the coin wallet. The one component that reads and writes the coin balance
// ("TotalCoinsEarned"), knows each level's reward and each character's price, and makes the
// first-run grant. The first wallet of the run registers in storeScript and survives scene
// loads; a later copy (its scene loaded again) destroys its own object. It refuses nothing:
// callers ask buyCurrentProduct and debit themselves.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/scene/Schema.hpp"

#include <vector>

namespace ts {

class StoreScriptHandler : public Component {
public:
    std::vector<int> rewardPerLevels;  // coins for completing the level at that index
    std::vector<int> costOfProduct;    // price of the character at that index
    static inline Ref<StoreScriptHandler> storeScript;

    static void describe(Schema<StoreScriptHandler>& s);
    void onCreate() override;

    void firstTimeComing(int temp);
    void setTotalEarnedCoins(int temp);
    int getTotalEarnedCoins();
    int getRewardOfLevel(int temp) const;
    bool buyCurrentProduct(int temp);
    int returnCostOfProduct(int temp) const;

private:
    int totalEarnedCoins = 0;  // the balance as last read or written
};

} // namespace ts
