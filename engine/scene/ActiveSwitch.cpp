/*
 * Registers two operations by name that set the owning object's own active flag, so data can call
 * them.
 */
#include "engine/scene/ActiveSwitch.hpp"

#include "engine/core/SceneObject.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

void ActiveSwitch::describe(Schema<ActiveSwitch>& s) { s.op("Show", &ActiveSwitch::Show).op("Hide", &ActiveSwitch::Hide); }

void ActiveSwitch::Show() { object().setActive(true); }

void ActiveSwitch::Hide() { object().setActive(false); }

} // namespace ts
