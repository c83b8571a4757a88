/*
 * Lets scene files create the coin wallet component by its type name.
 */
#include "core/CoreTypes.hpp"

#include "core/StoreScriptHandler.hpp"

namespace ts {

void registerCoreTypes() { registerComponent<StoreScriptHandler>("StoreScriptHandler"); }

} // namespace ts
