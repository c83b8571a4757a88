#include "core/RaceRules.hpp"

#include "core/BestRuns.hpp"
#include "core/RunRecord.hpp"
#include "core/SavedKeys.hpp"
#include "core/StoreScriptHandler.hpp"
#include "engine/media/AudioMixer.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"
#include "engine/services/Notices.hpp"

namespace ts {
namespace {

// The player's own sound setting (the menu's toggle saves it): what ending a pause gives back.
float playerVolume(World& world) { return world.store().readFloat(SavedKeys::Vol, 1.f) > 0.f ? 1.f : 0.f; }

} // namespace

void RaceRules::begin(bool practice) {
    result_ = Result::none;
    paid_ = false;
    practice_ = practice;
}

bool RaceRules::takeResult(bool won) {
    if (ended()) return false;
    result_ = won ? Result::won : Result::lost;
    return true;
}

RaceRules::Payout RaceRules::payWin(World& world, std::size_t levelCount, int level, const RunRecord* run) {
    Payout out;
    StoreScriptHandler* wallet = StoreScriptHandler::storeScript.get();
    if (!paid_ && !practice_ && result_ != Result::lost) {
        paid_ = true;
        KeyValueStore& store = world.store();
        Payout won;
        // Unlock, pay and best run land together: a kill or a failed write between them would
        // leave a level open without its coins, or a best run without the win it came from.
        const auto win = [&] {
            won = Payout{};
            const int selected = store.readInt(SavedKeys::SelectedLevel, 0);
            const int unlocked = SavedKeys::readUnlockedLevel(world, levelCount);
            // Only the highest open level opens one more, and never past the last.
            if (selected == unlocked && unlocked < int(levelCount) - 1) {
                SavedKeys::writeInt(world, SavedKeys::TotalLevelsUnlocked, unlocked + 1);
                won.unlocked = unlocked + 1;
            }
            if (wallet) {
                wallet->creditCoins(wallet->getRewardOfLevel(level));
                won.paid = true;
            }
            if (run && run->won) won.newBest = BestRuns::keepIfBetter(store, *run);
            return true;
        };
        // A store that cannot save keeps what is written for this run, as the wallet does: the
        // game plays on with it, and the player is told.
        if (store.unsaved()) {
            win();
            out = won;
            world.notices().showOnce(SavedKeys::notSavedNotice);
        } else if (store.transaction(win)) {
            out = won;
        } else {
            // Nothing of the win was written (the store logged why); the wallet's balance is
            // read again below.
            world.notices().showOnce(SavedKeys::notSavedNotice);
        }
    }
    if (wallet) {
        out.wallet = true;
        out.balance = wallet->getTotalEarnedCoins();
    }
    return out;
}

bool RaceRules::toNextLevel(World& world, std::size_t levelCount) const {
    const int selected = world.store().readInt(SavedKeys::SelectedLevel, 0);
    if (selected < 0 || selected >= int(levelCount) - 1) return false;
    if (terms_.nextOnlyToOpen && selected >= highestOpen(world, levelCount)) return false;
    SavedKeys::writeInt(world, SavedKeys::SelectedLevel, selected + 1);
    return true;
}

int RaceRules::highestOpen(World& world, std::size_t levelCount) { return SavedKeys::readUnlockedLevel(world, levelCount); }

void RaceRules::pause(World& world) const {
    world.setTimeScale(kPausedTimeScale);
    if (terms_.pauseMutes) world.system<AudioMixer>().setVolume(0.f);
}

void RaceRules::resume(World& world) const {
    world.setTimeScale(1.f);
    if (terms_.pauseMutes) world.system<AudioMixer>().setVolume(playerVolume(world));
}

void RaceRules::unmute(World& world) const {
    if (terms_.pauseMutes && world.timeScale() < 1.f) world.system<AudioMixer>().setVolume(playerVolume(world));
}

void RaceRules::leave(World& world) const {
    unmute(world);
    world.setTimeScale(1.f);
}

} // namespace ts
