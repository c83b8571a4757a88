#include "engine/platform/headless/HeadlessPlatform.hpp"

#include "engine/core/Clock.hpp"
#include "engine/core/Log.hpp"
#include "engine/runtime/World.hpp"

namespace ts {

std::int64_t HeadlessPlatform::frameUnits() { return Clock::kHeadlessFrame; }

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
