// OverlaySource: what a service shows in the window over the game's interface (the ad network's
// stand-ins): panels with text, drawn in their order, and at times a cover of the whole screen
// that takes every pointer and key until the player closes it by its close control or the back
// key. The window asks for the panels each frame it draws and routes input by covering().
//
// setViewer(true) comes when a window starts showing the source and setViewer(false) when it
// stops; a source nobody views (headless runs) is never drawn and gets no close(). Main thread.
#pragma once

#include "engine/media/ui/UiRect.hpp"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

namespace ts {

class OverlaySource {
public:
    struct Panel {
        PixelRect rect;
        glm::vec4 color{1.f};
        std::string text;  // centred in the rect; empty: none
        float textPixels = 0.f;
        glm::vec4 textColor{1.f};
    };

    virtual ~OverlaySource() = default;

    virtual void setViewer(bool viewer) = 0;
    // A cover is up: every pointer and key event is the overlay's, the game gets none.
    virtual bool covering() const = 0;
    // The player used the cover's close control or the back key; false when there is no cover
    // or it cannot be closed yet.
    virtual bool close() = 0;
    // Where the cover's close control is on a screen of that size, whether or not it shows yet.
    virtual PixelRect closeControl(glm::ivec2 screen) const = 0;
    // The object path a script clicks to close the cover, as if by its close control.
    virtual const std::string& closePath() const = 0;
    // What to draw over the interface on a screen of that size, bottom first.
    virtual std::vector<Panel> panels(glm::ivec2 screen) const = 0;
};

} // namespace ts
