// Registers the component types of core/ for the scene files.
#pragma once

namespace ts {
void registerCoreTypes();
} // namespace ts
