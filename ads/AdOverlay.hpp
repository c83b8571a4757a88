// AdOverlay: the simulated ads as the window shows them, over the game's interface.
//
// Stand-ins: an interstitial covers the screen, with its close button once it can be closed
// (a countdown of the seconds left before); a video covers it with a progress bar and a close
// button ("Skip" before its end); a banner is a strip at its position, 50 points high; a native
// banner is a box at its place (points of a screen 360 wide). While a full-screen ad shows the
// overlay covers the screen; the close control closes the ad (SimulatedAds::close), and a
// script closes it by clicking kClosePath. A window viewing the overlay is the simulation's
// viewer, so full-screen ads wait for one to close them.
#pragma once

#include "engine/media/ui/OverlaySource.hpp"

#include <string>
#include <vector>

namespace ts {

class SimulatedAds;

class AdOverlay : public OverlaySource {
public:
    // The full-screen ad's close control, as a script clicks it.
    static constexpr const char* kClosePath = "Ads/Close";

    // `ads` must outlive the overlay (the simulation holds its own).
    explicit AdOverlay(SimulatedAds& ads) : ads_(ads) {}

    void setViewer(bool viewer) override;
    bool covering() const override;
    bool close() override;
    PixelRect closeControl(glm::ivec2 screen) const override { return closeButton(screen); }
    const std::string& closePath() const override;
    std::vector<Panel> panels(glm::ivec2 screen) const override;

    // Where the close button of the full-screen ad is (whether or not it shows yet).
    static PixelRect closeButton(glm::ivec2 size);

private:
    SimulatedAds& ads_;
};

} // namespace ts
