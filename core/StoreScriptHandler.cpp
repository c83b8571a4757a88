#include "core/StoreScriptHandler.hpp"

#include "core/SavedKeys.hpp"
#include "engine/core/Log.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

namespace ts {
namespace {

// An index past the scene's array is a fault of the scene: say so and read 0 rather than crash.
int entryAt(const std::vector<int>& values, int index, const char* field) {
    if (index >= 0 && std::size_t(index) < values.size()) return values[std::size_t(index)];
    Log::errorf("StoreScriptHandler.", field, " has no entry ", index, " (", values.size(), " entries)");
    return 0;
}

bool isAmount(int value) { return value >= 0 && value <= StoreScriptHandler::kMaxAmount; }

void validateAmounts(Validation& v, const std::vector<int>& values, const char* field, const char* what) {
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!isAmount(values[i]))
            v.error(std::string(field) + "[" + std::to_string(i) + "]",
                    std::string(what) + " of " + std::to_string(values[i]) + " coins is outside 0 to " +
                        std::to_string(StoreScriptHandler::kMaxAmount));
}

} // namespace

void StoreScriptHandler::describe(Schema<StoreScriptHandler>& s) {
    s.field("rewardPerLevels", &StoreScriptHandler::rewardPerLevels)
        .field("costOfProduct", &StoreScriptHandler::costOfProduct)
        .op("firstTimeComing", &StoreScriptHandler::firstTimeComing)
        .op("setTotalEarnedCoins", &StoreScriptHandler::setTotalEarnedCoins);
}

void StoreScriptHandler::validate(Validation& v) const {
    validateAmounts(v, rewardPerLevels, "rewardPerLevels", "a reward");
    validateAmounts(v, costOfProduct, "costOfProduct", "a price");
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
    // Two first runs on one data folder make the grant once, and neither overwrites what the
    // other paid since.
    inOneTransaction([&] {
        if (world().store().readInt(SavedKeys::FirstTimeComing, 0) != 0) return true;
        SavedKeys::writeInt(world(), SavedKeys::FirstTimeComing, 1);
        setTotalEarnedCoins(temp);
        return true;
    });
    getTotalEarnedCoins();
}

void StoreScriptHandler::setTotalEarnedCoins(int temp) {
    if (temp < 0) {
        Log::warningf("StoreScriptHandler: a balance of ", temp, " coins is saved as 0");
        temp = 0;
    }
    totalEarnedCoins = temp;
    SavedKeys::writeInt(world(), SavedKeys::TotalCoinsEarned, temp);
}

int StoreScriptHandler::getTotalEarnedCoins() {
    totalEarnedCoins = world().store().readInt(SavedKeys::TotalCoinsEarned, 0);
    if (totalEarnedCoins < 0) {
        // A damaged or edited save: 0 in its place, so every later read and sum agrees.
        Log::warningf("saved \"", SavedKeys::TotalCoinsEarned, "\" ", totalEarnedCoins, " is below 0: using 0");
        setTotalEarnedCoins(0);
    }
    return totalEarnedCoins;
}

int StoreScriptHandler::getRewardOfLevel(int temp) const { return entryAt(rewardPerLevels, temp, "rewardPerLevels"); }

bool StoreScriptHandler::buyCurrentProduct(int temp) {
    const int balance = getTotalEarnedCoins();
    // A character with no price is never for sale (its price does not read as 0 here).
    if (temp < 0 || std::size_t(temp) >= costOfProduct.size()) {
        entryAt(costOfProduct, temp, "costOfProduct");
        return false;
    }
    const int price = costOfProduct[std::size_t(temp)];
    return isAmount(price) && balance >= price;
}

int StoreScriptHandler::returnCostOfProduct(int temp) const { return entryAt(costOfProduct, temp, "costOfProduct"); }

int StoreScriptHandler::creditCoins(int amount) {
    if (!isAmount(amount)) {
        Log::errorf("StoreScriptHandler: a payout of ", amount, " coins is refused (0 to ", kMaxAmount, ")");
        return getTotalEarnedCoins();
    }
    const bool paid = inOneTransaction([&] {
        const int balance = getTotalEarnedCoins();
        const int sum = saturatedSum(balance, amount);
        if (sum - balance < amount)
            Log::warningf("StoreScriptHandler: the balance is full at ", kMaxBalance, " coins; ", amount - (sum - balance),
                          " of a payout of ", amount, " not paid");
        if (sum != balance) setTotalEarnedCoins(sum);
        return true;
    });
    // Taken back: the copy follows what the store holds.
    if (!paid) getTotalEarnedCoins();
    return totalEarnedCoins;
}

bool StoreScriptHandler::debitCoins(int amount) {
    if (!isAmount(amount)) {
        Log::errorf("StoreScriptHandler: a charge of ", amount, " coins is refused (0 to ", kMaxAmount, ")");
        return false;
    }
    const bool paid = inOneTransaction([&] {
        const int balance = getTotalEarnedCoins();
        if (balance < amount) return false;
        setTotalEarnedCoins(balance - amount);
        return true;
    });
    if (!paid) getTotalEarnedCoins();
    return paid;
}

bool StoreScriptHandler::inOneTransaction(const std::function<bool()>& change) {
    KeyValueStore& store = world().store();
    // A store that cannot save keeps what is written for this run, as its plain writes do.
    return store.unsaved() ? change() : store.transaction(change);
}

int StoreScriptHandler::saturatedSum(int total, int amount) {
    const std::int64_t sum = std::int64_t(std::max(total, 0)) + amount;
    return int(std::clamp<std::int64_t>(sum, 0, kMaxBalance));
}

} // namespace ts
