#include "engine/platform/headless/HeadlessPlatform.hpp"

#include "engine/core/Log.hpp"
#include "engine/runtime/World.hpp"

namespace ts {

bool HeadlessPlatform::screenshot(const std::string& path) {
    Log::warningf("no screenshot ", path, ": a headless run draws nothing");
    return false;
}

void HeadlessPlatform::loseFocus() {
    if (world_) world_->setInBackground(true);
}

void HeadlessPlatform::regainFocus() {
    if (world_) world_->setInBackground(false);
}

} // namespace ts
