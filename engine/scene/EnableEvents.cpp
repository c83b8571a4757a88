/*
 * Lists the two call lists as schema fields, which a scene file can fill.
 */
#include "engine/scene/EnableEvents.hpp"

#include "engine/scene/Schema.hpp"

namespace ts {

void EnableEvents::describe(Schema<EnableEvents>& s) {
    s.field("whenEnabled", &EnableEvents::whenEnabled).field("whenDisabled", &EnableEvents::whenDisabled);
}

} // namespace ts
