/*
 * Keeps the process-wide network maker and gives each AdServices the network it makes at
 * construction.
 */
#include "engine/services/AdServices.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/SceneTree.hpp"

#include <cstdlib>

namespace ts {
namespace {

AdServices::NetworkMaker& maker() {
    static AdServices::NetworkMaker make;
    return make;
}

} // namespace

void AdServices::setNetworkMaker(NetworkMaker make) { maker() = std::move(make); }

AdServices::AdServices(SceneTree& world) {
    // The maker is read only here, so setting one later does not change an AdServices that already
    // exists.
    if (maker()) network_ = maker()(world);
}

AdNetwork& AdServices::need() {
    if (!network_) {
        Log::error("AdServices: no ad network (the game sets its maker before the first world)");
        std::abort();
    }
    return *network_;
}

bool AdServices::showingFullScreen() const {
    // Tests the pointer itself because need() would abort without a network.
    if (!network_) return false;
    return network_->sdk().showingFullScreen() || network_->video().isShowing() || network_->native().showingFullScreen();
}

} // namespace ts
