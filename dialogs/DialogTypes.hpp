// Registers the component types of dialogs/ for the scene files.
#pragma once

namespace ts {
void registerDialogTypes();
} // namespace ts
