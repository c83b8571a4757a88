// registerMediaTypes: registers the audio and user-interface component types and their
// enumerations for scene files. Call once at start-up, before any scene loads (calling again
// is harmless). Camera is registered with the motion types, not here.
#pragma once

namespace ts {

void registerMediaTypes();

} // namespace ts
