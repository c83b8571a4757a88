// AdServices: the world's three ad back-ends (the ad SDK, the video ad service, the native-
// banner plugin), reached by the ads code through their interfaces. Made on first use, with the
// network that setNetworkMaker() says: the game sets its maker once at start-up, before the
// first world asks for its ads (the command line's --ads settings then reach the network it
// made). Without a maker a world has no network: asking it for a back-end is an error.
//
// Step 8 of every frame (endOfFrame) lets the network hand out the results and events that
// fell due, on its own clock: ads run on real time, also while the game's time stands still.
#pragma once

#include "engine/core/WorldSystem.hpp"
#include "engine/services/AdNetwork.hpp"
#include "engine/services/AdSdk.hpp"
#include "engine/services/NativeBannerPlugin.hpp"
#include "engine/services/VideoAdService.hpp"

#include <functional>
#include <memory>

namespace ts {

class SceneTree;

class AdServices : public WorldSystem {
public:
    using NetworkMaker = std::function<std::unique_ptr<AdNetwork>(SceneTree&)>;

    // Process-wide; main thread, before the first world makes its AdServices.
    static void setNetworkMaker(NetworkMaker make);

    explicit AdServices(SceneTree& world);

    AdSdk& sdk() { return need().sdk(); }
    VideoAdService& video() { return need().video(); }
    NativeBannerPlugin& native() { return need().native(); }
    // Null when no maker was set.
    AdNetwork* network() { return network_.get(); }
    // What the window draws over the interface; null for none.
    OverlaySource* overlay() { return network_ ? network_->overlay() : nullptr; }

    // The player's answer to the consent question, for every later request of the three
    // (see AdNetwork::setPersonalised); nothing without a network.
    void setPersonalised(bool personalised) {
        if (network_) network_->setPersonalised(personalised);
    }
    bool personalised() const { return network_ && network_->personalised(); }

    // A full-screen ad of any of the three is on screen.
    bool showingFullScreen() const;

    void endOfFrame() override {
        if (network_) network_->update();
    }

private:
    AdNetwork& need();

    std::unique_ptr<AdNetwork> network_;
};

} // namespace ts
