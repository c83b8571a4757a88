// AdServices: the world's three ad back-ends (the ad SDK, the video ad service, the native-
// banner plugin), reached by the ads code through their interfaces. Made on first use; in this
// build all three are one SimulatedAds, which the command line's --ads settings and tests set
// up through simulation(). A phone build would hand its real back-ends to use() before the
// first scene loads; simulation() then still exists but nothing asks it.
//
// Step 8 of every frame (endOfFrame) hands out the results and events that fell due, on the
// unscaled clock: ads run on real time, also while the game's time stands still.
#pragma once

#include "engine/core/WorldSystem.hpp"
#include "engine/services/SimulatedAds.hpp"

#include <memory>

namespace ts {

class SceneTree;

class AdServices : public WorldSystem {
public:
    explicit AdServices(SceneTree& world);

    AdSdk& sdk() { return *sdk_; }
    VideoAdService& video() { return *video_; }
    NativeBannerPlugin& native() { return *native_; }
    SimulatedAds& simulation() { return simulation_; }
    // Real back-ends in place of the simulation; they must outlive this world.
    void use(AdSdk& sdk, VideoAdService& video, NativeBannerPlugin& native) {
        sdk_ = &sdk, video_ = &video, native_ = &native;
    }

    // A full-screen ad of any of the three is on screen.
    bool showingFullScreen() const { return sdk_->showingFullScreen() || video_->isShowing() || native_->showingFullScreen(); }

    void endOfFrame() override { simulation_.update(); }

private:
    SimulatedAds simulation_;
    AdSdk* sdk_;
    VideoAdService* video_;
    NativeBannerPlugin* native_;
};

} // namespace ts
