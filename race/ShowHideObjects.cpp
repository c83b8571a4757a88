/*
 * Switches two lists of scene objects off and on in one go, on an "AI" entry or through the
 * operation that describe registers.
 */
#include "race/ShowHideObjects.hpp"

#include "engine/physics/Collider.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

void ShowHideObjects::describe(Schema<ShowHideObjects>& s) {
    s.field("objectToHide", &ShowHideObjects::objectToHide)
        .field("objectToShow", &ShowHideObjects::objectToShow)
        .op("ShowHideObject", &ShowHideObjects::ShowHideObject);
}

void ShowHideObjects::onTriggerEnter(Collider& other) {
    if (other.object().tag() == "AI") ShowHideObject();
}

void ShowHideObjects::ShowHideObject() {
    // Copies: the hooks of what is shown or hidden may edit the lists.
    const std::vector<Ref<SceneObject>> hide = objectToHide, show = objectToShow;
    // Each entry is tested just before its use, since a hook run earlier in the loop may have
    // destroyed its object.
    for (const Ref<SceneObject>& o : hide)
        if (o) o->setActive(false);
    for (const Ref<SceneObject>& o : show)
        if (o) o->setActive(true);
}

} // namespace ts
