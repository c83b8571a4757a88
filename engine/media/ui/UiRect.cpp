#include "engine/media/ui/UiRect.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/media/ui/Canvas.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {
namespace {

struct Frame {
    PixelRect rect;
    float scale = 1.f;  // screen pixels per reference pixel
};

Frame place(const UiRect& r, const Frame& parent) {
    const glm::vec2 span = parent.rect.size();
    const glm::vec2 a0 = parent.rect.min + r.anchorMin * span;
    const glm::vec2 a1 = parent.rect.min + r.anchorMax * span;
    const glm::vec2 size = (a1 - a0) + r.sizeDelta * parent.scale;
    // The transform's local x and y slide the rect by reference pixels (y up): an animator
    // moves a panel this way.
    const glm::vec3 slide = r.object().transform().localPosition();
    const glm::vec2 pivotAt = a0 + (a1 - a0) * r.pivot + (r.anchoredPosition + glm::vec2(slide.x, -slide.y)) * parent.scale;
    Frame f;
    f.rect.min = pivotAt - r.pivot * size;
    f.rect.max = f.rect.min + size;
    f.scale = parent.scale;
    return f;
}

// The frame an object gives its children.
Frame frameOf(const SceneObject* o, glm::vec2 screen) {
    if (!o) return {PixelRect{{0.f, 0.f}, screen}, 1.f};
    if (const Canvas* c = o->getComponent<Canvas>()) return {PixelRect{{0.f, 0.f}, screen}, c->scaleFor(screen)};
    if (const UiRect* r = o->getComponent<UiRect>()) return place(*r, frameOf(o->parent(), screen));
    return frameOf(o->parent(), screen);
}

} // namespace

void UiRect::describe(Schema<UiRect>& s) {
    s.field("anchorMin", &UiRect::anchorMin)
        .field("anchorMax", &UiRect::anchorMax)
        .field("pivot", &UiRect::pivot)
        .field("anchoredPosition", &UiRect::anchoredPosition)
        .field("sizeDelta", &UiRect::sizeDelta);
}

PixelRect UiRect::screenRect(glm::vec2 screenSize) const {
    // A canvas on this same object covers the screen whatever this rect says.
    if (object().getComponent<Canvas>()) return {{0.f, 0.f}, screenSize};
    return place(*this, frameOf(object().parent(), screenSize)).rect;
}

Canvas* UiRect::canvas() const {
    for (SceneObject* o = &object(); o; o = o->parent())
        if (Canvas* c = o->getComponent<Canvas>()) return c;
    return nullptr;
}

} // namespace ts
