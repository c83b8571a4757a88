/*
 * Registers a label's fields with the schema and checks its font size.
 */
#include "engine/media/ui/TextLabel.hpp"

#include "engine/scene/Schema.hpp"

namespace ts {

void TextLabel::describe(Schema<TextLabel>& s) {
    s.field("text", &TextLabel::text)
        .field("color", &TextLabel::color)
        .field("fontSize", &TextLabel::fontSize)
        .field("alignment", &TextLabel::alignment);
}

void TextLabel::validate(Validation& v) const {
    // Written as a negated comparison so that NaN is reported too.
    if (!(fontSize > 0.f)) v.error("fontSize", "must be above 0, is " + std::to_string(fontSize));
}

} // namespace ts
