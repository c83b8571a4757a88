/*
 * Ties each component class to the name it is registered under, so a further render component
 * needs its own line here.
 */
#include "engine/media/RenderTypes.hpp"

#include "engine/media/Light.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "engine/media/RenderSettings.hpp"
#include "engine/media/Scenery.hpp"

namespace ts {

void registerRenderTypes() {
    registerComponent<MeshRenderer>("MeshRenderer");
    registerComponent<Scenery>("Scenery");
    registerComponent<Light>("Light");
    registerComponent<RenderSettings>("RenderSettings");
}

} // namespace ts
