/*
 * Saves an integer and turns a failed save into a notice and a false result.
 */
#include "core/SavedKeys.hpp"

#include "engine/core/World.hpp"
#include "engine/services/KeyValueStore.hpp"

namespace ts {

bool SavedKeys::writeInt(World& world, const char* key, int value) {
    if (world.store().writeInt(key, value)) return true;
    world.notices().showOnce(notSavedNotice);
    return false;
}

} // namespace ts
