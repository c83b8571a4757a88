/*
 * Turns the object by speed times the frame's time, so its pace doesn't depend on frame rate.
 */
#include "race/ObjectRotator.hpp"

#include "engine/runtime/World.hpp"
#include "engine/scene/Schema.hpp"

namespace ts {

void ObjectRotator::describe(Schema<ObjectRotator>& s) { s.field("speed", &ObjectRotator::speed); }

// At speed 90, a frame of 0.02 s turns it 1.8 degrees.
void ObjectRotator::onFrame() { transform().rotateLocal({0.f, 1.f, 0.f}, speed * world().deltaTime()); }

} // namespace ts
