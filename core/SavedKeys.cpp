/*
 * Saves integers with a notice to the player on failure, and reads the unlocked level as an index
 * that fits the caller's level count.
 */
#include "core/SavedKeys.hpp"

#include "engine/core/Log.hpp"
#include "engine/runtime/World.hpp"
#include "engine/services/KeyValueStore.hpp"

#include <algorithm>

namespace ts {

bool SavedKeys::writeInt(World& world, const char* key, int value) {
    if (world.store().writeInt(key, value)) return true;
    world.notices().showOnce(notSavedNotice);
    return false;
}

int SavedKeys::readUnlockedLevel(World& world, std::size_t levelCount) {
    const int saved = world.store().readInt(TotalLevelsUnlocked, 0);
    if (saved < 0) {
        Log::warningf("saved \"", TotalLevelsUnlocked, "\" ", saved, " is no level: using 0");
        writeInt(world, TotalLevelsUnlocked, 0);
        return 0;
    }
    // Zero levels is handled apart because levelCount - 1 would wrap. A saved 7 among 5 levels
    // reads as 4.
    return levelCount == 0 ? 0 : int(std::min(std::size_t(saved), levelCount - 1));
}

} // namespace ts
