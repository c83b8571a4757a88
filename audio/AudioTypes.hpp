// Registers the component types of audio/ for the scene files.
#pragma once

namespace ts {
void registerAudioTypes();
} // namespace ts
