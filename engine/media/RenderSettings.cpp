/*
 * Lists the fields under their schema names and checks the fog range; the two checks are
 * independent, so one bad component can report both.
 */
#include "engine/media/RenderSettings.hpp"

namespace ts {

void RenderSettings::describe(Schema<RenderSettings>& s) {
    s.field("skyColor", &RenderSettings::skyColor)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogStart", &RenderSettings::fogStart)
        .field("fogEnd", &RenderSettings::fogEnd)
        .field("ambient", &RenderSettings::ambient);
}

void RenderSettings::validate(Validation& v) const {
    if (fogStart < 0.f) v.error("fogStart", "must not be negative");
    // Equal depths are refused too, as they leave fog no distance to build up over.
    if (fogEnd <= fogStart) v.error("fogEnd", "must be greater than fogStart");
}

} // namespace ts
