/*
 * Hit-tests the object tree for buttons and carries one press from down to its end. Each hit test
 * gathers the canvases afresh, sorts them and walks every one as its own layer, so nothing is
 * cached between events. down leaves either pressed_ or touching_ set; release is the shared end
 * of up, cancel and an interrupted press, and clears both.
 */
#include "engine/media/ui/UiPointer.hpp"

#include "engine/core/SceneTree.hpp"
#include "engine/media/ui/Button.hpp"
#include "engine/media/ui/Canvas.hpp"
#include "engine/media/ui/UiRect.hpp"
#include "engine/services/Input.hpp"

#include <algorithm>

namespace ts {
namespace {

bool shown(const SceneObject& o) { return o.activeInHierarchy() && !o.markedForDestroy(); }

// Parents are added before their children, which gives the tree order that the stable sort in
// buttonAt keeps for equal sortOrder. A hidden object ends the walk for all below it, while a
// disabled canvas is only left out itself.
void collectCanvases(const SceneObject& o, std::vector<Canvas*>& out) {
    if (!shown(o)) return;
    for (Canvas* c : o.getComponents<Canvas>())
        if (c->activeAndEnabled()) out.push_back(c);
    for (std::size_t i = 0; i < o.childCount(); ++i) collectCanvases(*o.child(i), out);
}

// Walks one canvas's objects in drawing order; the last hit is the topmost.
void hitInLayer(const SceneObject& o, bool layerRoot, glm::vec2 p, glm::vec2 screen, Button*& hit) {
    if (!shown(o)) return;
    // Nested canvases are walked from buttonAt's list at their own sortOrder. A disabled one is
    // not in that list, so buttons laid out directly under it cannot be hit.
    if (!layerRoot && o.getComponent<Canvas>()) return;
    if (const UiRect* rect = o.getComponent<UiRect>()) {
        for (Button* b : o.getComponents<Button>())
            if (b->interactable && b->activeAndEnabled() && rect->screenRect(screen).contains(p)) {
                hit = b;
                break;
            }
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) hitInLayer(*o.child(i), false, p, screen, hit);
}

} // namespace

Button* UiPointer::buttonAt(glm::vec2 p) const {
    std::vector<Canvas*> canvases;
    for (const auto& root : world_.roots()) collectCanvases(*root, canvases);
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    Button* hit = nullptr;
    for (const Canvas* c : canvases) hitInLayer(c->object(), true, p, screen_, hit);
    return hit;
}

void UiPointer::down(glm::vec2 p) {
    if (pressed_ || touching_) release(false);
    world_.service<Input>().setPointer(p);
    if (Button* b = buttonAt(p)) {
        pressed_ = b;
        b->pressed_ = true;
    } else {
        touching_ = true;
    }
    world_.service<Input>().setTouching(touching_);
}

void UiPointer::move(glm::vec2 p) {
    world_.service<Input>().setPointer(p);
    // pressed_ stays set while the pointer is off the button, so sliding back on shows it held
    // again.
    if (Button* b = pressed_.get()) b->pressed_ = buttonAt(p) == b;
}

void UiPointer::up(glm::vec2 p) {
    world_.service<Input>().setPointer(p);
    Button* b = pressed_.get();
    // A button hidden or made non-interactable during the press is no longer found by buttonAt, so
    // it gets no click.
    release(b && buttonAt(p) == b);
}

void UiPointer::cancel() { release(false); }

void UiPointer::release(bool overSameButton) {
    if (Button* b = pressed_.get()) {
        b->pressed_ = false;
        if (overSameButton) world_.service<Input>().click(b->object());
    }
    pressed_ = nullptr;
    touching_ = false;
    world_.service<Input>().setTouching(false);
}

} // namespace ts
