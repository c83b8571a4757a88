#include "core/StoreScriptHandler.hpp"

#include "core/SavedKeys.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/services/KeyValueStore.hpp"

namespace ts {
namespace {

// An index past the scene's array is a fault of the scene: say so and read 0 rather than crash.
int entryAt(const std::vector<int>& values, int index, const char* field) {
    if (index >= 0 && std::size_t(index) < values.size()) return values[std::size_t(index)];
    Log::errorf("StoreScriptHandler.", field, " has no entry ", index, " (", values.size(), " entries)");
    return 0;
}

} // namespace

void StoreScriptHandler::describe(Schema<StoreScriptHandler>& s) {
    s.field("rewardPerLevels", &StoreScriptHandler::rewardPerLevels)
        .field("costOfProduct", &StoreScriptHandler::costOfProduct)
        .op("firstTimeComing", &StoreScriptHandler::firstTimeComing)
        .op("setTotalEarnedCoins", &StoreScriptHandler::setTotalEarnedCoins);
}

void StoreScriptHandler::onCreate() {
    if (storeScript) {
        // A copy leaves with its own object only. Keeping it would keep its root, which may be
        // one of its scene's objects, across every load to come.
        world().destroy(object());
        return;
    }
    storeScript = this;
    world().keepAcrossLoads(object());
}

void StoreScriptHandler::firstTimeComing(int temp) {
    if (world().store().readInt(SavedKeys::FirstTimeComing, 0) != 0) return;
    SavedKeys::writeInt(world(), SavedKeys::FirstTimeComing, 1);
    setTotalEarnedCoins(temp);
}

void StoreScriptHandler::setTotalEarnedCoins(int temp) {
    totalEarnedCoins = temp;
    SavedKeys::writeInt(world(), SavedKeys::TotalCoinsEarned, temp);
}

int StoreScriptHandler::getTotalEarnedCoins() {
    totalEarnedCoins = world().store().readInt(SavedKeys::TotalCoinsEarned, 0);
    return totalEarnedCoins;
}

int StoreScriptHandler::getRewardOfLevel(int temp) const { return entryAt(rewardPerLevels, temp, "rewardPerLevels"); }

bool StoreScriptHandler::buyCurrentProduct(int temp) {
    totalEarnedCoins = world().store().readInt(SavedKeys::TotalCoinsEarned, 0);
    // A character with no price is never for sale (its price does not read as 0 here).
    if (temp < 0 || std::size_t(temp) >= costOfProduct.size()) {
        entryAt(costOfProduct, temp, "costOfProduct");
        return false;
    }
    return totalEarnedCoins >= costOfProduct[std::size_t(temp)];
}

int StoreScriptHandler::returnCostOfProduct(int temp) const { return entryAt(costOfProduct, temp, "costOfProduct"); }

} // namespace ts
