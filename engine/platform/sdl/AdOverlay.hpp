// AdOverlay: the simulated ads as the window shows them, over the game's interface, and the
// input they take while they are full screen.
//
// Stand-ins: an interstitial covers the screen, with its close button once it can be closed
// (a countdown before); a video covers it with a progress bar and a close button ("Skip"
// before its end); a banner is a strip at its position, 50 points high; a native banner is a
// box at its place (points of a screen 360 wide).
// While a full-screen ad shows, every pointer and key event (but F12, the screenshot) is its own: the game underneath
// gets none (a press held when the ad came is ended without a click), the close button or
// the Escape key closes it once it can be closed. Attached, the simulation has a viewer, so
// full-screen ads wait for one to close them.
#pragma once

#include "engine/platform/sdl/UiRenderer.hpp"

#include <glm/vec2.hpp>
#include <vector>

union SDL_Event;

namespace ts {

class SimulatedAds;
class SdlInput;

class AdOverlay {
public:
    explicit AdOverlay(SimulatedAds& ads);
    ~AdOverlay();
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;

    // Once per frame before the events: when a full-screen ad has come, `input` has its
    // presses and held keys released (without a click).
    void watch(SdlInput& input);
    // True when the event is the ad's (the game must not see it).
    bool handle(const SDL_Event& event, glm::ivec2 windowSize, SdlInput& input);
    // The stand-ins to draw on a screen of that size.
    std::vector<UiRenderer::Box> boxes(glm::ivec2 size) const;
    // Where the close button of the full-screen ad is (whether or not it shows yet).
    static PixelRect closeButton(glm::ivec2 size);

private:
    SimulatedAds& ads_;
    bool modal_ = false;
    bool pressOnClose_ = false;
};

} // namespace ts
