/*
 * Ties the scene's "onClick" field to clickCalls; clicks while not interactable or not active are
 * dropped, not queued.
 */
#include "engine/media/ui/Button.hpp"

#include "engine/scene/Schema.hpp"

namespace ts {

void Button::describe(Schema<Button>& s) { s.field("interactable", &Button::interactable).field("onClick", &Button::clickCalls); }

void Button::onClick() {
    if (interactable && activeAndEnabled()) invokeAll(clickCalls);
}

} // namespace ts
