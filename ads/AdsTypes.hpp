// Registers the component types and enumerations of ads/ for the scene files.
#pragma once

namespace ts {
void registerAdsTypes();
} // namespace ts
