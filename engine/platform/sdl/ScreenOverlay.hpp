// ScreenOverlay: a service's overlay (OverlaySource, the ad network's stand-ins) as the window
// shows it, over the game's interface, and the input it takes while it covers the screen.
//
// While the source covers the screen, every pointer and key event (but F12, the screenshot) is
// its own: the game underneath gets none (a press held when the cover came is ended without a
// click), and the close control or the Escape key closes it once it can be closed. A press on
// one of its panels is the overlay's too, never the game's button underneath. Made, it is the
// source's viewer (setViewer), until destroyed.
// The overlay is also the world's input source: it polls whoever plays (the window's own
// input, or a script or the race driver in its place) and routes that frame's input the same
// way whoever it came from. While the cover is up the game gets no touch, key, click or text; a
// click on the source's close path (a script's "click" of it, or the window's close control) or
// the back key closes it once it can be closed. A touch still held when the cover goes stays
// the overlay's until it is let go. With no source it passes everything through.
#pragma once

#include "engine/platform/sdl/UiRenderer.hpp"
#include "engine/services/Input.hpp"

#include <glm/vec2.hpp>
#include <vector>

union SDL_Event;

namespace ts {

class OverlaySource;
class SdlInput;

class ScreenOverlay : public InputSource {
public:
    // `shown` (may be null) must outlive this overlay.
    explicit ScreenOverlay(OverlaySource* shown);
    ~ScreenOverlay() override;
    ScreenOverlay(const ScreenOverlay&) = delete;
    ScreenOverlay& operator=(const ScreenOverlay&) = delete;

    // Whose input the game gets through the overlay (null: nobody's); it must outlive its use.
    void setSource(InputSource* source) { source_ = source; }
    InputSource* source() const { return source_; }
    // Step 1: the source's input for this frame, then what the overlay takes of it.
    void poll(Input& input, std::uint64_t frame) override;

    // Once per frame before the events: when a cover has come, `input` has its presses and
    // held keys released (without a click).
    void watch(SdlInput& input);
    // True when the event is the overlay's (the game must not see it). A click on the close
    // control or the back key is kept for the next poll, where it closes the cover as a
    // script's would.
    bool handle(const SDL_Event& event, glm::ivec2 windowSize, SdlInput& input);
    // The panels to draw on a screen of that size.
    std::vector<UiRenderer::Box> boxes(glm::ivec2 size) const;

private:
    bool covering() const;

    OverlaySource* shown_;
    InputSource* source_ = nullptr;
    bool modal_ = false;
    bool pressOnClose_ = false;
    bool closeAsked_ = false;   // the window's close control or back key, since the last poll
    bool heldThrough_ = false;  // the source's touch was held while the cover showed
};

} // namespace ts
