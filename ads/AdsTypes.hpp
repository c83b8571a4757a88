// Registers the component types and enumerations of ads/ for the scene files, and makes the
// simulated ad network the one every world made from then on talks to.
#pragma once

namespace ts {
void registerAdsTypes();
} // namespace ts
