// UiRect: where a user-interface element sits on the screen, relative to its parent's rect.
//
// Layout space is the screen's: pixels, origin at the top-left corner, x to the right, y DOWN
// (as pointer and touch events arrive). Anchors and pivot are fractions of the parent rect
// in the same directions: anchor (0,0) is the parent's top-left corner, (1,1) its bottom-right;
// a positive anchoredPosition.y moves the rect down.
//
// The parent rect is the nearest ancestor's UiRect; the nearest Canvas (on this object or
// above) covers the whole screen and ends the walk. Offsets and sizes are in the canvas's
// reference pixels, scaled by Canvas::scaleFor (matching the screen's width). Objects without
// either in between are passed through. The Transform's local x and y only slide the rect, by
// that many reference pixels (y up), as an animator slides a panel; the scenes leave them at 0.
#pragma once

#include "engine/core/Component.hpp"

#include <glm/vec2.hpp>

namespace ts {

class Canvas;
template <class T> class Schema;

// A rectangle in screen pixels, y down: min is the top-left corner. Holds a point on its
// top or left edge, not one on its bottom or right edge, so neighbours never share a point.
struct PixelRect {
    glm::vec2 min{0.f};
    glm::vec2 max{0.f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    bool contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class UiRect : public Component {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0.f};  // pivot from the anchors' reference point
    glm::vec2 sizeDelta{100.f};       // size beyond the span between the anchors

    static void describe(Schema<UiRect>& s);

    // This rect on a screen of that size, in pixels. Without a Canvas above, the screen itself
    // is the parent at a scale of 1.
    PixelRect screenRect(glm::vec2 screenSize) const;

    // The Canvas this rect is laid out in (on this object or the nearest above); null if none.
    Canvas* canvas() const;
};

} // namespace ts
