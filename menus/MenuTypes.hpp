// Registers the component types of menus/ for the scene files.
#pragma once

namespace ts {
void registerMenuTypes();
} // namespace ts
