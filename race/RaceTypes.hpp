// Registers the component types of race/ for the scene files.
#pragma once

namespace ts {
void registerRaceTypes();
} // namespace ts
