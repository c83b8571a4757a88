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
// The overlay is also the world's input source: it polls whoever plays (the window's own
// input, or a script or the race driver in its place) and routes that frame's input the same
// way whoever it came from. While a full-screen ad shows the game gets no touch, key, click or
// text; a click on the close control's path (kClosePath: a script's "click Ads/Close", or the
// window's close button) or the back key closes the ad once it can be closed. A touch still
// held when the ad goes stays the ad's until it is let go.
#pragma once

#include "engine/platform/sdl/UiRenderer.hpp"
#include "engine/services/Input.hpp"

#include <glm/vec2.hpp>
#include <vector>

union SDL_Event;

namespace ts {

class SimulatedAds;
class SdlInput;

class AdOverlay : public InputSource {
public:
    // The full-screen ad's close control, as a script clicks it.
    static constexpr const char* kClosePath = "Ads/Close";

    explicit AdOverlay(SimulatedAds& ads);
    ~AdOverlay() override;
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;

    // Whose input the game gets through the overlay (null: nobody's); it must outlive its use.
    void setSource(InputSource* source) { source_ = source; }
    InputSource* source() const { return source_; }
    // Step 1: the source's input for this frame, then what the ads take of it.
    void poll(Input& input, std::uint64_t frame) override;

    // Once per frame before the events: when a full-screen ad has come, `input` has its
    // presses and held keys released (without a click).
    void watch(SdlInput& input);
    // True when the event is the ad's (the game must not see it). A click on the close button
    // or the back key is kept for the next poll, where it closes the ad as a script's would.
    bool handle(const SDL_Event& event, glm::ivec2 windowSize, SdlInput& input);
    // The stand-ins to draw on a screen of that size.
    std::vector<UiRenderer::Box> boxes(glm::ivec2 size) const;
    // Where the close button of the full-screen ad is (whether or not it shows yet).
    static PixelRect closeButton(glm::ivec2 size);

private:
    SimulatedAds& ads_;
    InputSource* source_ = nullptr;
    bool modal_ = false;
    bool pressOnClose_ = false;
    bool closeAsked_ = false;   // the window's close button or back key, since the last poll
    bool heldThrough_ = false;  // the source's touch was held while the ad showed
};

} // namespace ts
