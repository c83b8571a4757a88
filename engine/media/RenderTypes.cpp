#include "engine/media/RenderTypes.hpp"

#include "engine/media/Light.hpp"
#include "engine/media/MeshRenderer.hpp"
#include "engine/media/RenderSettings.hpp"

namespace ts {

void registerRenderTypes() {
    registerComponent<MeshRenderer>("MeshRenderer");
    registerComponent<Light>("Light");
    registerComponent<RenderSettings>("RenderSettings");
}

} // namespace ts
