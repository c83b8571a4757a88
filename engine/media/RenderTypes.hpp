// RenderTypes: registers the component types of the renderer (MeshRenderer, Scenery,
// Light, RenderSettings) for the scene files. Idempotent; call before loading a scene that names them.
#pragma once

namespace ts {

void registerRenderTypes();

} // namespace ts
